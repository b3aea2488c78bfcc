// The main window over plain Win32: every control built from the window's
// shared description, each click handed to the shared wiring, which runs
// the card operations. This class only owns the controls, their fonts and
// brushes, and does for one control what Win32 does.
#ifndef WIN32_MAIN_WINDOW_H_
#define WIN32_MAIN_WINDOW_H_

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cardlib/card_calls.h"
#include "cards/tform1_wiring.h"
#include "form/tform1.h"
#include "platform/ui.h"
#include "win32/win32_platform.h"

class TForm1 : public cards::TForm1Wiring {
 public:
  // Reports go to a message box owned by this window. `owner` is the
  // hidden application window, or nullptr.
  TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
         HWND owner);
  // Reports go to `reports`, which must outlive the window.
  TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
         platform::ReportBox& reports, HWND owner);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return handle_; }
  // The control of that name in the window's description, or nullptr.
  HWND Control(std::string_view name) const;
  // Shows the window; the first time, FormShow runs.
  void Show();
  // Tab and Shift+Tab walk the window's own tab order; true when `message`
  // was such a key for this window and has been handled.
  bool HandleTabKey(const MSG& message);

 protected:
  // cards::TForm1Wiring
  std::string EditText(const form::Control& edit) const override;
  void SetEditText(const form::Control& edit, std::string_view text) override;
  void ShowEditFromStart(const form::Control& edit) override;
  platform::LocalDateTime PickerMoment(
      const form::Control& picker) const override;
  void SetPickerMoment(const form::Control& picker,
                       const platform::LocalDateTime& moment) override;
  void CloseMainWindow() override;

 private:
  struct Built {
    const form::Control* row = nullptr;
    HWND handle = nullptr;
    HFONT font = nullptr;
    HBRUSH background = nullptr;  // nullptr: the button face shows
    std::wstring accepted_text;   // edit boxes: the last text with a GB2312
                                  // form, put back when a change has none
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  static LRESULT CALLBACK ForwardingProc(HWND window, UINT message,
                                         WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR data);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void CreateControls();
  Built* Find(HWND handle);
  const Built* Find(std::string_view name) const;
  HFONT FontFor(const form::Font& font);
  LRESULT Colour(HDC dc, HWND control);
  void DrawButton(const DRAWITEMSTRUCT& item);
  void CheckEditText(Built& edit);

  const platform::Clock& clock_;
  win32::MessageReportBox own_reports_;
  win32::WaitCursor cursor_;
  HWND handle_ = nullptr;
  HBRUSH face_brush_ = nullptr;
  bool shown_before_ = false;
  bool setting_text_ = false;
  std::map<std::wstring, HFONT> fonts_;  // by face, height and style
  std::vector<Built> controls_;          // in the description's order
};

#endif  // WIN32_MAIN_WINDOW_H_
