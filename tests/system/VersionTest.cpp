/*
 * Checks how version numbers become text and how questions about the running system are answered.
 * The comparison functions are first given fixed OSVersionFacts, so the results for Windows 95 or
 * Vista do not depend on the machine running the tests. The last test calls the overloads that
 * take no facts and holds their answers against what GetVersionExW reports. It stops early if that
 * query fails or the platform is not NT, because its later expectations are built from the record.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "SystemTestSupport.h"
#include "vemo/COSVersionInfo.h"
#include "vemo/CStringFormat.h"
#include "vemo/CVersion.h"
#include "vemo/SystemFunctions.h"

using namespace vemo;

using systemtest::text;

TEST(Version, TextIsTheFourNumbersJoinedByDots) {
  // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int, so negating it would not give an int constant.
  struct Case {
    const char* what;
    int major, minor, build, revision;
    const char* expected;
  } cases[] = {
      {"plain parts", 10, 0, 1, 2, "10.0.1.2"},
      {"zeros", 0, 0, 0, 0, "0.0.0.0"},
      {"negative parts keep their sign", -1, 2, -30, 4, "-1.2.-30.4"},
      {"largest parts", 2147483647, 0, 0, -2147483647 - 1, "2147483647.0.0.-2147483648"},
  };
  for (const Case& c : cases) {
    CVersion version(c.major, c.minor, c.build, c.revision);
    EXPECT_EQ(text(version.toString()), c.expected) << c.what;
  }
}

TEST(Version, OSVersionTextLeavesOutTheDescription) {
  // The description holds digits of its own, so a text built from it instead of the four numbers
  // would show up here.
  COSVersionInfo info(String("Windows 7 Professional Service Pack 1 (build 7601)"), 6, 1, 7601, 0);
  EXPECT_EQ(text(info.toString()), "6.1.7601.0");
  EXPECT_EQ(text(info.getDescription()), "Windows 7 Professional Service Pack 1 (build 7601)");
  EXPECT_EQ(info.getBuild(), 7601);
}

namespace {

// The fields are platform id, major and minor. Platform 1 is the 9x line and 2 is NT; the failed
// query has 0 and so belongs to neither.
const OSVersionFacts kWin95 = {1, 4, 0};
const OSVersionFacts kWinMe = {1, 4, 90};
const OSVersionFacts kNT4 = {2, 4, 0};
const OSVersionFacts kWin2000 = {2, 5, 0};
const OSVersionFacts kXP = {2, 5, 1};
const OSVersionFacts kServer2003 = {2, 5, 2};
const OSVersionFacts kVista = {2, 6, 0};
const OSVersionFacts kWin7 = {2, 6, 1};
const OSVersionFacts kWin10 = {2, 10, 0};
const OSVersionFacts kFailedQuery = {0, 0, 0};

}  // namespace

TEST(Version, AtLeastOnGivenSystems) {
  // The platform picks which pair is compared: NT facts use the NT pair, other facts the 9x pair.
  // A -1 in either half of the NT pair gives false. Facts of 0.0 on platform 0 meet a 9x pair of
  // 0, 0, so even a failed query can answer true.
  struct Case {
    const char* what;
    OSVersionFacts facts;
    int ntMajor, ntMinor, win9xMajor, win9xMinor;
    bool expected;
  } cases[] = {
      {"Vista or later on Vista", kVista, 6, 0, -1, -1, true},
      {"Vista or later on 10", kWin10, 6, 0, -1, -1, true},
      {"Vista or later on XP", kXP, 6, 0, -1, -1, false},
      {"Vista or later on 95", kWin95, 6, 0, -1, -1, false},
      {"XP or later on 2000", kWin2000, 5, 1, -1, -1, false},
      {"XP or later on 7: larger major, smaller minor", kWin7, 5, 1, -1, -1, true},
      {"2000 or later on NT 4", kNT4, 5, 0, -1, -1, false},
      {"equal major, larger minor", kServer2003, 5, 1, -1, -1, true},
      {"-1 as the NT minor", kWin10, 5, -1, 4, 0, false},
      {"-1 as the NT major", kWin10, -1, 0, 4, 0, false},
      {"9x pair on Me", kWinMe, 6, 0, 4, 10, true},
      {"9x pair on 95", kWin95, 6, 0, 4, 10, false},
      {"NT pair ignored on 9x", kWinMe, 0, 0, 5, 0, false},
      {"failed query is not NT", kFailedQuery, 0, 0, -1, -1, false},
      {"failed query with a 9x pair of zeros", kFailedQuery, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isOSVersionAtLeast(c.facts, c.ntMajor, c.ntMinor, c.win9xMajor, c.win9xMinor),
              c.expected)
        << c.what;
  }
}

TEST(Version, NTFamilyOnGivenSystems) {
  // A family needs an equal major and a minor that is no smaller: 5.2 belongs to 5.1, but 6.0 does
  // not. A -1 gives false, although 1 >= -1 would hold numerically.
  struct Case {
    const char* what;
    OSVersionFacts facts;
    int major, minor;
    bool expected;
  } cases[] = {
      {"XP family on XP", kXP, 5, 1, true},
      {"XP family on Server 2003", kServer2003, 5, 1, true},
      {"XP family on 2000", kWin2000, 5, 1, false},
      {"XP family on Vista, although later", kVista, 5, 1, false},
      {"Vista family on 7", kWin7, 6, 0, true},
      {"not NT", kWinMe, 4, 0, false},
      {"-1 as the minor", kXP, 5, -1, false},
      {"-1 as the major", kXP, -1, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isNTVersionInFamily(c.facts, c.major, c.minor), c.expected) << c.what;
  }
  EXPECT_TRUE(isWindowsNT(kNT4));
  EXPECT_FALSE(isWindowsNT(kWinMe));
  EXPECT_FALSE(isWindowsNT(kFailedQuery));
}

// The live tests answer what the system's own record says.
TEST(Version, LiveTestsFollowTheSystemRecord) {
  OSVERSIONINFOW info = {};
  // GetVersionExW reads this size to learn which structure it was given and fails if it is not set
  // before the call.
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ASSERT_TRUE(GetVersionExW(&info));
#pragma GCC diagnostic pop
  int major = static_cast<int>(info.dwMajorVersion);
  int minor = static_cast<int>(info.dwMinorVersion);
  // The system this runs on is of the NT family and not older than 2000.
  ASSERT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_TRUE(isWindowsNT());
  EXPECT_TRUE(isOSVersionAtLeast(5, 0, -1, -1));
  EXPECT_TRUE(isOSVersionAtLeast(major, minor, -1, -1));
  EXPECT_FALSE(isOSVersionAtLeast(major, minor + 1, -1, -1));
  EXPECT_FALSE(isOSVersionAtLeast(major + 1, 0, -1, -1));
  // The first half is true on this system, so the second must be false: -1 rules out NT, and the
  // 9x pair of zeros must not rescue it.
  EXPECT_FALSE(isOSVersionAtLeast(major, minor, -1, -1) && isOSVersionAtLeast(-1, -1, 0, 0));
  EXPECT_TRUE(isNTVersionInFamily(major, minor));
  EXPECT_TRUE(isNTVersionInFamily(major, 0));
  EXPECT_FALSE(isNTVersionInFamily(major - 1, 0));

  COSVersionInfo os(String("live"), major, minor, static_cast<int>(info.dwBuildNumber), 0);
  // The fixed last part matches the revision 0 passed to os above.
  CStringFormat expected{String("%d.%d.%d.0")};
  expected.doInt(major).doInt(minor).doInt(info.dwBuildNumber);
  EXPECT_EQ(text(os.toString()), text(expected.getResult()));
}
