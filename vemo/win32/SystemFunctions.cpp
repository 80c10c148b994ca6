/*
 * Answers which Windows version the process runs on and looks up system functions by name. The
 * first version question fills a static record in queryOSVersionFacts; the overloads without facts
 * pass that record on to those that take facts, so the comparisons depend on their arguments
 * alone. The platform id is tested first, because it decides whether the NT or the 9x numbers
 * count. getNativeSystemInfo uses the same lookup by name and takes its fallback when that gives
 * null.
 */
#include "vemo/SystemFunctions.h"

#include <windows.h>

#include "vemo/win32/SystemFunctions.h"

namespace vemo {

namespace {

const int kNTPlatformId = VER_PLATFORM_WIN32_NT;

}  // namespace

void yieldProcessor() { Sleep(1); }

// The version does not change while a process runs; asked once, as a disk open asks it.
OSVersionFacts queryOSVersionFacts() {
  static const OSVersionFacts facts = [] {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // A failed call leaves the zeroed record, which answers "not NT, version 0.0".
    GetVersionExW(&info);
#pragma GCC diagnostic pop
    return OSVersionFacts{static_cast<int>(info.dwPlatformId),
                          static_cast<int>(info.dwMajorVersion),
                          static_cast<int>(info.dwMinorVersion)};
  }();
  return facts;
}

bool isOSVersionAtLeast(const OSVersionFacts& facts, int ntMajor, int ntMinor, int win9xMajor,
                        int win9xMinor) {
  bool isNT = isWindowsNT(facts);
  int major = isNT ? ntMajor : win9xMajor;
  int minor = isNT ? ntMinor : win9xMinor;
  // A -1 in the pair for the running platform means that no version of it qualifies: (5, 1, -1,
  // -1) is false on every 9x system.
  if (major == -1 || minor == -1) return false;
  // The minor number counts only when the majors are equal: 6.0 passes a request for 5.1, 5.0 does
  // not.
  return facts.major > major || (facts.major == major && facts.minor >= minor);
}

bool isOSVersionAtLeast(int ntMajor, int ntMinor, int win9xMajor, int win9xMinor) {
  return isOSVersionAtLeast(queryOSVersionFacts(), ntMajor, ntMinor, win9xMajor, win9xMinor);
}

// Unlike isOSVersionAtLeast, the major must match exactly: asked for 5.1, version 5.2 passes and
// 6.0 fails.
bool isNTVersionInFamily(const OSVersionFacts& facts, int major, int minor) {
  if (!isWindowsNT(facts) || major == -1 || minor == -1) return false;
  return facts.major == major && facts.minor >= minor;
}

bool isNTVersionInFamily(int major, int minor) {
  return isNTVersionInFamily(queryOSVersionFacts(), major, minor);
}

bool isWindowsNT(const OSVersionFacts& facts) { return facts.platformId == kNTPlatformId; }

bool isWindowsNT() { return isWindowsNT(queryOSVersionFacts()); }

namespace win32 {

FARPROC findSystemFunction(const char* library, const char* name) {
  HMODULE module = LoadLibraryA(library);
  return module ? GetProcAddress(module, name) : nullptr;
}

void getNativeSystemInfo(SYSTEM_INFO* info) {
  typedef void(WINAPI * NativeSystemInfoFunction)(SYSTEM_INFO*);
  auto native = bindSystemFunction<NativeSystemInfoFunction>("kernel32.dll", "GetNativeSystemInfo");
  if (native) {
    native(info);
  } else {
    GetSystemInfo(info);
  }
}

}  // namespace win32
}  // namespace vemo
