#pragma once
#include <windows.h>

#include "vemo/COSVersionInfo.h"
#include "vemo/IArray.h"
#include "vemo/IEnum.h"
#include "vemo/IProcessorInformation.h"
#include "vemo/MemoryStatus.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CNetworkAdapterInformation.h"

// What the system facade tells about the machine and the process: the operating
// system, memory, processors, displays, network adapters, touch input, DPI awareness
// and the requests that keep the system or the display awake. Each question is one
// function the facade's operation calls; the steps that decide something take the
// system's answers as arguments, so they can be given any machine.
namespace vemo {
namespace win32 {

// Operating system.

extern const char kOSVersionUnavailable[];
extern const char kUnsupportedOS[];

typedef LONG(WINAPI* RtlGetVersionFunction)(OSVERSIONINFOEXW* record);
typedef BOOL(WINAPI* GetVersionExFunction)(OSVERSIONINFOEXW* record);

// The version record from the first source that answers: RtlGetVersion, then
// GetVersionExW, each asked with the extended record size and then the basic one.
// Null sources are skipped; none answering raises CException (kOSVersionUnavailable).
OSVERSIONINFOEXW readOSVersionRecord(RtlGetVersionFunction rtlGetVersion,
                                     GetVersionExFunction getVersionEx);
OSVERSIONINFOEXW readOSVersionRecord();

// The answers besides the version record that the product text depends on.
struct OSProductFacts {
  // PROCESSOR_ARCHITECTURE_* of the native system.
  WORD processorArchitecture;
  // The product type of GetProductInfo; 0 when it is not asked or not known.
  DWORD productInfoType;
  // GetSystemMetrics(SM_SERVERR2) is non-zero.
  bool serverR2;
};

// Asks the running system for the facts the record's version needs: GetProductInfo for
// versions 6 and 10, SM_SERVERR2 for 5.2.
OSProductFacts queryOSProductFacts(const OSVERSIONINFOEXW& version);

// "Microsoft " with the product, edition, service pack, build number and, from version
// 6 on, the bitness. Raises CException (kUnsupportedOS) for a non-NT platform of major
// version 4 or less.
String buildOSProductText(const OSVERSIONINFOEXW& version, const OSProductFacts& facts);

// The running system's version (major.minor.0.build) with its product text.
COSVersionInfo queryOSVersion();

// Memory and processors.

MemoryStatus queryMemoryStatus();
int queryProcessorCount();
// A new probe of the processor on every call.
P<IProcessorInformation> createProcessorInformation();

// Displays.

typedef BOOL(WINAPI* DisplayDeviceEnumerator)(LPCWSTR device, DWORD number, DISPLAY_DEVICEW* record,
                                              DWORD flags);

// IDisplayInformation of every display device attached to the desktop, in the
// enumerator's order.
P<IArray> collectDisplays(DisplayDeviceEnumerator enumerate);
P<IArray> collectDisplays();

// Network adapters.

extern const char kAdapterBufferUnavailable[];

// GetAdaptersAddresses.
typedef ULONG(WINAPI* AdapterAddressesQuery)(ULONG family, ULONG flags, PVOID reserved,
                                             AdapterAddressRecord* buffer, PULONG size);

// INetworkAdapterInformation of every Ethernet and wireless adapter. The buffer grows
// to the size the query asks for, four attempts at most; any other failure gives no
// adapters. A buffer that cannot be allocated raises COutOfmemoryException
// (kAdapterBufferUnavailable).
P<IEnum> collectNetworkAdapters(AdapterAddressesQuery query);
P<IEnum> collectNetworkAdapters();

// Touch input.

// A digitizer that is ready and multi-touch or integrated; never on the XP family.
bool touchInputFrom(bool xpFamily, int digitizerMetric);
bool detectTouchInput();

// Keeping awake. The flags: 8 the system, 4 the display, 2 lasting; others are ignored.

EXECUTION_STATE executionStateOf(int flags);
// True when the system returned the previous state.
bool requestExecutionState(int flags);

// DPI awareness.

// GetProcessDpiAwareness and IsProcessDPIAware; the awareness is a PROCESS_DPI_AWARENESS
// value (0 unaware, 1 system aware, 2 per-monitor aware).
typedef HRESULT(WINAPI* ProcessDpiAwarenessQuery)(HANDLE process, int* awareness);
typedef BOOL(WINAPI* ProcessDpiAwareQuery)();

// 1 when the process is aware of the DPI in any way, else 0: the awareness when it can
// be asked, then the older yes-or-no question, else unaware. Null queries are skipped.
int decideProcessDpiAware(ProcessDpiAwarenessQuery awarenessQuery, ProcessDpiAwareQuery awareQuery);
// Decided once for the whole process, by the first call with the queries it is given;
// later calls ask no query, so later changes of the awareness are not seen.
bool queryProcessDpiAware(ProcessDpiAwarenessQuery awarenessQuery, ProcessDpiAwareQuery awareQuery);
// The same with the system's queries.
bool queryProcessDpiAware();

// The awareness, 1 when the system cannot tell, 0 when the query fails; an invalid
// argument raises the Windows error.
int queryProcessDpiAwareness(ProcessDpiAwarenessQuery query);
int queryProcessDpiAwareness();

}  // namespace win32
}  // namespace vemo
