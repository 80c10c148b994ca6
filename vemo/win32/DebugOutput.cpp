#include "vemo/DebugOutput.h"

#include <windows.h>

#include "vemo/ILogManager.h"
#include "vemo/String.h"

namespace vemo {

void writeDebugOutput(const String& text) {
  outputDebugString(static_cast<const wchar_t*>(String::toWCharZ(text).getData()));
}

void outputDebugString(const wchar_t* text) { OutputDebugStringW(text); }

void reportFailure(const char* category, const String& line) {
  try {
    writeDebugOutput(line + L"\n");
    getLogManager()->logError(String(category), line);
  } catch (...) {
    // Reporting is best effort; the caller must go on.
  }
}

}  // namespace vemo
