// The main window over plain Win32: every control built from the window's
// shared description, each click handed to the card operations, which do
// the work. This class only owns the controls, their fonts and brushes.
#ifndef WIN32_MAIN_WINDOW_H_
#define WIN32_MAIN_WINDOW_H_

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cardlib/card_calls.h"
#include "cards/card_operations.h"
#include "cards/card_window.h"
#include "form/tform1.h"
#include "platform/ui.h"
#include "win32/win32_platform.h"

class TForm1 : public cards::CardWindow {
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

  bool ReadCardAndCheck();

  // cards::CardWindow
  std::string LockNoText() const override;
  std::string DaiText() const override;
  std::string CoIdText() const override;
  void SetCoIdText(std::string_view text) override;
  std::string CardDataText() const override;
  void SetCardDataText(std::string_view text) override;
  platform::LocalDateTime CheckoutDate() const override;
  void SetCheckoutDate(const platform::LocalDateTime& moment) override;
  platform::LocalDateTime CheckoutTimeOfDay() const override;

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
  void OnClick(form::Handler handler);

  void Button1Click();
  void Button3Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn5Click();
  void BitBtn6Click();
  void BitBtn7Click();
  void BitBtn8Click();
  void BitBtn9Click();
  void cmdExitClick();
  void FormShow();
  // Runs one handler: an error no handler caught becomes the unhandled-error
  // report, and the cursor is never left busy.
  template <typename Handler>
  void Dispatch(Handler&& handler);

  std::string EditText(HWND edit) const;
  void SetEditText(HWND edit, std::string_view text);

  const platform::Clock& clock_;
  win32::MessageReportBox own_reports_;
  platform::ReportBox& reports_;
  win32::WaitCursor cursor_;
  std::unique_ptr<cards::CardOperations> ops_;
  HWND handle_ = nullptr;
  HBRUSH face_brush_ = nullptr;
  bool shown_before_ = false;
  bool setting_text_ = false;
  // DateTimePicker1 shows only the date, but its value keeps the time of
  // day it was given.
  platform::LocalDateTime checkout_moment_;
  std::map<std::wstring, HFONT> fonts_;  // by face, height and style
  std::vector<Built> controls_;          // in the description's order

  // The controls, named as the window's own design names them.
  // NOLINTBEGIN(readability-identifier-naming)
  HWND edt_coID = nullptr;
  HWND edt_LockNo = nullptr;
  HWND edt_Dai = nullptr;
  HWND edt_CardData = nullptr;
  HWND DateTimePicker1 = nullptr;
  HWND DateTimePicker2 = nullptr;
  // NOLINTEND(readability-identifier-naming)
};

#endif  // WIN32_MAIN_WINDOW_H_
