// The encoder panel: a second window beside the main one that shows which
// library is loaded, every call the program made into it with what went in
// and what came back, and, on the simulated encoder, which card lies in the
// field and whether reading fails.
#ifndef APP_ENCODER_PANEL_H_
#define APP_ENCODER_PANEL_H_

#include <QWidget>
#include <optional>
#include <string>

#include "cardlib/card_calls.h"
#include "cardlib/simulator_controls.h"
#include "platform/ui.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

class EncoderPanel : public QWidget, public cardlib::CallObserver {
  Q_OBJECT

 public:
  // `controls` is set when the loaded library is the simulated encoder.
  EncoderPanel(const std::string& library_path,
               std::optional<cardlib::SimulatorControls> controls,
               const platform::Clock& clock, QWidget* parent = nullptr);

  // cardlib::CallObserver
  void OnCall(const cardlib::CallRecord& record) override;

  // Shows the panel beside `main_window`, on the side where the screen has
  // room, and brings it to the front.
  void ShowBeside(const QWidget& main_window);
  // Lets F12 on `main_window` bring the panel back after it was closed.
  void BindShowKey(QWidget& main_window);

  QString TraceText() const;

 private:
  void CopyTrace();
  void ClearTrace();
  void PutChosenCard(int choice);
  void SetReadFails(bool on);
  // Re-reads the simulated encoder: the card in the field and its string.
  void RefreshSimulator();

  const platform::Clock& clock_;
  std::optional<cardlib::SimulatorControls> controls_;
  QLabel* library_label_ = nullptr;
  QComboBox* card_choice_ = nullptr;
  QCheckBox* read_fails_ = nullptr;
  QLineEdit* card_data_ = nullptr;
  QPlainTextEdit* trace_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* clear_ = nullptr;
};

}  // namespace app

#endif  // APP_ENCODER_PANEL_H_
