// The facade's facts about the machine, the process and the operating system.
#include <windows.h>

#include <vector>

#include "vemo/CException.h"
#include "vemo/SystemFunctions.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/SystemInformation.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

namespace {

const DWORD kComputerNameLength = 260;
const int kLocaleNameLength = 85;
const int kNameSamCompatible = 2;
// The length assumed when asking for the needed length unexpectedly succeeds.
const ULONG kUnexpectedUserNameLength = 1000;
// Room given beyond the length Windows asked for.
const DWORD kUserNameSpare = 10;
const char kNoUserLanguageText[] = "Unable to determine the user language of the system";
const char kNoSystemLanguageText[] = "Unable to determine the system language of the system";

}  // namespace

uint32_t CSystem::getProcessId() { return GetCurrentProcessId(); }

// Each fact comes from the system information functions, which tests can also give any machine.
COSVersionInfo CSystem::getOSVersion() { return queryOSVersion(); }
MemoryStatus CSystem::getMemoryStatus() { return queryMemoryStatus(); }
int CSystem::getProcessorCount() { return queryProcessorCount(); }
P<IProcessorInformation> CSystem::getProcessorInformation() { return createProcessorInformation(); }
P<IArray> CSystem::getDisplays() { return collectDisplays(); }
P<IEnum> CSystem::getNetworkAdapters() { return collectNetworkAdapters(); }
bool CSystem::hasTouchInput() { return detectTouchInput(); }
bool CSystem::setExecutionState(int flags) { return requestExecutionState(flags); }
EXECUTION_STATE CSystem::executionStateFor(int flags) { return executionStateOf(flags); }
bool CSystem::isProcessDpiAware() { return queryProcessDpiAware(); }
int CSystem::getProcessDpiAwareness() { return queryProcessDpiAwareness(); }

String CSystem::getComputerName() {
  wchar_t name[kComputerNameLength];
  DWORD length = kComputerNameLength;
  if (!GetComputerNameW(name, &length)) return String();
  return String::fromWChar(name, static_cast<int>(length));
}

bool CSystem::isWindowsNT() { return vemo::isWindowsNT(); }
bool CSystem::isWin98OrNT5() { return isOSVersionAtLeast(5, 0, 4, 10); }
bool CSystem::isWinMeOrNT5() { return isOSVersionAtLeast(5, 0, 4, 90); }
bool CSystem::isWindows2000OrLater() { return isOSVersionAtLeast(5, 0, -1, -1); }
bool CSystem::isWindowsXPFamily() { return isNTVersionInFamily(5, 1); }
bool CSystem::isWindowsXPOrLater() { return isOSVersionAtLeast(5, 1, -1, -1); }
bool CSystem::isWindowsVistaOrLater() { return isOSVersionAtLeast(6, 0, -1, -1); }
bool CSystem::isWindows7OrLater() { return isOSVersionAtLeast(6, 1, -1, -1); }
bool CSystem::isWindows8OrLater() { return isOSVersionAtLeast(6, 2, -1, -1); }

String CSystem::getUserLanguage() {
  return localeName(&GetUserDefaultLocaleName, kNoUserLanguageText);
}

String CSystem::getSystemLanguage() {
  return localeName(&GetSystemDefaultLocaleName, kNoSystemLanguageText);
}

String CSystem::localeName(int(WINAPI* query)(wchar_t* name, int length), const char* failureText) {
  wchar_t buffer[kLocaleNameLength] = {};
  const int length = query(buffer, kLocaleNameLength);
  if (length < 1) throw CException(String(failureText), String(null));
  // The count includes the terminating zero.
  return String::fromWChar(buffer, length).trim(0);
}

String CSystem::getUserName() {
  if (m_getUserNameEx) return samCompatibleUserName();
  DWORD length = 0;
  if (!GetUserNameA(nullptr, &length) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    throwWin32Error(GetLastError(), String(null));
  }
  std::vector<char> buffer(length + kUserNameSpare + 1, '\0');
  DWORD size = length + kUserNameSpare;
  if (!GetUserNameA(buffer.data(), &size)) throwWin32Error(GetLastError(), String(null));
  return String::fromCodePage(buffer.data());
}

String CSystem::samCompatibleUserName() {
  ULONG length = 0;
  if (m_getUserNameEx(kNameSamCompatible, nullptr, &length)) {
    length = kUnexpectedUserNameLength;
  } else if (GetLastError() != ERROR_MORE_DATA) {
    throwWin32Error(GetLastError(), String(null));
  }
  std::vector<wchar_t> buffer(length + kUserNameSpare + 1, L'\0');
  ULONG size = length + kUserNameSpare;
  if (!m_getUserNameEx(kNameSamCompatible, buffer.data(), &size)) {
    throwWin32Error(GetLastError(), String(null));
  }
  return String::fromWChar(buffer.data());
}

}  // namespace win32
}  // namespace vemo
