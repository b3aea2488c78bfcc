// What the screen shows, for tests that check a window is drawn as it
// should be: a window that does not repaint leaves whatever was there.
#ifndef TESTS_WIN32_SCREEN_PIXELS_H_
#define TESTS_WIN32_SCREEN_PIXELS_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win32_test {

// What the screen shows of `area`, as 32-bit pixels (0x00RRGGBB), top row
// first.
inline std::vector<std::uint32_t> OnScreen(const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace win32_test

#endif  // TESTS_WIN32_SCREEN_PIXELS_H_
