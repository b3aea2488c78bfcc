// The encoder panel over plain Win32: a second window beside the main one
// that shows which library is loaded, every call the program made into it
// with what went in and what came back, and, on the simulated encoder,
// which card lies in the field and which faults are on. What it shows and
// where it goes come from the toolkit-free panel code, its controls and
// their places from the panel's description; this class only owns them.
#ifndef WIN32_ENCODER_PANEL_H_
#define WIN32_ENCODER_PANEL_H_

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "panel/panel_form.h"
#include "panel/panel_layout.h"
#include "panel/placement.h"
#include "panel/trace_lines.h"
#include "platform/ui.h"
#include "win32/win32_platform.h"

namespace win32 {

class EncoderPanel : public cardlib::CallObserver, private panel::PanelActions {
 public:
  // Watches every call `library` makes until the panel is destroyed.
  // `controls` is set when the loaded library is the simulated encoder.
  // Save failures go to `reports`, or to a message box over the panel.
  // `owner` is the hidden application window, or nullptr.
  EncoderPanel(cardlib::CardLibrary& library, std::string library_path,
               std::optional<cardlib::SimulatorControls> controls,
               const platform::Clock& clock,
               platform::ReportBox* reports = nullptr, HWND owner = nullptr);
  ~EncoderPanel() override;
  EncoderPanel(const EncoderPanel&) = delete;
  EncoderPanel& operator=(const EncoderPanel&) = delete;

  // cardlib::CallObserver
  void OnCall(const cardlib::CallRecord& record) override;
  // The trace's last line shows the call as running until it answers.
  void OnUnanswered(std::string_view function, int seconds) override;

  HWND Handle() const { return handle_; }
  // The control of that name in the panel's description; nullptr when the
  // panel has no such control (the simulator's, with the maker's library).
  HWND Control(std::string_view name) const;

  // At start: into the largest free strip of the work area beside, below
  // or above `main_window`, sized to it, without taking the focus. Stays
  // hidden, and returns false, when no strip is large enough.
  bool ShowAtStart(HWND main_window);
  // The same beside a window that can give up width: where no strip is
  // large enough, `main_window` moves to the work area's left edge and
  // narrows, down to `narrowest_main_width` (its frame's), to make room.
  bool ShowAtStartBeside(HWND main_window, int narrowest_main_width);
  // On the operator's request: where ShowAtStart would put it, or else over
  // part of `main_window`; brought to the front.
  void ShowOnRequest(HWND main_window);
  // For the message loop, before TranslateMessage: F12 on `main_window`
  // shows the panel, Escape in the panel hides it, and Tab and Alt with a
  // marked letter move through the panel's controls. True when `message`
  // was handled.
  bool HandleKey(const MSG& message, HWND main_window);

  panel::Arrangement arrangement() const { return arrangement_; }
  // What the trace shows, as UTF-8 with "\n" line ends: the formatter's
  // own text.
  std::string TraceText() const;

  // Re-reads the simulated encoder: the card in the field and its string,
  // each deck card as it is now and the faults. After calls of other
  // programs.
  void RefreshSimulator();

  // The trace keeps each call at once (TraceText), but the panel shows the
  // calls once the window's thread has nothing else to do: after the
  // click's report is on the screen, and once for all the calls a click
  // made. This shows them now.
  void ShowCallsNow();

  // Asks where to save the trace; an empty answer saves nothing. The
  // system's save dialog unless a test puts its own answer here.
  void SetSavePathChooser(std::function<std::wstring()> chooser);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK TraceWindowProc(HWND window, UINT message,
                                          WPARAM wparam, LPARAM lparam,
                                          UINT_PTR id, DWORD_PTR data);

  // The control of row `row_index` of the panel's description.
  HWND AddControl(std::size_t row_index);
  void CreateControls();
  panel::TextMetrics Measure() const;
  void LayOut();
  void Place(const panel::Placement& placement,
             const panel::FrameMargins& margins);
  panel::FrameMargins Margins() const;
  void OnCommand(HWND control, WORD code);

  // panel::PanelActions
  void SaveTrace() override;
  void CopyTrace() override;
  void ClearTrace() override;
  void PutChosenCard() override;
  void SetFault(panel::PanelAction action) override;
  // The faults as the simulated encoder has them, "slow" but while the
  // operator types into it.
  void ShowFaults();
  // After the trace's lines changed: `dropped` of the oldest went and
  // `added` came. Shown with the next ShowCallsNow.
  void NoteTraceChange(std::size_t dropped, std::size_t added);
  // The trace's list after its lines changed: as many rows, wide enough to
  // scroll to the end of the longest, and the newest in view from their
  // start.
  void ShowTraceLines(std::size_t dropped, std::size_t added);
  // Takes the line of a call still running off the trace, if there is one.
  void DropRunningLine();
  void DrawTraceLine(const DRAWITEMSTRUCT& item) const;
  // Ctrl+C and Ctrl+A in the trace; -1 lets the list handle the key.
  LRESULT OnTraceKey(WORD key);
  void WidenOpenList();

  cardlib::CardLibrary& library_;
  std::string library_path_;
  const platform::Clock& clock_;
  std::optional<cardlib::SimulatorControls> controls_;
  MessageReportBox own_reports_;
  platform::ReportBox& reports_;
  std::function<std::wstring()> choose_save_path_;
  panel::Arrangement arrangement_ = panel::Arrangement::kColumn;
  panel::MinimumSizes minimum_ = panel::kMinimumClientSizes;
  // The smallest client size the operator may drag the panel to.
  panel::Size track_minimum_;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HFONT trace_font_ = nullptr;
  int line_height_ = 0;
  std::vector<std::string> card_names_;  // the deck's, by index
  // Each deck entry's width as listed, by index; -1 until measured.
  std::vector<int> card_widths_;
  int open_list_width_ = 0;  // the card list's widest entry, when open
  // By row of the description; nullptr where the panel has no such control.
  std::array<HWND, panel::kPanelControls.size()> handles_{};
  HWND card_choice_ = nullptr;
  HWND card_data_ = nullptr;
  // A list that draws only the lines in view from `trace_lines_`, so a
  // call costs the same on a full trace as on an empty one.
  HWND trace_ = nullptr;
  panel::TraceLines trace_lines_;
  int trace_line_height_ = 0;
  int trace_width_ = 0;  // in pixels, the widest line since the last clear
  // What the calls changed since they were last shown.
  bool calls_unshown_ = false;
  std::size_t unshown_dropped_ = 0;
  std::size_t unshown_added_ = 0;
};

// The panel as the program and its tests attach it: watching `library`,
// with the simulator's controls where `find_symbol` finds them.
std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const std::string& library_path,
    const std::function<void*(const char*)>& find_symbol,
    const platform::Clock& clock, platform::ReportBox* reports = nullptr,
    HWND owner = nullptr);
// The same for the library the loader bound.
std::unique_ptr<EncoderPanel> AttachEncoderPanel(
    cardlib::CardLibrary& library, const cardlib::LoadedLibrary& bound,
    const platform::Clock& clock, HWND owner = nullptr);

}  // namespace win32

#endif  // WIN32_ENCODER_PANEL_H_
