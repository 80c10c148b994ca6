#include "vemo/SystemFunctions.h"

#include <windows.h>

#include "vemo/win32/SystemFunctions.h"

namespace vemo {

void yieldProcessor() { Sleep(1); }

bool isOSVersionAtLeast(int ntMajor, int ntMinor, int win9xMajor, int win9xMinor) {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&info)) return false;
#pragma GCC diagnostic pop
  bool isNT = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  int major = isNT ? ntMajor : win9xMajor;
  int minor = isNT ? ntMinor : win9xMinor;
  if (major == -1 || minor == -1) return false;
  int systemMajor = static_cast<int>(info.dwMajorVersion);
  int systemMinor = static_cast<int>(info.dwMinorVersion);
  return systemMajor > major || (systemMajor == major && systemMinor >= minor);
}

namespace win32 {

FARPROC findSystemFunction(const char* library, const char* name) {
  HMODULE module = LoadLibraryA(library);
  return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace win32
}  // namespace vemo
