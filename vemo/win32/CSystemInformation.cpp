// The facade's facts about the machine, the process and the operating system.
#include <windows.h>

#include <vector>

#include "vemo/CArray.h"
#include "vemo/CException.h"
#include "vemo/COSVersionInfo.h"
#include "vemo/SystemFunctions.h"
#include "vemo/win32/CDisplayInformation.h"
#include "vemo/win32/CProcessorInformation.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/OSProductText.h"
#include "vemo/win32/Win32Error.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

namespace {

const int kArrayGrowthStep = 10;
const DWORD kComputerNameLength = 260;
const int kLocaleNameLength = 85;
const int kNameSamCompatible = 2;
// The length assumed when asking for the needed length unexpectedly succeeds.
const ULONG kUnexpectedUserNameLength = 1000;
// Room given beyond the length Windows asked for.
const DWORD kUserNameSpare = 10;
const int kKeepSystemAwake = 8;
const int kKeepDisplayOn = 4;
const int kLastingRequest = 2;
const char kNoUserLanguageText[] = "Unable to determine the user language of the system";
const char kNoSystemLanguageText[] = "Unable to determine the system language of the system";

typedef HRESULT(WINAPI* GetProcessDpiAwarenessFunction)(HANDLE process, int* awareness);
typedef BOOL(WINAPI* IsProcessDpiAwareFunction)();

}  // namespace

std::atomic<int> CSystem::s_dpiAwareness{-1};

uint32_t CSystem::getProcessId() { return GetCurrentProcessId(); }

COSVersionInfo CSystem::getOSVersion() {
  const OSProductFacts facts = queryOSProductFacts();
  // The four parts read major.minor.0.build number.
  return COSVersionInfo(buildOSProductText(facts), static_cast<int32_t>(facts.major),
                        static_cast<int32_t>(facts.minor), 0, static_cast<int32_t>(facts.build));
}

MemoryStatus CSystem::getMemoryStatus() {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  GlobalMemoryStatusEx(&status);
  return MemoryStatus{status.ullTotalVirtual, status.ullAvailVirtual, status.ullTotalPhys,
                      status.ullAvailPhys};
}

int CSystem::getProcessorCount() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  return static_cast<int>(info.dwNumberOfProcessors);
}

P<IProcessorInformation> CSystem::getProcessorInformation() {
  return make<CProcessorInformation>();
}

P<IArray> CSystem::getDisplays() {
  P<IArray> displays(kArrayGrowthStep);
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof(device);
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &device, EDD_GET_DEVICE_INTERFACE_NAME); ++i) {
    if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
      displays->add(make<CDisplayInformation>(device).get());
    }
  }
  return displays;
}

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

bool CSystem::hasTouchInput() {
  if (isWindowsXPFamily()) return false;
  const int digitizer = GetSystemMetrics(SM_DIGITIZER);
  return (digitizer & NID_READY) != 0 &&
         (digitizer & (NID_MULTI_INPUT | NID_INTEGRATED_TOUCH)) != 0;
}

EXECUTION_STATE CSystem::executionStateFor(int flags) {
  EXECUTION_STATE state = 0;
  if (flags & kKeepSystemAwake) state |= ES_SYSTEM_REQUIRED;
  if (flags & kKeepDisplayOn) state |= ES_DISPLAY_REQUIRED;
  if (flags & kLastingRequest) state |= ES_CONTINUOUS;
  return state;
}

bool CSystem::setExecutionState(int flags) {
  return SetThreadExecutionState(executionStateFor(flags)) != 0;
}

bool CSystem::isProcessDpiAware() {
  if (s_dpiAwareness < 0) s_dpiAwareness = decideDpiAwareness();
  return s_dpiAwareness > 0;
}

int CSystem::decideDpiAwareness() {
  {
    WinModule shcore(LoadLibraryW(L"Shcore.dll"));
    GetProcessDpiAwarenessFunction getAwareness =
        shcore ? reinterpret_cast<GetProcessDpiAwarenessFunction>(reinterpret_cast<void*>(
                     GetProcAddress(shcore.get(), "GetProcessDpiAwareness")))
               : nullptr;
    int awareness = 0;
    if (getAwareness && getAwareness(nullptr, &awareness) == S_OK) return awareness != 0 ? 1 : 0;
  }
  WinModule user32(LoadLibraryW(L"User32.dll"));
  IsProcessDpiAwareFunction isAware =
      user32 ? reinterpret_cast<IsProcessDpiAwareFunction>(
                   reinterpret_cast<void*>(GetProcAddress(user32.get(), "IsProcessDPIAware")))
             : nullptr;
  if (isAware) return isAware() == 1 ? 1 : 0;
  return 0;
}

int CSystem::getProcessDpiAwareness() {
  WinModule shcore(LoadLibraryW(L"Shcore.dll"));
  GetProcessDpiAwarenessFunction getAwareness =
      shcore ? reinterpret_cast<GetProcessDpiAwarenessFunction>(
                   reinterpret_cast<void*>(GetProcAddress(shcore.get(), "GetProcessDpiAwareness")))
             : nullptr;
  if (!getAwareness) return 1;
  int awareness = 0;
  if (getAwareness(nullptr, &awareness) == E_INVALIDARG) {
    const DWORD error = GetLastError();
    shcore.reset();
    throwWin32Error(error, String(null));
  }
  return awareness;
}

P<IEnum> CSystem::getNetworkAdapters() { notImplemented("getNetworkAdapters"); }

}  // namespace win32
}  // namespace vemo
