/*
 * Turns facts about the Windows system into a readable product text, in two separate halves.
 * queryOSProductFacts asks the system and fills the facts; buildOSProductText works from the facts
 * alone, so it can describe a system other than the running one. The text half picks a helper by
 * major version, and that helper picks the name by minor version, product type and suite bits. A
 * version the helpers do not know gives an empty product name, not an error.
 */
#include "vemo/win32/OSProductText.h"

#include <string>

#include "vemo/CException.h"
#include "vemo/WideText.h"
#include "vemo/win32/SystemFunctions.h"

namespace vemo {
namespace win32 {

namespace {

const char kUnsupportedText[] = "Unsupported OS";
const char kNoVersionText[] = "Failed to get the version of of the operating system";

const WORD kArchitectureX86 = 0;
const WORD kArchitectureItanium = 6;
const WORD kArchitectureX64 = 9;
const BYTE kWorkstation = 1;
const WORD kSuiteEnterprise = 0x2;
const WORD kSuiteDatacenter = 0x80;
const WORD kSuitePersonal = 0x200;
const WORD kSuiteBlade = 0x400;
const WORD kSuiteStorageServer = 0x2000;
const WORD kSuiteComputeServer = 0x4000;
const WORD kSuiteHomeServer = 0x8000;

// Pairs a product type with its text. The texts are string literals, so a pointer handed out by
// editionText stays valid for the whole run.
struct Edition {
  DWORD productInfo;
  const wchar_t* text;
};

// The editions GetProductInfo names; any other product type adds nothing.
const Edition kEditions[] = {
    {1, L"Ultimate Edition"},
    {2, L"Home Basic Edition"},
    {3, L"Home Premium Edition"},
    {4, L"Enterprise Edition"},
    {6, L"Business Edition"},
    {7, L"Standard Edition"},
    {8, L"Datacenter Edition"},
    {9, L"Small Business Server"},
    {10, L"Enterprise Edition"},
    {11, L"Starter Edition"},
    {12, L"Datacenter Edition (core installation)"},
    {13, L"Standard Edition (core installation)"},
    {14, L"Enterprise Edition (core installation)"},
    {15, L"Enterprise Edition for Itanium-based Systems"},
    {17, L"Web Server Edition"},
    {18, L"Cluster Server Edition"},
    {25, L"Small Business Server Premium Edition"},
    {47, L"Starter N Edition"},
    {48, L"Professional"},
    {49, L"Professional N Edition"},
    {66, L"Starter E Edition"},
    {67, L"Home Basic E Edition"},
    {68, L"Premium E Edition"},
    {69, L"Professional E Edition"},
    {70, L"Enterprise E Edition"},
    {71, L"Ultimate E Edition"},
};

bool has(WORD mask, WORD suite) { return (mask & suite) != 0; }

// Searches the table in order. Zero, which stands in the facts when the product type was not asked
// or not available, has no entry and so gives the empty text.
const wchar_t* editionText(DWORD productInfo) {
  for (const Edition& edition : kEditions) {
    if (edition.productInfo == productInfo) return edition.text;
  }
  return L"";
}

std::wstring productOfVersion6Or10(const OSProductFacts& facts) {
  const bool workstation = facts.productType == kWorkstation;
  std::wstring text;
  // Major 10 must be tested before the minor versions: 10.0 would otherwise match minor 0 and be
  // called Vista. Version 6.4 gets the Windows 10 names too.
  if (facts.major == 10 || facts.minor == 4) {
    text = workstation ? L"Windows 10 " : L"Windows 10 Server ";
  } else if (facts.minor == 0) {
    text = workstation ? L"Windows Vista " : L"Windows Server 2008 ";
  } else if (facts.minor == 1) {
    text = workstation ? L"Windows 7 " : L"Windows Server 2008 R2 ";
  } else if (facts.minor == 2) {
    text = workstation ? L"Windows 8 " : L"Windows Server 2012 ";
  } else if (facts.minor == 3) {
    text = workstation ? L"Windows 8.1 " : L"Windows Server 2012 R2 ";
  }
  // The names above end in a space so that the edition can follow directly, as in "Windows 7 " and
  // "Professional".
  return text + editionText(facts.productInfo);
}

// Several suite bits can be set at once, so the order of the tests decides. A mask of 0x82 holds
// both the datacenter bit 0x80 and the enterprise bit 0x2, and is named Datacenter.
std::wstring serverEditionOf2003(const OSProductFacts& facts) {
  const WORD suite = facts.suiteMask;
  if (facts.architecture == kArchitectureItanium) {
    if (has(suite, kSuiteDatacenter)) return L"Datacenter Edition for Itanium-based Systems";
    if (has(suite, kSuiteEnterprise)) return L"Enterprise Edition for Itanium-based Systems";
    return L"";
  }
  if (facts.architecture == kArchitectureX64) {
    if (has(suite, kSuiteDatacenter)) return L"Datacenter x64 Edition";
    if (has(suite, kSuiteEnterprise)) return L"Enterprise x64 Edition";
    return L"Standard x64 Edition";
  }
  // Reached for x86 and for every architecture other than Itanium and x64; the compute cluster and
  // blade suites are looked at only here.
  if (has(suite, kSuiteComputeServer)) return L"Compute Cluster Edition";
  if (has(suite, kSuiteDatacenter)) return L"Datacenter Edition";
  if (has(suite, kSuiteEnterprise)) return L"Enterprise Edition";
  if (has(suite, kSuiteBlade)) return L"Web Edition";
  return L"Standard Edition";
}

std::wstring productOfVersion5(const OSProductFacts& facts) {
  const bool workstation = facts.productType == kWorkstation;
  const WORD suite = facts.suiteMask;
  // Version 5.2 is shared by several products. The R2 metric is tested first, then the suite bits,
  // and the workstation test comes last before the plain Server 2003 name.
  if (facts.minor == 2) {
    std::wstring text;
    if (facts.serverR2 != 0) {
      text = L"Windows Server 2003 R2, ";
    } else if (has(suite, kSuiteStorageServer)) {
      text = L"Windows Storage Server 2003";
    } else if (has(suite, kSuiteHomeServer)) {
      text = L"Windows Home Server";
    } else if (workstation && facts.architecture == kArchitectureX64) {
      text = L"Windows XP Professional x64 Edition";
    } else {
      text = L"Windows Server 2003, ";
    }
    // Anything that is not a workstation counts as a server here, domain controllers included.
    if (!workstation) text += serverEditionOf2003(facts);
    return text;
  }
  if (facts.minor == 1) {
    // The first literal is made a wstring because two wide-character pointers cannot be added.
    return std::wstring(L"Windows XP ") +
           (has(suite, kSuitePersonal) ? L"Home Edition" : L"Professional");
  }
  if (facts.minor == 0) {
    std::wstring text = L"Windows 2000 ";
    if (workstation) return text + L"Professional";
    if (has(suite, kSuiteDatacenter)) return text + L"Datacenter Server";
    if (has(suite, kSuiteEnterprise)) return text + L"Advanced Server";
    return text + L"Server";
  }
  return L"";
}

std::wstring productOfVersion4(const OSProductFacts& facts) {
  if (facts.minor == 90) return L"Windows ME";
  if (facts.minor == 10) return L"Windows 98";
  if (facts.minor == 0) return L"Windows 95";
  return L"";
}

std::wstring productOf(const OSProductFacts& facts) {
  if (facts.major == 6 || facts.major == 10) return productOfVersion6Or10(facts);
  if (facts.major == 5) return productOfVersion5(facts);
  if (facts.major == 4) return productOfVersion4(facts);
  return L"";
}

// These types must match the system functions exactly, calling convention included: the addresses
// are found by name and cast, so the compiler cannot notice a difference.
typedef LONG(WINAPI* RtlGetVersionFunction)(OSVERSIONINFOEXW* record);
typedef BOOL(WINAPI* GetProductInfoFunction)(DWORD major, DWORD minor, DWORD spMajor, DWORD spMinor,
                                             DWORD* type);
typedef void(WINAPI* GetNativeSystemInfoFunction)(SYSTEM_INFO* info);

// Sizes of the extended record and of the plain one, tried in this order.
const DWORD kRecordSizes[] = {sizeof(OSVERSIONINFOEXW), sizeof(OSVERSIONINFOW)};

// Asks RtlGetVersion first because GetVersionExW, from Windows 8.1 on, can report an older version
// to a program whose manifest does not name the newer system. Each source is tried with the
// extended record and then with the plain one.
bool readVersionRecord(OSVERSIONINFOEXW& record) {
  // GetModuleHandleA adds no reference to the module, so there is nothing to release.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  RtlGetVersionFunction rtlGetVersion =
      ntdll ? reinterpret_cast<RtlGetVersionFunction>(
                  reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  if (rtlGetVersion) {
    for (DWORD size : kRecordSizes) {
      // Cleared before each attempt: when only the plain record is filled, the suite mask and
      // product type are then zero and not leftovers.
      record = OSVERSIONINFOEXW();
      record.dwOSVersionInfoSize = size;
      // Zero is success for this function, while GetVersionExW below reports success with a
      // nonzero value.
      if (rtlGetVersion(&record) == 0) return true;
    }
  }
  for (DWORD size : kRecordSizes) {
    record = OSVERSIONINFOEXW();
    record.dwOSVersionInfoSize = size;
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&record))) return true;
  }
  return false;
}

// GetSystemInfo tells a 32-bit process on 64-bit Windows about the emulated processor, so it
// serves only where GetNativeSystemInfo does not exist.
WORD nativeArchitecture() {
  SYSTEM_INFO info = {};
  GetNativeSystemInfoFunction getNativeSystemInfo =
      bindSystemFunction<GetNativeSystemInfoFunction>("kernel32.dll", "GetNativeSystemInfo");
  if (getNativeSystemInfo) {
    getNativeSystemInfo(&info);
  } else {
    GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

// Gives 0 when the system has no GetProductInfo, which editionText turns into no edition.
DWORD productInfoOf(DWORD major, DWORD minor) {
  GetProductInfoFunction getProductInfo =
      bindSystemFunction<GetProductInfoFunction>("kernel32.dll", "GetProductInfo");
  DWORD type = 0;
  if (getProductInfo) getProductInfo(major, minor, 0, 0, &type);
  return type;
}

}  // namespace

// For example, version 6.1, a workstation, product type 48, "Service Pack 1", build 7601 and x64
// give "Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit".
String buildOSProductText(const OSProductFacts& facts) {
  if (facts.platformId != VER_PLATFORM_WIN32_NT && facts.major <= 4) {
    throw CException(String(kUnsupportedText), String(null));
  }
  std::wstring text = L"Microsoft " + productOf(facts);
  const std::wstring servicePack = toWideText(facts.servicePack);
  if (!servicePack.empty()) text += L" " + servicePack;
  text += L" (build " + std::to_wstring(facts.build) + L")";
  // An architecture other than x64 and x86 adds no bitness.
  if (facts.major > 5) {
    if (facts.architecture == kArchitectureX64) text += L", 64-bit";
    if (facts.architecture == kArchitectureX86) text += L", 32-bit";
  }
  return fromWideText(text);
}

OSProductFacts queryOSProductFacts() {
  OSVERSIONINFOEXW record;
  if (!readVersionRecord(record)) throw CException(String(kNoVersionText), String(null));
  OSProductFacts facts;
  facts.platformId = record.dwPlatformId;
  facts.major = record.dwMajorVersion;
  facts.minor = record.dwMinorVersion;
  facts.build = record.dwBuildNumber;
  facts.servicePack = String::fromWChar(record.szCSDVersion);
  facts.suiteMask = record.wSuiteMask;
  facts.productType = record.wProductType;
  facts.architecture = nativeArchitecture();
  const bool hasEditions = facts.major == 6 || facts.major == 10;
  facts.productInfo = hasEditions ? productInfoOf(facts.major, facts.minor) : 0;
  // The comparison binds tighter than the conditional, so the metric is read for 5.2 alone and is
  // 0 for every other version.
  facts.serverR2 = facts.major == 5 && facts.minor == 2 ? GetSystemMetrics(SM_SERVERR2) : 0;
  return facts;
}

}  // namespace win32
}  // namespace vemo
