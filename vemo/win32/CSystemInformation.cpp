// The facade's facts about the machine, the process and the operating system.
#include <windows.h>

#include "vemo/win32/CSystem.h"
#include "vemo/win32/SystemInformation.h"

namespace vemo {
namespace win32 {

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

}  // namespace win32
}  // namespace vemo
