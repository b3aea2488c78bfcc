/*
 * Copies a rectangle of the screen through GDI into a pixel vector and can write it out as a BMP.
 * KeepScreenshot takes its pixels from OnScreen, and both describe one layout, 32 bits with a
 * negative height, so the buffer reaches the disk unconverted.
 */
#include "tests/win32/screen_capture.h"

#include <fstream>

namespace tests {

std::vector<std::uint32_t> OnScreen(const RECT& area) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  // GetDIBits needs the bitmap out of any device context, and DeleteObject cannot free one still
  // selected.
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Rows of 32-bit pixels need no padding: 100 by 50 gives 5000 elements.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
            DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

void KeepScreenshot(const RECT& area, const std::filesystem::path& file) {
  const std::vector<std::uint32_t> pixels = OnScreen(area);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = area.right - area.left;
  header.biHeight = -(area.bottom - area.top);  // top row first
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const auto pixel_bytes = static_cast<DWORD>(pixels.size() * 4);
  BITMAPFILEHEADER file_header{};
  file_header.bfType = 0x4D42;  // "BM"
  // Pixels follow both headers directly, at 14 + 40 = 54; 100 by 50 makes bfSize 54 + 20000 =
  // 20054.
  file_header.bfOffBits = sizeof file_header + sizeof header;
  file_header.bfSize = file_header.bfOffBits + pixel_bytes;
  // With an error code a failure here does not throw; the stream then stays unopened and the
  // writes do nothing.
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file_header), sizeof file_header);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(pixels.data()), pixel_bytes);
}

}  // namespace tests
