#pragma once
#include <windows.h>

#include <vector>

namespace icontest {

// A 32-bit colour icon of the given size whose pixels are all the given BGRA value.
HICON makeColourIcon(int width, int height, DWORD pixel);
// A monochrome icon (one mask bitmap holding the AND and XOR masks).
HICON makeMonochromeIcon(int width, int height);
// True while the handle names a live icon.
bool isLiveIcon(HICON handle);
// The 32-bit top-down pixels of the icon's colour bitmap (empty when it has none).
std::vector<DWORD> iconPixels(HICON handle, int width, int height);

}  // namespace icontest
