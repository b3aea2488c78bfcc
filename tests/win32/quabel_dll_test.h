// Test suites on the simulated Quabel.DLL beside the test program, and the
// helpers that read and press the Win32 controls of the windows they test.
#ifndef TESTS_WIN32_QUABEL_DLL_TEST_H_
#define TESTS_WIN32_QUABEL_DLL_TEST_H_

#include <gtest/gtest.h>
#include <windows.h>
// The list view's messages, declared with the types windows.h gives.
#include <commctrl.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "platform/wide_text.h"

namespace tests {

// Loads Quabel.DLL once for the suite, from beside this program, as the
// program finds it.
class QuabelDllTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    loaded_ = new cardlib::LoadResult(cardlib::LoadCardLibrary());
  }
  static void TearDownTestSuite() {
    delete loaded_;
    loaded_ = nullptr;
  }

  // The simulated encoder's control functions into `controls`, the
  // encoder back at its start; a fatal failure where Quabel.DLL is not
  // beside the test or is not the simulated encoder.
  static void ResetSimulator(
      std::optional<cardlib::SimulatorControls>& controls) {
    ASSERT_NE(loaded_->library, nullptr) << "Quabel.DLL beside the test";
    controls = cardlib::SimulatorControls::Of(*loaded_->library);
    ASSERT_TRUE(controls.has_value());
    controls->Reset();
  }

  static inline cardlib::LoadResult* loaded_ = nullptr;
};

// The control of that name in `window`, which a test expects to be there.
template <typename Window>
HWND NamedControl(const Window& window, std::string_view name) {
  HWND control = window.Control(name);
  EXPECT_NE(control, nullptr) << name;
  return control;
}

inline void Press(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// What a list view's cell shows, UTF-8.
inline std::string CellText(HWND table, int row, int column) {
  std::array<wchar_t, 512> text{};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  SendMessageW(table, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&item));
  return platform::Utf8FromWide(text.data());
}

}  // namespace tests

#endif  // TESTS_WIN32_QUABEL_DLL_TEST_H_
