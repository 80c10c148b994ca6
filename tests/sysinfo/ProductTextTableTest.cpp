/*
 * Checks the product text against a table of systems whose codes are written as plain numbers. A
 * helper packs a version record and the separate facts into one value, and the table test passes
 * the two halves to the text builder and compares the result. Two further tests cover a record
 * that must be refused and the record of the running system, for which the start of the text is
 * checked.
 */
#include <gtest/gtest.h>

#include "../support/TestText.h"
#include "vemo/CException.h"
#include "vemo/win32/SystemInformation.h"

using namespace vemo;
using namespace vemo::win32;
using testsupport::text;

namespace {

// These numbers are the ones the system itself stores in the record and the facts. Writing them
// out ties the expected texts to the values and not to the names of SDK constants.
const WORD kX86 = 0;
const WORD kItanium = 6;
const WORD kX64 = 9;
const WORD kArm64 = 12;
const BYTE kWorkstation = 1;
const BYTE kServer = 3;

// A version record and the facts beside it, as the system would give them.
struct Given {
  OSVERSIONINFOEXW version;
  OSProductFacts facts;
};

// Starts from zeroed memory and fixes the platform as NT; a test for another platform overwrites
// that field afterwards. The R2 flag comes last because most rows leave it false.
Given facts(DWORD major, DWORD minor, DWORD build, const wchar_t* servicePack, WORD suite,
            BYTE productType, WORD architecture, DWORD productInfo, bool serverR2 = false) {
  Given given = {};
  given.version.dwOSVersionInfoSize = sizeof given.version;
  given.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
  given.version.dwMajorVersion = major;
  given.version.dwMinorVersion = minor;
  given.version.dwBuildNumber = build;
  // One character less than the 128 of the buffer, so the zero already at its end still terminates
  // a text that fills it.
  wcsncpy(given.version.szCSDVersion, servicePack, 127);
  given.version.wSuiteMask = suite;
  given.version.wProductType = productType;
  given.facts.processorArchitecture = architecture;
  given.facts.productInfoType = productInfo;
  given.facts.serverR2 = serverR2;
  return given;
}

// Several rows show which input counts. Suite 0x4000 | 0x80 has two bits set and the compute
// cluster edition wins over datacenter. Suite 0x200 turns XP Professional into Home Edition.
// Product type 99 names no edition, so two blanks remain before the build. The ARM64 row ends
// without a bitness, and on 5.2 the x64 processor shows in the edition instead.
TEST(ProductTextTable, TextsOfKnownSystems) {
  struct Case {
    Given given;
    const char* expected;
  };
  const Case cases[] = {
      {facts(10, 0, 19045, L"", 0x100, kWorkstation, kX64, 48),
       "Microsoft Windows 10 Professional (build 19045), 64-bit"},
      {facts(6, 1, 7601, L"Service Pack 1", 0, kWorkstation, kX86, 1),
       "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 32-bit"},
      {facts(6, 1, 7600, L"", 0x2, kServer, kX64, 10),
       "Microsoft Windows Server 2008 R2 Enterprise Edition (build 7600), 64-bit"},
      {facts(6, 0, 6002, L"", 0, kWorkstation, kX86, 3),
       "Microsoft Windows Vista Home Premium Edition (build 6002), 32-bit"},
      {facts(6, 3, 9600, L"", 0, kServer, kX64, 8),
       "Microsoft Windows Server 2012 R2 Datacenter Edition (build 9600), 64-bit"},
      {facts(6, 4, 9841, L"", 0, kServer, kX64, 7),
       "Microsoft Windows 10 Server Standard Edition (build 9841), 64-bit"},
      {facts(6, 2, 9200, L"", 0, kWorkstation, kX86, 99),
       "Microsoft Windows 8  (build 9200), 32-bit"},
      {facts(6, 5, 9999, L"", 0, kWorkstation, kX86, 48),
       "Microsoft Professional (build 9999), 32-bit"},
      {facts(10, 0, 22000, L"", 0, kWorkstation, kArm64, 4),
       "Microsoft Windows 10 Enterprise Edition (build 22000)"},
      {facts(5, 1, 2600, L"Service Pack 3", 0x200, kWorkstation, kX86, 0),
       "Microsoft Windows XP Home Edition Service Pack 3 (build 2600)"},
      {facts(5, 1, 2600, L"", 0, kWorkstation, kX86, 0),
       "Microsoft Windows XP Professional (build 2600)"},
      {facts(5, 2, 3790, L"", 0x80, kServer, kX64, 0, true),
       "Microsoft Windows Server 2003 R2, Datacenter x64 Edition (build 3790)"},
      {facts(5, 2, 3790, L"Service Pack 2", 0, kWorkstation, kX64, 0),
       "Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790)"},
      {facts(5, 2, 3790, L"", 0x400, kServer, kX86, 0),
       "Microsoft Windows Server 2003, Web Edition (build 3790)"},
      {facts(5, 2, 3790, L"", 0x4000 | 0x80, kServer, kX86, 0),
       "Microsoft Windows Server 2003, Compute Cluster Edition (build 3790)"},
      {facts(5, 2, 3790, L"", 0, kServer, kItanium, 0),
       "Microsoft Windows Server 2003,  (build 3790)"},
      {facts(5, 2, 3790, L"", 0x2, kServer, kItanium, 0),
       "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 3790)"},
      {facts(5, 2, 3790, L"", 0x2000, kServer, kX86, 0),
       "Microsoft Windows Storage Server 2003Standard Edition (build 3790)"},
      {facts(5, 0, 2195, L"", 0x2, kServer, kX86, 0),
       "Microsoft Windows 2000 Advanced Server (build 2195)"},
      {facts(5, 0, 2195, L"", 0, kWorkstation, kX86, 0),
       "Microsoft Windows 2000 Professional (build 2195)"},
      {facts(3, 51, 1057, L"", 0, kWorkstation, kX86, 0), "Microsoft  (build 1057)"},
  };
  for (const Case& c : cases) {
    // The failure message shows both texts in full, and the version and build in them identify the
    // row.
    EXPECT_EQ(c.expected, text(buildOSProductText(c.given.version, c.given.facts)));
  }
}

TEST(ProductTextTable, OlderSystemsOutsideTheNTFamilyAreRefused) {
  // The helper sets the NT platform, so the next line has to replace it. The platform is what
  // leads to the refusal, since 4.10 with the NT platform would get a text.
  Given old = facts(4, 10, 1998, L"", 0, 0, kX86, 0);
  old.version.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  try {
    buildOSProductText(old.version, old.facts);
    // Reached only if nothing was thrown. Without it the test would pass silently in that case.
    ADD_FAILURE() << "no error";
  } catch (const CException& e) {
    EXPECT_EQ("Unsupported OS", text(e.getDescription()));
  }
}

// The edition, service pack and build depend on the machine, so no complete text can be expected
// here.
TEST(ProductTextTable, LiveFactsGiveAText) {
  const OSVERSIONINFOEXW version = readOSVersionRecord();
  EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_NT), version.dwPlatformId);
  const std::string product = text(buildOSProductText(version, queryOSProductFacts(version)));
  // Position 0 means that the text starts this way. The word Windows comes from the product name,
  // so a system whose version has no name in the builder gives "Microsoft " and the build instead,
  // and fails this check.
  EXPECT_EQ(0u, product.find("Microsoft Windows ")) << product;
}

}  // namespace
