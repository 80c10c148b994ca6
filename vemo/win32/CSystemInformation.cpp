// The facade's facts about the machine, the process and the operating system.
#include <windows.h>

#include "vemo/CArray.h"
#include "vemo/COSVersionInfo.h"
#include "vemo/SystemFunctions.h"
#include "vemo/win32/CDisplayInformation.h"
#include "vemo/win32/CProcessorInformation.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/OSProductText.h"

namespace vemo {
namespace win32 {

namespace {

const int kArrayGrowthStep = 10;
const DWORD kComputerNameLength = 260;

}  // namespace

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

String CSystem::getUserLanguage() { notImplemented("getUserLanguage"); }
String CSystem::getSystemLanguage() { notImplemented("getSystemLanguage"); }
String CSystem::getUserName() { notImplemented("getUserName"); }
bool CSystem::hasTouchInput() { notImplemented("hasTouchInput"); }
P<IEnum> CSystem::getNetworkAdapters() { notImplemented("getNetworkAdapters"); }
bool CSystem::setExecutionState(int) { notImplemented("setExecutionState"); }
bool CSystem::isProcessDpiAware() { notImplemented("isProcessDpiAware"); }
int CSystem::getProcessDpiAwareness() { notImplemented("getProcessDpiAwareness"); }
}  // namespace win32
}  // namespace vemo
