/*
 * Checks how a Windows version record becomes a product text, and how that record is obtained. The
 * table tests pass made-up records and facts straight to the text builder, so systems other than
 * the running one can be covered. The reading tests hand two fake version functions to the reader
 * and look at the order and the record sizes in which it asks them. The last test puts the real
 * parts together on the running system and compares them with the finished version object. The
 * fakes share one global pointer, which their fixture sets before each test and clears after it.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "SysinfoTestSupport.h"
#include "vemo/CException.h"
#include "vemo/win32/SystemInformation.h"

using namespace vemo;
using namespace vemo::win32;
using namespace sysinfotest;

namespace {

const BYTE kWorkstation = VER_NT_WORKSTATION;
const BYTE kServer = VER_NT_SERVER;
const WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
const WORD kX64 = PROCESSOR_ARCHITECTURE_AMD64;
const WORD kItanium = PROCESSOR_ARCHITECTURE_IA64;
const WORD kArm = PROCESSOR_ARCHITECTURE_ARM;

// Starts from an all-zero record, so fields that are not set here, such as the service pack
// numbers, are zero in all cases.
OSVERSIONINFOEXW record(DWORD platform, DWORD major, DWORD minor, DWORD build,
                        const wchar_t* servicePack, WORD suite, BYTE productType) {
  OSVERSIONINFOEXW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwPlatformId = platform;
  version.dwMajorVersion = major;
  version.dwMinorVersion = minor;
  version.dwBuildNumber = build;
  // The buffer holds 128 characters. Copying at most 127 into a zeroed record leaves the last one
  // as the terminator even when the text is too long.
  wcsncpy(version.szCSDVersion, servicePack, 127);
  version.wSuiteMask = suite;
  version.wProductType = productType;
  return version;
}

// Covers the NT platform, which nearly all rows use. Tests of the platform check call record
// directly.
OSVERSIONINFOEXW nt(DWORD major, DWORD minor, DWORD build, const wchar_t* servicePack, WORD suite,
                    BYTE productType) {
  return record(VER_PLATFORM_WIN32_NT, major, minor, build, servicePack, suite, productType);
}

std::string productText(const OSVERSIONINFOEXW& version, WORD architecture, DWORD productInfo,
                        bool serverR2 = false) {
  // The braces fill the facts by position, so the order architecture, product type, R2 flag has to
  // match the order of the members in OSProductFacts.
  return text(buildOSProductText(version, OSProductFacts{architecture, productInfo, serverR2}));
}

// Turns the outcome into a text either way, so refused and accepted records can be checked with
// the same kind of comparison. The processor and product type are fixed, as the callers look at
// the error and not at the product text.
std::string errorOf(const OSVERSIONINFOEXW& version) {
  try {
    productText(version, kX86, 0);
  } catch (const CException& e) {
    return text(e.getDescription());
  }
  return "<no error>";
}

}  // namespace

// The text is put together from left to right: "Microsoft ", the product with a trailing blank,
// the edition, a blank and the service pack if there is one, the build in parentheses, then the
// bitness. For 10.0 with product type 48 on x64 this gives "Windows 10 " + "Professional" + "
// (build 19045)" + ", 64-bit". An unknown minor of 6 loses the product name but keeps the edition.
// Bitness is named for x86 and x64 and left out for the ARM and Itanium rows.
TEST(OSProductText, VersionsSixAndTenNameProductEditionBuildAndBitness) {
  struct Case {
    const char* what;
    OSVERSIONINFOEXW version;
    WORD architecture;
    DWORD productInfo;
    const char* expected;
  };
  const Case cases[] = {
      {"Windows 10 professional", nt(10, 0, 19045, L"", 0, kWorkstation), kX64, 48,
       "Microsoft Windows 10 Professional (build 19045), 64-bit"},
      {"service pack after one blank", nt(10, 0, 19045, L"Service Pack 1", 0, kWorkstation), kX86,
       48, "Microsoft Windows 10 Professional Service Pack 1 (build 19045), 32-bit"},
      // Product type 28 names no edition: the product's own trailing blank stays.
      {"Windows 7 SP1, product 28", nt(6, 1, 7601, L"Service Pack 1", 0x100, kWorkstation), kX86,
       28, "Microsoft Windows 7  Service Pack 1 (build 7601), 32-bit"},
      {"Windows 7 ultimate", nt(6, 1, 7600, L"", 0, kWorkstation), kX64, 1,
       "Microsoft Windows 7 Ultimate Edition (build 7600), 64-bit"},
      {"Vista home premium", nt(6, 0, 6002, L"Service Pack 2", 0, kWorkstation), kX86, 3,
       "Microsoft Windows Vista Home Premium Edition Service Pack 2 (build 6002), 32-bit"},
      {"Server 2008", nt(6, 0, 6001, L"", 0, kServer), kX64, 7,
       "Microsoft Windows Server 2008 Standard Edition (build 6001), 64-bit"},
      {"Server 2008 R2 datacenter core", nt(6, 1, 7600, L"", 0, kServer), kX64, 12,
       "Microsoft Windows Server 2008 R2 Datacenter Edition (core installation) (build 7600), "
       "64-bit"},
      {"Windows 8 enterprise", nt(6, 2, 9200, L"", 0, kWorkstation), kX86, 4,
       "Microsoft Windows 8 Enterprise Edition (build 9200), 32-bit"},
      {"Server 2012 R2 (domain controller)", nt(6, 3, 9600, L"", 0, VER_NT_DOMAIN_CONTROLLER), kX64,
       8, "Microsoft Windows Server 2012 R2 Datacenter Edition (build 9600), 64-bit"},
      {"Windows 8.1 enterprise E", nt(6, 3, 9600, L"", 0, kWorkstation), kX64, 70,
       "Microsoft Windows 8.1 Enterprise E Edition (build 9600), 64-bit"},
      {"6.4 is Windows 10", nt(6, 4, 9841, L"", 0, kWorkstation), kX64, 10,
       "Microsoft Windows 10 Enterprise Edition (build 9841), 64-bit"},
      {"Windows 10 server, any minor", nt(10, 3, 20348, L"", 0, kServer), kX64, 0,
       "Microsoft Windows 10 Server  (build 20348), 64-bit"},
      {"unknown minor of 6", nt(6, 5, 9999, L"", 0, kWorkstation), kX86, 4,
       "Microsoft Enterprise Edition (build 9999), 32-bit"},
      {"no bitness on other processors", nt(6, 2, 9200, L"", 0, kWorkstation), kArm, 0,
       "Microsoft Windows 8  (build 9200)"},
      {"no bitness on Itanium", nt(6, 1, 7600, L"", 0, kServer), kItanium, 15,
       "Microsoft Windows Server 2008 R2 Enterprise Edition for Itanium-based Systems (build "
       "7600)"},
  };
  // The R2 flag stays at its default of false here. The R2 in the names for 6.1 and 6.3 servers
  // comes from the version number.
  for (const Case& c : cases) {
    EXPECT_EQ(productText(c.version, c.architecture, c.productInfo), c.expected) << c.what;
  }
}

// The system is fixed at 6.1 on x86, so the edition is the one part that changes. Numbers without
// an edition give an empty text, and two blanks then stand before "(build": one from "Windows 7 "
// and one from " (build 7600)".
TEST(OSProductText, EditionsOfTheProductTypeTable) {
  struct Case {
    DWORD productInfo;
    const char* edition;
  };
  const Case cases[] = {
      {2, "Home Basic Edition"},
      {6, "Business Edition"},
      {9, "Small Business Server"},
      {11, "Starter Edition"},
      {13, "Standard Edition (core installation)"},
      {14, "Enterprise Edition (core installation)"},
      {17, "Web Server Edition"},
      {18, "Cluster Server Edition"},
      {25, "Small Business Server Premium Edition"},
      {47, "Starter N Edition"},
      {49, "Professional N Edition"},
      {66, "Starter E Edition"},
      {67, "Home Basic E Edition"},
      {68, "Premium E Edition"},
      {69, "Professional E Edition"},
      {71, "Ultimate E Edition"},
      {0, ""},
      {5, ""},
      {16, ""},
      {72, ""},
      {0xABCDABCD, ""},
  };
  for (const Case& c : cases) {
    // The product type is printed on failure because the rows have no name of their own.
    EXPECT_EQ(productText(nt(6, 1, 7600, L"", 0, kWorkstation), kX86, c.productInfo),
              std::string("Microsoft Windows 7 ") + c.edition + " (build 7600), 32-bit")
        << c.productInfo;
  }
}

// In version 5 the edition comes from the suite bits, and their order of precedence counts when
// several are set. On x86 Server 2003 it is compute cluster, datacenter, enterprise, web, then
// standard. On x64 it is datacenter, enterprise, then standard, so the web bit changes nothing
// there. Itanium knows datacenter and enterprise and otherwise names no edition. A 2000
// workstation is Professional even with the datacenter bit set. None of these texts ends with a
// bitness, not even on x64.
TEST(OSProductText, VersionFiveNamesTheProductFromSuiteAndProcessor) {
  struct Case {
    const char* what;
    OSVERSIONINFOEXW version;
    WORD architecture;
    bool serverR2;
    const char* expected;
  };
  const Case cases[] = {
      {"XP home", nt(5, 1, 2600, L"Service Pack 3", VER_SUITE_PERSONAL, kWorkstation), kX86, false,
       "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
      {"XP professional", nt(5, 1, 2600, L"", 0, kWorkstation), kX86, false,
       "Microsoft Windows XP Professional (build 2600)"},
      {"2000 professional", nt(5, 0, 2195, L"Service Pack 4", VER_SUITE_DATACENTER, kWorkstation),
       kX86, false, "Microsoft Windows 2000 Professional Service Pack 4 (build 2195)"},
      {"2000 datacenter", nt(5, 0, 2195, L"", VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE, kServer),
       kX86, false, "Microsoft Windows 2000 Datacenter Server (build 2195)"},
      {"2000 advanced", nt(5, 0, 2195, L"", VER_SUITE_ENTERPRISE, kServer), kX86, false,
       "Microsoft Windows 2000 Advanced Server (build 2195)"},
      {"2000 server", nt(5, 0, 2195, L"", 0, kServer), kX86, false,
       "Microsoft Windows 2000 Server (build 2195)"},
      {"2003 R2 enterprise", nt(5, 2, 3790, L"Service Pack 2", VER_SUITE_ENTERPRISE, kServer), kX86,
       true, "Microsoft Windows Server 2003 R2, Enterprise Edition Service Pack 2 (build 3790)"},
      {"R2 before storage server", nt(5, 2, 3790, L"", VER_SUITE_STORAGE_SERVER, kServer), kX86,
       true, "Microsoft Windows Server 2003 R2, Standard Edition (build 3790)"},
      {"storage server", nt(5, 2, 3790, L"", VER_SUITE_STORAGE_SERVER, kServer), kX86, false,
       "Microsoft Windows Storage Server 2003Standard Edition (build 3790)"},
      {"home server", nt(5, 2, 3790, L"", VER_SUITE_WH_SERVER, kServer), kX86, false,
       "Microsoft Windows Home Server"
       "Standard Edition (build 3790)"},
      {"XP x64", nt(5, 2, 3790, L"Service Pack 2", 0, kWorkstation), kX64, false,
       "Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)"},
      {"2003 workstation on x86 has no edition", nt(5, 2, 3790, L"", 0, kWorkstation), kX86, false,
       "Microsoft Windows Server 2003,  (build 3790)"},
      {"Itanium datacenter",
       nt(5, 2, 3790, L"", VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE, kServer), kItanium, false,
       "Microsoft Windows Server 2003, Datacenter Edition for Itanium-based Systems (build 3790)"},
      {"Itanium enterprise", nt(5, 2, 3790, L"", VER_SUITE_ENTERPRISE, kServer), kItanium, false,
       "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)"},
      {"Itanium otherwise", nt(5, 2, 3790, L"", VER_SUITE_BLADE, kServer), kItanium, false,
       "Microsoft Windows Server 2003,  (build 3790)"},
      {"x64 datacenter", nt(5, 2, 3790, L"", VER_SUITE_DATACENTER, kServer), kX64, false,
       "Microsoft Windows Server 2003, Datacenter x64 Edition (build 3790)"},
      {"x64 enterprise", nt(5, 2, 3790, L"", VER_SUITE_ENTERPRISE, kServer), kX64, false,
       "Microsoft Windows Server 2003, Enterprise x64 Edition (build 3790)"},
      {"x64 standard", nt(5, 2, 3790, L"", VER_SUITE_BLADE, kServer), kX64, false,
       "Microsoft Windows Server 2003, Standard x64 Edition (build 3790)"},
      {"compute cluster first",
       nt(5, 2, 3790, L"", VER_SUITE_COMPUTE_SERVER | VER_SUITE_DATACENTER, kServer), kX86, false,
       "Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)"},
      {"datacenter before enterprise",
       nt(5, 2, 3790, L"", VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE, kServer), kX86, false,
       "Microsoft Windows Server 2003, Datacenter Edition (build 3790)"},
      {"enterprise before web",
       nt(5, 2, 3790, L"", VER_SUITE_ENTERPRISE | VER_SUITE_BLADE, kServer), kX86, false,
       "Microsoft Windows Server 2003, Enterprise Edition (build 3790)"},
      {"web", nt(5, 2, 3790, L"", VER_SUITE_BLADE, kServer), kX86, false,
       "Microsoft Windows Server 2003, Web Edition (build 3790)"},
      {"standard", nt(5, 2, 3790, L"", 0, kServer), kX86, false,
       "Microsoft Windows Server 2003, Standard Edition (build 3790)"},
      {"unknown minor of 5", nt(5, 3, 1, L"", 0, kWorkstation), kX86, false,
       "Microsoft  (build 1)"},
  };
  for (const Case& c : cases) {
    // GetProductInfo's answer has no place in these versions.
    EXPECT_EQ(productText(c.version, c.architecture, 1, c.serverR2), c.expected) << c.what;
  }
}

// Minor numbers are compared as whole numbers: 4.10 is Windows 98, while 4.1 has no product name
// and leaves two blanks before the build. Version 11.0 is unknown as well and ignores product type
// 48, yet it still gets its bitness, which 3.51 on the same processor does not.
TEST(OSProductText, OlderVersionsAndThePlatformTest) {
  EXPECT_EQ(productText(nt(4, 0, 1381, L"Service Pack 6", 0, kWorkstation), kX86, 0),
            "Microsoft Windows 95 Service Pack 6 (build 1381)");
  EXPECT_EQ(productText(nt(4, 90, 3000, L"", 0, kWorkstation), kX86, 0),
            "Microsoft Windows ME (build 3000)");
  EXPECT_EQ(productText(nt(4, 10, 2222, L"", 0, kWorkstation), kX86, 0),
            "Microsoft Windows 98 (build 2222)");
  EXPECT_EQ(productText(nt(4, 1, 2222, L"", 0, kWorkstation), kX86, 0), "Microsoft  (build 2222)");
  EXPECT_EQ(productText(nt(3, 51, 1057, L"", 0, kWorkstation), kX64, 0), "Microsoft  (build 1057)");
  EXPECT_EQ(productText(nt(11, 0, 1, L"", 0, kWorkstation), kX64, 48),
            "Microsoft  (build 1), 64-bit");
  // A build number above the signed range reads as a negative number.
  EXPECT_EQ(productText(nt(6, 1, 0xFFFFFFFF, L"", 0, kWorkstation), kX86, 0),
            "Microsoft Windows 7  (build -1), 32-bit");

  // The platform and the major version decide together. Platform VER_PLATFORM_WIN32_WINDOWS is
  // refused at 4.90 but accepted at 5.0, and 4.90 on the NT platform was accepted above.
  EXPECT_EQ(errorOf(record(VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3000, L"", 0, 0)), "Unsupported OS");
  EXPECT_EQ(errorOf(record(VER_PLATFORM_WIN32s, 3, 10, 1, L"", 0, 0)), "Unsupported OS");
  EXPECT_EQ(errorOf(record(VER_PLATFORM_WIN32_WINDOWS, 5, 0, 1, L"", 0, kWorkstation)),
            "<no error>");
}

namespace {

// Works in both directions: the fakes add the record sizes they were asked with, and the test sets
// the size at which each fake answers. The default of 0 matches neither 284 nor 276, so a source
// that is not set up refuses both tries.
struct VersionSources {
  std::vector<DWORD> rtlSizes;
  std::vector<DWORD> versionExSizes;
  DWORD rtlAcceptedSize = 0;
  DWORD versionExAcceptedSize = 0;
};

// The fakes are passed as plain function pointers and cannot carry state, so they reach the
// running test's data through this. They use it without a null check and therefore work only
// inside the fixture.
VersionSources* g_sources = nullptr;

// The build number marks the source, 1 for the first fake and 2 for the second, so the test can
// tell from the record who answered. The size field is left as the caller set it.
void fill(OSVERSIONINFOEXW* version, DWORD build) {
  version->dwPlatformId = VER_PLATFORM_WIN32_NT;
  version->dwMajorVersion = 6;
  version->dwMinorVersion = 1;
  version->dwBuildNumber = build;
}

LONG WINAPI fakeRtlGetVersion(OSVERSIONINFOEXW* version) {
  // Noted before the size is checked, so that refused tries appear in the list too.
  g_sources->rtlSizes.push_back(version->dwOSVersionInfoSize);
  // As a signed LONG this value is negative, which is how an NTSTATUS reports failure; 0 is
  // success.
  if (version->dwOSVersionInfoSize != g_sources->rtlAcceptedSize) return 0xC000000DL;
  fill(version, 1);
  return 0;
}

BOOL WINAPI fakeGetVersionEx(OSVERSIONINFOEXW* version) {
  g_sources->versionExSizes.push_back(version->dwOSVersionInfoSize);
  // The convention is the reverse of the other fake: FALSE, which is 0, means failure here.
  if (version->dwOSVersionInfoSize != g_sources->versionExAcceptedSize) return FALSE;
  fill(version, 2);
  return TRUE;
}

// The fakes need the pointer in place before the reader runs. Clearing it afterwards keeps it from
// pointing at a fixture that has been destroyed.
class OSVersionRecord : public ::testing::Test {
 protected:
  void SetUp() override { g_sources = &sources; }
  void TearDown() override { g_sources = nullptr; }
  VersionSources sources;
};

}  // namespace

// 284 is the size of OSVERSIONINFOEXW and 276 that of the shorter OSVERSIONINFOW, which lacks the
// last 8 bytes. The first source is tried with both sizes before the second is asked at all. With
// 276 accepted by the first, its list reads 284, 276 and the second one's list stays empty.
TEST_F(OSVersionRecord, SourcesAreAskedWithTheExtendedThenTheBasicSize) {
  sources.rtlAcceptedSize = 276;
  OSVERSIONINFOEXW version = readOSVersionRecord(&fakeRtlGetVersion, &fakeGetVersionEx);
  EXPECT_EQ(version.dwBuildNumber, 1u);
  EXPECT_EQ(sources.rtlSizes, (std::vector<DWORD>{284, 276}));
  EXPECT_TRUE(sources.versionExSizes.empty());

  // Assigning in place empties the lists and resets the accepted sizes, while the global pointer
  // stays valid because the object itself remains the same.
  sources = VersionSources{};
  sources.versionExAcceptedSize = 276;
  version = readOSVersionRecord(&fakeRtlGetVersion, &fakeGetVersionEx);
  EXPECT_EQ(version.dwBuildNumber, 2u);
  EXPECT_EQ(sources.rtlSizes, (std::vector<DWORD>{284, 276}));
  EXPECT_EQ(sources.versionExSizes, (std::vector<DWORD>{284, 276}));

  // Without RtlGetVersion the older call answers at once.
  sources = VersionSources{};
  sources.versionExAcceptedSize = 284;
  version = readOSVersionRecord(nullptr, &fakeGetVersionEx);
  EXPECT_EQ(version.dwBuildNumber, 2u);
  // The extended size was accepted at the first try, so no second try with 276 has changed the
  // field.
  EXPECT_EQ(version.dwOSVersionInfoSize, 284u);
}

TEST_F(OSVersionRecord, NoSourceAnsweringIsAnError) {
  // This text stays in place if nothing is thrown, and the comparison after the try block then
  // fails. No separate failure call is needed.
  std::string description = "<no error>";
  try {
    // Both accepted sizes are still 0, so all four tries are refused and the reader has no record
    // to return.
    readOSVersionRecord(&fakeRtlGetVersion, &fakeGetVersionEx);
  } catch (const CException& e) {
    description = text(e.getDescription());
    EXPECT_TRUE(e.getName().isNull());
  }
  EXPECT_EQ(description, "Failed to get the version of of the operating system");
  EXPECT_EQ(sources.versionExSizes.size(), 2u);
}

// Expected values are derived from the record of the running system, so the test holds on
// different Windows versions and under Wine.
TEST(OSVersion, RunningSystemGivesItsNumbersAndProductText) {
  OSVERSIONINFOEXW version = readOSVersionRecord();
  EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));

  COSVersionInfo info = queryOSVersion();
  EXPECT_EQ(info.getMajor(), static_cast<int32_t>(version.dwMajorVersion));
  EXPECT_EQ(info.getMinor(), static_cast<int32_t>(version.dwMinorVersion));
  // The version object carries the system's build number as its revision, and its build part is 0.
  EXPECT_EQ(info.getBuild(), 0);
  EXPECT_EQ(info.getRevision(), static_cast<int32_t>(version.dwBuildNumber));
  std::string description = text(info.getDescription());
  EXPECT_EQ(description, text(buildOSProductText(version, queryOSProductFacts(version))));
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix.
  EXPECT_EQ(description.rfind("Microsoft ", 0), 0u) << description;
  std::string build = " (build " + std::to_string(version.dwBuildNumber) + ")";
  EXPECT_NE(description.find(build), std::string::npos) << description;

  // Under Wine the system is Windows 7 with service pack 1.
  if (version.dwMajorVersion == 6 && version.dwMinorVersion == 1 &&
      version.wProductType == VER_NT_WORKSTATION) {
    EXPECT_EQ(description.rfind("Microsoft Windows 7 ", 0), 0u) << description;
    std::string servicePack = text(String::fromWChar(version.szCSDVersion));
    // Without a service pack the pattern would demand two blanks before the build, so the check is
    // made only when there is a text.
    if (!servicePack.empty()) {
      EXPECT_NE(description.find(" " + servicePack + build), std::string::npos) << description;
    }
  }
  SYSTEM_INFO native = {};
  // A 32-bit process on 64-bit Windows would see an x86 processor through GetSystemInfo. This call
  // reports the real one, which the bitness in the text is checked against.
  GetNativeSystemInfo(&native);
  if (native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL) {
    // Both endings, ", 32-bit" and ", 64-bit", are 8 characters long. For other processors nothing
    // is checked here.
    EXPECT_EQ(description.substr(description.size() - 8), ", 32-bit") << description;
  }
  if (native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
    EXPECT_EQ(description.substr(description.size() - 8), ", 64-bit") << description;
  }
}
