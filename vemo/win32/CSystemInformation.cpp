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
const int kKeepSystemAwake = 8;
const int kKeepDisplayOn = 4;
const int kLastingRequest = 2;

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
