#pragma once
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// Bitmaps, device contexts and icons, each released by the function of its kind.
struct BitmapTraits {
  static HBITMAP invalid() { return nullptr; }
  static bool isValid(HBITMAP bitmap) { return bitmap != nullptr; }
  static void close(HBITMAP bitmap) { DeleteObject(bitmap); }
};
typedef TWinHandle<HBITMAP, BitmapTraits> WinBitmap;

struct MemoryDCTraits {
  static HDC invalid() { return nullptr; }
  static bool isValid(HDC dc) { return dc != nullptr; }
  static void close(HDC dc) { DeleteDC(dc); }
};
typedef TWinHandle<HDC, MemoryDCTraits> WinMemoryDC;

struct IconTraits {
  static HICON invalid() { return nullptr; }
  static bool isValid(HICON icon) { return icon != nullptr; }
  static void close(HICON icon) { DestroyIcon(icon); }
};
typedef TWinHandle<HICON, IconTraits> WinIcon;

}  // namespace win32
}  // namespace vemo
