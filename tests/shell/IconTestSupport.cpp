/*
 * Makes and probes GDI icons for the tests. The makers return handles that the caller must
 * destroy. Both readers go through GetIconInfo, which hands out copies of the icon's bitmaps that
 * have to be deleted after each successful call.
 */
#include "IconTestSupport.h"

namespace icontest {

HICON makeColourIcon(int width, int height, DWORD pixel) {
  std::vector<DWORD> pixels(size_t(width) * height, pixel);
  HBITMAP colour = CreateBitmap(width, height, 1, 32, pixels.data());
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  ICONINFO info = {};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so the sources can go at once.
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

HICON makeMonochromeIcon(int width, int height) {
  // One bit per pixel: a 32 by 32 mask takes 4 * 32 = 128 bytes. The width has to be a multiple of
  // 16, because CreateIcon expects word-aligned rows.
  std::vector<BYTE> andMask(size_t(width / 8) * height, 0xFF);
  std::vector<BYTE> xorMask(size_t(width / 8) * height, 0x00);
  return CreateIcon(GetModuleHandleW(nullptr), width, height, 1, 1, andMask.data(), xorMask.data());
}

bool isLiveIcon(HICON handle) {
  ICONINFO info = {};
  if (!GetIconInfo(handle, &info)) return false;
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return true;
}

std::vector<DWORD> iconPixels(HICON handle, int width, int height) {
  std::vector<DWORD> pixels;
  ICONINFO info = {};
  if (!GetIconInfo(handle, &info)) return pixels;
  if (info.hbmColor) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A negative height makes GetDIBits deliver the top row first.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    pixels.resize(size_t(width) * height);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!GetDIBits(dc, info.hbmColor, 0, height, pixels.data(),
                   reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS))
      pixels.clear();
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
  }
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return pixels;
}

}  // namespace icontest
