#include "vemo/DebugOutput.h"

#include <windows.h>

#include "vemo/CException.h"
#include "vemo/ILogManager.h"
#include "vemo/String.h"
#include "vemo/TypeName.h"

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

void reportCurrentFailure(const char* category, const char* text, const char* placeholder,
                          const char* value, const std::type_info& type) {
  try {
    const String line = String(text)
                            .replace(String(placeholder), String(value))
                            .replace(String("%TYPE%"), typeNameOf(type))
                            .replace(String("%ERROR%"), describeCurrentException());
    reportFailure(category, line);
  } catch (...) {
    // Describing the failure is best effort as well; the caller must go on.
  }
}

}  // namespace vemo
