// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
// clang-format on

#include "vemo/win32/SystemInformation.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "vemo/CArray.h"
#include "vemo/CException.h"
#include "vemo/CInt.h"
#include "vemo/COutOfmemoryException.h"
#include "vemo/SystemFunctions.h"
#include "vemo/win32/CDisplayInformation.h"
#include "vemo/win32/CNetworkAdapterInformation.h"
#include "vemo/win32/CProcessorInformation.h"
#include "vemo/win32/SystemFunctions.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

// The doubled word belongs to the text.
const char kOSVersionUnavailable[] = "Failed to get the version of of the operating system";
const char kUnsupportedOS[] = "Unsupported OS";
const char kAdapterBufferUnavailable[] = "Not enought memory for 'IP_ADAPTER_ADDRESSES'";

namespace {

// Operating system.

const DWORD kExtendedRecordSize = 284;
// The basic size covers the record only up to the service pack text. When a source answers with
// this size, the suite mask and the product type behind that text keep the zeros of zeroedRecord.
const DWORD kBasicRecordSize = 276;

const WORD kArchitectureX86 = 0;
const WORD kArchitectureItanium = 6;
const WORD kArchitectureX64 = 9;

const DWORD kNTPlatform = 2;
const BYTE kWorkstation = 1;

// Bits of wSuiteMask. Several can be set at once, so they are tested one by one with has() and the
// order of the tests decides which name wins.
const WORD kSuiteEnterprise = 0x2;
const WORD kSuiteDatacenter = 0x80;
const WORD kSuitePersonal = 0x200;
const WORD kSuiteBlade = 0x400;
const WORD kSuiteStorageServer = 0x2000;
const WORD kSuiteComputeServer = 0x4000;
const WORD kSuiteHomeServer = 0x8000;

struct Edition {
  DWORD productType;
  const char* text;
};

// The editions GetProductInfo names, by its product type.
const Edition kEditions[] = {
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {6, "Business Edition"},
    {7, "Standard Edition"},
    {8, "Datacenter Edition"},
    {9, "Small Business Server"},
    {10, "Enterprise Edition"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (core installation)"},
    {13, "Standard Edition (core installation)"},
    {14, "Enterprise Edition (core installation)"},
    {15, "Enterprise Edition for Itanium-based Systems"},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {25, "Small Business Server Premium Edition"},
    {47, "Starter N Edition"},
    {48, "Professional"},
    {49, "Professional N Edition"},
    {66, "Starter E Edition"},
    {67, "Home Basic E Edition"},
    {68, "Premium E Edition"},
    {69, "Professional E Edition"},
    {70, "Enterprise E Edition"},
    {71, "Ultimate E Edition"},
};

// The names end with a space because the edition text is appended directly behind them.
struct ProductName {
  DWORD minor;
  const char* workstation;
  const char* server;
};

// The products of the major versions 6 and 10; 6.4 was an early number of Windows 10.
const ProductName kVersion6Products[] = {
    {0, "Windows Vista ", "Windows Server 2008 "}, {1, "Windows 7 ", "Windows Server 2008 R2 "},
    {2, "Windows 8 ", "Windows Server 2012 "},     {3, "Windows 8.1 ", "Windows Server 2012 R2 "},
    {4, "Windows 10 ", "Windows 10 Server "},
};
const ProductName kVersion10Product = {0, "Windows 10 ", "Windows 10 Server "};

bool has(WORD suite, WORD bit) { return (suite & bit) != 0; }

// A product type without a row, such as the 0 that stands for "not asked or not known", gives an
// empty text, so the product name then stands without an edition.
const char* editionOf(DWORD productType) {
  for (const Edition& edition : kEditions) {
    if (edition.productType == productType) return edition.text;
  }
  return "";
}

// Major version 10 takes its one product whatever the minor number is, while major 6 is looked up
// by minor: 6.1 gives "Windows 7 " on a workstation and "Windows Server 2008 R2 " otherwise. A
// minor number of 6 that is not in the table leaves the product empty, and only the edition
// remains.
String version6Or10Product(const OSVERSIONINFOEXW& version, const OSProductFacts& facts) {
  const ProductName* product = version.dwMajorVersion == 10 ? &kVersion10Product : nullptr;
  for (const ProductName& candidate : kVersion6Products) {
    if (version.dwMajorVersion == 6 && candidate.minor == version.dwMinorVersion) {
      product = &candidate;
    }
  }
  String text("");
  if (product) {
    text = String(version.wProductType == kWorkstation ? product->workstation : product->server);
  }
  return text + editionOf(facts.productInfoType);
}

// The architecture is tested first because the same suite bits have different names on each.
// Datacenter comes before Enterprise, so a mask with both bits (0x82) is named Datacenter. On
// Itanium a mask with neither bit gives no edition, while the other architectures fall back to a
// Standard one.
const char* server2003Edition(const OSVERSIONINFOEXW& version, const OSProductFacts& facts) {
  WORD suite = version.wSuiteMask;
  if (facts.processorArchitecture == kArchitectureItanium) {
    if (has(suite, kSuiteDatacenter)) return "Datacenter Edition for Itanium-based Systems";
    if (has(suite, kSuiteEnterprise)) return "Enterprise Edition for Itanium-based Systems";
    return "";
  }
  if (facts.processorArchitecture == kArchitectureX64) {
    if (has(suite, kSuiteDatacenter)) return "Datacenter x64 Edition";
    if (has(suite, kSuiteEnterprise)) return "Enterprise x64 Edition";
    return "Standard x64 Edition";
  }
  if (has(suite, kSuiteComputeServer)) return "Compute Cluster Edition";
  if (has(suite, kSuiteDatacenter)) return "Datacenter Edition";
  if (has(suite, kSuiteEnterprise)) return "Enterprise Edition";
  if (has(suite, kSuiteBlade)) return "Web Edition";
  return "Standard Edition";
}

// The first match wins, so R2 hides the storage and home server bits. A workstation gets no server
// edition. For example, a server that is not R2, with suite 0x2 on x86, gives "Windows Server
// 2003, Enterprise Edition".
String version52Product(const OSVERSIONINFOEXW& version, const OSProductFacts& facts) {
  WORD suite = version.wSuiteMask;
  bool workstation = version.wProductType == kWorkstation;
  const char* product = "Windows Server 2003, ";
  if (facts.serverR2) {
    product = "Windows Server 2003 R2, ";
  } else if (has(suite, kSuiteStorageServer)) {
    product = "Windows Storage Server 2003";
  } else if (has(suite, kSuiteHomeServer)) {
    product = "Windows Home Server";
  } else if (workstation && facts.processorArchitecture == kArchitectureX64) {
    product = "Windows XP Professional x64 Edition";
  }
  return String(product) + (workstation ? "" : server2003Edition(version, facts));
}

String version5Product(const OSVERSIONINFOEXW& version, const OSProductFacts& facts) {
  WORD suite = version.wSuiteMask;
  switch (version.dwMinorVersion) {
    case 2:
      return version52Product(version, facts);
    case 1:
      return String("Windows XP ") + (has(suite, kSuitePersonal) ? "Home Edition" : "Professional");
    case 0:
      // The workstation test comes before the suite bits, so these only tell the server products
      // apart.
      if (version.wProductType == kWorkstation) return String("Windows 2000 Professional");
      if (has(suite, kSuiteDatacenter)) return String("Windows 2000 Datacenter Server");
      if (has(suite, kSuiteEnterprise)) return String("Windows 2000 Advanced Server");
      return String("Windows 2000 Server");
    default:
      return String("");
  }
}

const char* version4Product(DWORD minor) {
  switch (minor) {
    case 90:
      return "Windows ME";
    case 10:
      return "Windows 98";
    case 0:
      return "Windows 95";
    default:
      return "";
  }
}

// Picks the naming rules by major version. An unknown major gives an empty name instead of an
// error, so buildOSProductText can still report the build number.
String productOf(const OSVERSIONINFOEXW& version, const OSProductFacts& facts) {
  switch (version.dwMajorVersion) {
    case 6:
    case 10:
      return version6Or10Product(version, facts);
    case 5:
      return version5Product(version, facts);
    case 4:
      return String(version4Product(version.dwMinorVersion));
    default:
      return String("");
  }
}

const char* bitnessOf(const OSVERSIONINFOEXW& version, const OSProductFacts& facts) {
  // Version 5 and earlier get no bitness; for 5.2 on x64 it is already part of the product or
  // edition name. Architectures other than x86 and x64 get none either.
  if (version.dwMajorVersion <= 5) return "";
  if (facts.processorArchitecture == kArchitectureX64) return ", 64-bit";
  if (facts.processorArchitecture == kArchitectureX86) return ", 32-bit";
  return "";
}

// The size has to be set before the call, since both version functions read it to learn which form
// of the record they may fill.
OSVERSIONINFOEXW zeroedRecord(DWORD size) {
  OSVERSIONINFOEXW record = {};
  record.dwOSVersionInfoSize = size;
  return record;
}

// Gives GetVersionExW the signature of GetVersionExFunction. The cast works because the extended
// record starts with the same fields as the basic one, and the size field tells the system which
// of them it got.
BOOL WINAPI getVersionExW(OSVERSIONINFOEXW* record) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(record));
#pragma GCC diagnostic pop
}

// Network adapters.

const ULONG kInitialAdapterBufferSize = 15000;
const int kAdapterAttempts = 4;

// The adapter buffer comes from malloc and is held as void*, which the default deleter of
// unique_ptr cannot release, so it needs free through this deleter.
struct FreeWithRuntime {
  void operator()(void* block) const { std::free(block); }
};

bool isListedAdapterType(IFTYPE type) {
  return type == IF_TYPE_ETHERNET_CSMACD || type == IF_TYPE_IEEE80211;
}

// Touch input.

const int kDigitizerReady = 0x80;
const int kDigitizerMultiInput = 0x40;
const int kDigitizerIntegratedTouch = 0x01;

// Keeping awake.

const int kKeepSystemAwake = 8;
const int kKeepDisplayOn = 4;
const int kLasting = 2;

// DPI awareness.

const char kShellCoreLibrary[] = "Shcore.dll";
const char kUserLibrary[] = "User32.dll";
const int kAwarenessUnknown = 1;
// Lies outside the 0 and 1 that decideProcessDpiAware returns, so a stored "unaware" is not
// mistaken for "not asked yet".
const int kUndecided = -1;

// Decided once for the process; two threads deciding at once decide the same value.
std::atomic<int> g_processDpiAware(kUndecided);

ProcessDpiAwarenessQuery processDpiAwarenessQuery() {
  return bindSystemFunction<ProcessDpiAwarenessQuery>(kShellCoreLibrary, "GetProcessDpiAwareness");
}

}  // namespace

OSVERSIONINFOEXW readOSVersionRecord(RtlGetVersionFunction rtlGetVersion,
                                     GetVersionExFunction getVersionEx) {
  // RtlGetVersion goes first because GetVersionExW may report an older version, depending on the
  // application's manifest. Each attempt starts from a fresh zeroed record, so nothing a failed
  // call wrote can reach the result. RtlGetVersion signals success with 0, GetVersionExW with a
  // non-zero value.
  for (DWORD size : {kExtendedRecordSize, kBasicRecordSize}) {
    OSVERSIONINFOEXW record = zeroedRecord(size);
    if (rtlGetVersion && rtlGetVersion(&record) == 0) return record;
  }
  for (DWORD size : {kExtendedRecordSize, kBasicRecordSize}) {
    OSVERSIONINFOEXW record = zeroedRecord(size);
    if (getVersionEx && getVersionEx(&record)) return record;
  }
  throw CException(String(kOSVersionUnavailable), String(null));
}

OSVERSIONINFOEXW readOSVersionRecord() {
  return readOSVersionRecord(
      bindSystemFunction<RtlGetVersionFunction>("ntdll.dll", "RtlGetVersion"), &getVersionExW);
}

OSProductFacts queryOSProductFacts(const OSVERSIONINFOEXW& version) {
  // The native form is needed here: a 32-bit process on an x64 system would otherwise see x86 and
  // the text would say 32-bit.
  SYSTEM_INFO system = {};
  getNativeSystemInfo(&system);
  OSProductFacts facts = {system.wProcessorArchitecture, 0, false};
  if (version.dwMajorVersion == 6 || version.dwMajorVersion == 10) {
    typedef BOOL(WINAPI * ProductInfoFunction)(DWORD, DWORD, DWORD, DWORD, DWORD*);
    auto productInfo = bindSystemFunction<ProductInfoFunction>("kernel32.dll", "GetProductInfo");
    // The result of the call is not looked at. The product type starts at 0, and a 0 left there
    // simply names no edition.
    if (productInfo)
      productInfo(version.dwMajorVersion, version.dwMinorVersion, 0, 0, &facts.productInfoType);
  }
  if (version.dwMajorVersion == 5 && version.dwMinorVersion == 2) {
    facts.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
  }
  return facts;
}

// Joins the parts in a fixed order. A 6.1 workstation with product type 48, "Service Pack 1",
// build 7601 and x64 gives "Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit".
String buildOSProductText(const OSVERSIONINFOEXW& version, const OSProductFacts& facts) {
  if (version.dwPlatformId != kNTPlatform && version.dwMajorVersion <= 4) {
    throw CException(String(kUnsupportedOS), String(null));
  }
  String text = String("Microsoft ") + productOf(version, facts);
  String servicePack = String::fromWChar(version.szCSDVersion);
  // The separating space is added only together with a service pack, as the system leaves that
  // text empty when none is installed.
  if (servicePack.getLength() > 0) text = text + " " + servicePack;
  text = text + " (build " + CInt::toString(static_cast<int>(version.dwBuildNumber)) + ")";
  return text + bitnessOf(version, facts);
}

// The record is read once and serves both the text and the numbers, so the two cannot disagree. A
// CException from reading the record or building the text passes through to the caller.
COSVersionInfo queryOSVersion() {
  OSVERSIONINFOEXW version = readOSVersionRecord();
  String text = buildOSProductText(version, queryOSProductFacts(version));
  return COSVersionInfo(text, static_cast<int32_t>(version.dwMajorVersion),
                        static_cast<int32_t>(version.dwMinorVersion), 0,
                        static_cast<int32_t>(version.dwBuildNumber));
}

MemoryStatus queryMemoryStatus() {
  MEMORYSTATUSEX status = {};
  // GlobalMemoryStatusEx fails unless the length is set beforehand.
  status.dwLength = sizeof(status);
  // A failed call leaves the zeroed record.
  GlobalMemoryStatusEx(&status);
  // The values are assigned by position, virtual before physical and total before available, so
  // this order has to follow the fields of MemoryStatus. The virtual figures describe the address
  // space of this process, not the whole machine.
  return MemoryStatus{status.ullTotalVirtual, status.ullAvailVirtual, status.ullTotalPhys,
                      status.ullAvailPhys};
}

int queryProcessorCount() {
  SYSTEM_INFO system = {};
  GetSystemInfo(&system);
  return static_cast<int>(system.dwNumberOfProcessors);
}

P<IProcessorInformation> createProcessorInformation() { return make<CProcessorInformation>(); }

// Asks for device 0, 1, 2 and so on until the enumerator answers false. Devices that are not part
// of the desktop are skipped but still use up a number, so a gap does not end the loop.
P<IArray> collectDisplays(DisplayDeviceEnumerator enumerate) {
  P<CArray> displays = make<CArray>(10);
  DISPLAY_DEVICEW record = {};
  // EnumDisplayDevicesW requires the record's size before the first call. The same record is then
  // refilled on each pass.
  record.cb = sizeof(record);
  for (DWORD number = 0; enumerate(nullptr, number, &record, EDD_GET_DEVICE_INTERFACE_NAME);
       ++number) {
    if (record.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
      displays->add(make<CDisplayInformation>(record).get());
    }
  }
  return displays;
}

P<IArray> collectDisplays() { return collectDisplays(&EnumDisplayDevicesW); }

P<IEnum> collectNetworkAdapters(AdapterAddressesQuery query) {
  P<CArray> adapters = make<CArray>(10);
  ULONG size = kInitialAdapterBufferSize;
  for (int attempt = 0; attempt < kAdapterAttempts; ++attempt) {
    // Each attempt owns its own buffer. It is freed on leaving the pass, also by continue, break
    // or an exception, before a larger one is allocated.
    std::unique_ptr<void, FreeWithRuntime> buffer(std::malloc(size));
    if (!buffer) throw COutOfmemoryException(String(kAdapterBufferUnavailable));
    auto* list = static_cast<IP_ADAPTER_ADDRESSES*>(buffer.get());
    ULONG result = query(AF_UNSPEC, GAA_FLAG_INCLUDE_PREFIX, nullptr, list, &size);
    // On overflow the query has written the size it needs into size, and the next pass allocates
    // that much. One retry may not be enough, because adapters can appear between two calls. If
    // the last attempt overflows too, the result stays empty.
    if (result == ERROR_BUFFER_OVERFLOW) continue;
    if (result == ERROR_SUCCESS) {
      // The list and its Next links lie inside the buffer, so they may be walked only within this
      // pass, before the buffer is freed.
      for (IP_ADAPTER_ADDRESSES* adapter = list; adapter; adapter = adapter->Next) {
        if (isListedAdapterType(adapter->IfType)) {
          adapters->add(make<CNetworkAdapterInformation>(adapter).get());
        }
      }
    }
    break;
  }
  return adapters->getEnum();
}

P<IEnum> collectNetworkAdapters() { return collectNetworkAdapters(&GetAdaptersAddresses); }

// The ready bit alone is not enough: 0x80 gives false, 0x81 (ready and integrated touch) gives
// true, and 0x41 gives false because the digitizer is not ready.
bool touchInputFrom(bool xpFamily, int digitizerMetric) {
  if (xpFamily) return false;
  return (digitizerMetric & kDigitizerReady) != 0 &&
         (digitizerMetric & (kDigitizerMultiInput | kDigitizerIntegratedTouch)) != 0;
}

bool detectTouchInput() {
  // Asking for family 5.1 also covers 5.2. The digitizer metric is not queried there; 0 is passed
  // in its place.
  bool xpFamily = isNTVersionInFamily(5, 1);
  return touchInputFrom(xpFamily, xpFamily ? 0 : GetSystemMetrics(SM_DIGITIZER));
}

// Translates bit by bit: 10 (8 + 2) becomes ES_SYSTEM_REQUIRED | ES_CONTINUOUS. Without the
// lasting flag the request only restarts the idle timers once; the lasting flag alone withdraws an
// earlier lasting request.
EXECUTION_STATE executionStateOf(int flags) {
  EXECUTION_STATE state = 0;
  if (flags & kKeepSystemAwake) state |= ES_SYSTEM_REQUIRED;
  if (flags & kKeepDisplayOn) state |= ES_DISPLAY_REQUIRED;
  if (flags & kLasting) state |= ES_CONTINUOUS;
  return state;
}

// The state belongs to the calling thread, so a lasting request has to be withdrawn from the same
// thread that made it.
bool requestExecutionState(int flags) {
  return SetThreadExecutionState(executionStateOf(flags)) != 0;
}

int decideProcessDpiAware(ProcessDpiAwarenessQuery awarenessQuery,
                          ProcessDpiAwareQuery awareQuery) {
  if (awarenessQuery) {
    int awareness = 0;
    // A null process stands for the current one. Only S_OK settles the question here, with 1 and 2
    // both counting as aware; any other result falls through to the older query.
    if (awarenessQuery(nullptr, &awareness) == S_OK) return awareness != 0 ? 1 : 0;
  }
  if (awareQuery) return awareQuery() == 1 ? 1 : 0;
  return 0;
}

bool queryProcessDpiAware(ProcessDpiAwarenessQuery awarenessQuery,
                          ProcessDpiAwareQuery awareQuery) {
  int decided = g_processDpiAware.load();
  if (decided == kUndecided) {
    decided = decideProcessDpiAware(awarenessQuery, awareQuery);
    g_processDpiAware.store(decided);
  }
  return decided > 0;
}

bool queryProcessDpiAware() {
  // Looked at before the overload is called, so that once the value is decided no library is
  // loaded or searched again. The value is shared with that overload, so a decision made there
  // with other queries holds here too.
  int decided = g_processDpiAware.load();
  if (decided != kUndecided) return decided > 0;
  return queryProcessDpiAware(processDpiAwarenessQuery(), bindSystemFunction<ProcessDpiAwareQuery>(
                                                              kUserLibrary, "IsProcessDPIAware"));
}

// Asks anew on every call and keeps nothing, so it sees later changes of the awareness, unlike
// queryProcessDpiAware. It also returns the exact level instead of reducing it to yes or no.
int queryProcessDpiAwareness(ProcessDpiAwarenessQuery query) {
  if (!query) return kAwarenessUnknown;
  int awareness = 0;
  HRESULT result = query(nullptr, &awareness);
  if (result == E_INVALIDARG) throwWin32Error(GetLastError(), String(""));
  return SUCCEEDED(result) ? awareness : 0;
}

int queryProcessDpiAwareness() { return queryProcessDpiAwareness(processDpiAwarenessQuery()); }

}  // namespace win32
}  // namespace vemo
