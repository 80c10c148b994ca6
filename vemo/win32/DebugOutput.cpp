#include "vemo/DebugOutput.h"

#include <windows.h>

#include "vemo/String.h"

namespace vemo {

void writeDebugOutput(const String& text) {
  OutputDebugStringW(static_cast<const wchar_t*>(String::toWCharZ(text).getData()));
}

}  // namespace vemo
