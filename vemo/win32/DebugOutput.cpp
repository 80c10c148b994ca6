#include "vemo/DebugOutput.h"

#include <windows.h>

#include "vemo/String.h"

namespace vemo {

void writeDebugOutput(const String& text) {
  outputDebugString(static_cast<const wchar_t*>(String::toWCharZ(text).getData()));
}

void outputDebugString(const wchar_t* text) { OutputDebugStringW(text); }

}  // namespace vemo
