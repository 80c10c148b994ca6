#pragma once
#include <windows.h>

namespace vemo {
namespace win32 {

// The one place where functions that older systems lack are looked up by name. The
// library is loaded on first use and never released (its functions stay callable for
// the life of the process); the result is null when the library or the function is
// missing, and the caller takes its fallback right beside the lookup.
FARPROC findSystemFunction(const char* library, const char* name);

template <class Function>
Function bindSystemFunction(const char* library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(findSystemFunction(library, name)));
}

// The system info of the native processor (not the emulated view of a 32-bit process on
// a 64-bit system); GetSystemInfo where the system lacks the native form.
void getNativeSystemInfo(SYSTEM_INFO* info);

}  // namespace win32
}  // namespace vemo
