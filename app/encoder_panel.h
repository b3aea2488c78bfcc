// The encoder panel: a second window beside the main one that shows which
// library is loaded, every call the program made into it with what went in
// and what came back, and, on the simulated encoder, which card lies in the
// field and which faults are on.
#ifndef APP_ENCODER_PANEL_H_
#define APP_ENCODER_PANEL_H_

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "panel/panel_form.h"
#include "panel/placement.h"
#include "platform/ui.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace app {

class EncoderPanel : public QWidget,
                     public cardlib::CallObserver,
                     private panel::PanelActions {
  Q_OBJECT

 public:
  // Watches every call `library` makes until the panel is destroyed.
  // `controls` is set when the loaded library is the simulated encoder.
  // Save failures go to `reports`, or to a message box over the panel.
  EncoderPanel(cardlib::CardLibrary& library, const std::string& library_path,
               std::optional<cardlib::SimulatorControls> controls,
               const platform::Clock& clock,
               platform::ReportBox* reports = nullptr);
  ~EncoderPanel() override;
  EncoderPanel(const EncoderPanel&) = delete;
  EncoderPanel& operator=(const EncoderPanel&) = delete;

  // cardlib::CallObserver
  void OnCall(const cardlib::CallRecord& record) override;
  // The trace's last line shows the call as running until it answers.
  void OnUnanswered(std::string_view function, int seconds) override;

  // At start: into the largest free strip of the screen beside, below or
  // above `main_window`, sized to it. Stays hidden, and returns false, when
  // no strip is large enough for the panel to be usable.
  bool ShowAtStart(const QWidget& main_window);
  // As ShowAtStart, for a window that can give up width down to
  // `narrowest_main_width` (frame included) so that the panel fits beside
  // it: the window is moved and narrowed where that is needed.
  bool ShowAtStartBeside(QWidget& main_window, int narrowest_main_width);
  // On the operator's request: where ShowAtStart would put it, or else over
  // part of `main_window`; brought to the front.
  void ShowOnRequest(const QWidget& main_window);
  // Lets F12 on `main_window` show the panel: after it was closed, or when
  // there was no room for it at start.
  void BindShowKey(QWidget& main_window);

  panel::Arrangement arrangement() const { return arrangement_; }
  QString TraceText() const;

  // Re-reads the simulated encoder: the card in the field and its string,
  // each deck card as it is now and the faults. After calls of other
  // programs.
  void RefreshSimulator();

  // Asks where to save the trace; an empty answer saves nothing. A file
  // dialog unless a test puts its own answer here.
  void SetSavePathChooser(std::function<QString()> chooser);

 private:
  // Every control of the panel's description, in its order.
  void CreateControls(const std::string& library_path);
  // The simulator's control of row `row` into its form, after `label` when
  // it has one; `line` holds the controls of the line it may share.
  void AddToSimulatorForm(std::size_t row, QLabel* label, QWidget* widget,
                          QHBoxLayout*& line);
  void Arrange(panel::Arrangement arrangement);
  // Adds to the card list the deck's cards it does not list yet.
  void ListNewDeckCards();
  // The client size under which `arrangement` squeezes a control.
  panel::Size LaidOutMinimum(panel::Arrangement arrangement);
  void Place(const panel::Placement& placement,
             const panel::FrameMargins& margins);
  // panel::PanelActions
  void SaveTrace() override;
  void CopyTrace() override;
  void ClearTrace() override;
  void PutChosenCard() override;
  void SetFault(panel::PanelAction action) override;
  // The faults as the simulated encoder has them, "slow" but while the
  // operator types into it.
  void ShowFaults();
  // Takes the line of a call still running off the trace, if there is one.
  void DropRunningLine();

  cardlib::CardLibrary& library_;
  const platform::Clock& clock_;
  std::optional<cardlib::SimulatorControls> controls_;
  std::unique_ptr<platform::ReportBox> own_reports_;
  platform::ReportBox& reports_;
  std::function<QString()> choose_save_path_;
  panel::Arrangement arrangement_ = panel::Arrangement::kColumn;
  panel::MinimumSizes minimum_ = panel::kMinimumClientSizes;
  // By row of the description; nullptr where the panel has no such control.
  std::array<QWidget*, panel::kPanelControls.size()> widgets_{};
  QGroupBox* simulator_group_ = nullptr;
  QFormLayout* simulator_form_ = nullptr;
  QComboBox* card_choice_ = nullptr;
  QLineEdit* card_data_ = nullptr;
  QPlainTextEdit* trace_ = nullptr;
  bool running_line_ = false;  // the trace ends in a running call's line
};

// The panel as the program, its tests and its probes attach it: watching
// `library`, with the simulator's controls where `find_symbol` finds them.
std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const std::string& library_path,
    const std::function<void*(const char*)>& find_symbol,
    const platform::Clock& clock, platform::ReportBox* reports = nullptr);
// The same for the library the loader bound.
std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const cardlib::LoadedLibrary& bound,
    const platform::Clock& clock, platform::ReportBox* reports = nullptr);

}  // namespace app

#endif  // APP_ENCODER_PANEL_H_
