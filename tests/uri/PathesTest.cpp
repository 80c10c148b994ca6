/*
 * Pins down how file URIs become Windows paths and back, when one URI lies within another, and a
 * few path services such as the expansion of environment variables. Most tests walk a table and
 * trace the row's description, so a failure names its case. Conversion decodes escapes, resolves
 * dot segments without climbing above the drive or share, refuses file URIs that have neither, and
 * prefixes long paths. A random comparison keeps the short road for plain drive paths in step with
 * the general one.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../support/TempFolder.h"
#include "UriTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CURI.h"
#include "vemo/CURIFormatError.h"
#include "vemo/IPathes.h"
#include "vemo/WideText.h"

using namespace vemo;
using uritest::expected;
using uritest::text;

namespace {

struct ConversionCase {
  const char* what;
  const char* uri;
  // Decides what a scheme other than file gives: the URI's own text when true, an empty path when
  // false.
  bool passOtherSchemes;
  const char* path;
};

// Escapes are decoded before the path is split, so "dir/..%5Cx" becomes dir, "..", x and ends as
// "C:\x". A ".." with nothing left to remove but the drive or share is dropped: "/C:/a/../../b"
// loses a, stops at the drive and gives "C:\b". A relative reference has no such root, so its
// leading ".." stays. Names like "..x" merely start with dots and are kept whole.
const ConversionCase kConversionCases[] = {
    {"drive path", "file:///C:/dir/a.txt", false, "C:\\dir\\a.txt"},
    {"drive root", "file:///C:/a", false, "C:\\a"},
    {"drive letter in lower case", "file:///d:/x/y", false, "d:\\x\\y"},
    {"names starting with a dot", "file:///C:/.dir/..x/.y", false, "C:\\.dir\\..x\\.y"},
    {"dot segment at the end", "file:///C:/a/.", false, "C:\\a\\"},
    {"dot segments after the drive", "file:///C:/./a/..", false, "C:\\"},
    {"UNC path", "file://server/share/a.txt", false, "\\\\server\\share\\a.txt"},
    {"folder keeps its trailing backslash", "file:///C:/dir/", false, "C:\\dir\\"},
    {"relative reference", "dir/a.txt", false, "dir\\a.txt"},
    {"percent-encoded names are decoded", "file:///C:/a%20b/%C3%A9.txt", false,
     "C:\\a b\\\xC3\xA9.txt"},
    {"scheme in capitals", "FILE:///C:/x", false, "C:\\x"},
    {"dot segments removed", "file:///C:/a/b/../c", false, "C:\\a\\c"},
    {"dot segments stop at the drive", "file:///C:/../x.txt", false, "C:\\x.txt"},
    {"many dot segments stop at the drive", "file:///C:/a/../../../x.txt", false, "C:\\x.txt"},
    {"escaped dot segments stop at the drive", "file:///C:/%2E%2E/x.txt", false, "C:\\x.txt"},
    {"escaped backslash is a separator", "file:///C:/dir/..%5Cx", false, "C:\\x"},
    {"dot segments stop at the share", "file://server/share/../../x", false,
     "\\\\server\\share\\x"},
    {"drive alone", "file:///C:", false, "C:"},
    {"server alone", "file://server", false, "\\\\server\\"},
    {"localhost is this machine", "file://localhost/C:/dir/a.txt", false, "C:\\dir\\a.txt"},
    {"localhost in capitals", "file://LocalHost/C:/a", false, "C:\\a"},
    {"a host named otherwise is a server", "file://localhost2/share/a", false,
     "\\\\localhost2\\share\\a"},
    {"relative reference keeps its leading dot segments", "../a.txt", false, "..\\a.txt"},
    {"relative reference with a drive", "/C:/a/../../b", false, "C:\\b"},
    {"another scheme passed on", "registry:HKCU/x", true, "registry:HKCU/x"},
    {"another scheme refused", "registry:HKCU/x", false, ""},
    {"empty URI", "", false, ""},
};

TEST(PathesTest, URIToWindowsPath) {
  for (const ConversionCase& c : kConversionCases) {
    SCOPED_TRACE(c.what);
    CURI uri{String::fromUTF8(c.uri)};
    EXPECT_EQ(text(uriToWindowsPath(&uri, c.passOtherSchemes)), c.path);
  }
}

std::string repeated(char c, size_t n) { return std::string(n, c); }

// A plain drive path takes a shorter road than one with a dot segment; both must give
// the same path. Random names after "C:/" are compared with the same names after "C:/./",
// which the dot segment sends down the general road.
TEST(PathesTest, PlainDrivePathsConvertAsTheGeneralRoadDoes) {
  // The pieces matter mostly for what they form together: "." beside "%2E" makes a half-escaped
  // "..", and "%C3" followed by "%41" is broken UTF-8. Escaped separators and an escaped NUL are
  // among them too.
  const char* const kPieces[] = {"a",   "Bc",  " ",   "%20", "%25",    "%5C",      "%2F",
                                 "%2E", ".",   "..",  "/",   "//",     "~",        "$",
                                 "x.y", "z.",  "%00", "+",   "%C3%A9", "\xC3\xA9", ";",
                                 "=",   "%3A", ":",   "%FF", "%C3",    "%7e",      "%41"};
  // A fixed seed gives the same names on each run with the same library, so a failure can be
  // repeated.
  std::mt19937 random(20261228);
  std::uniform_int_distribution<int> count(0, 8);
  std::uniform_int_distribution<size_t> pick(0, sizeof(kPieces) / sizeof(kPieces[0]) - 1);
  const auto converted = [](const std::string& uriText) {
    CURI uri{String(uriText.c_str())};
    try {
      return text(uriToWindowsPath(&uri, false));
    } catch (const CURIFormatError&) {
      // A refusal becomes an ordinary result, so the two roads must also refuse the same names.
      // Other errors are not caught and fail the test.
      return std::string("<refused>");
    }
  };
  for (int round = 0; round < 4000; ++round) {
    std::string tail;
    // The count is drawn once, when the loop starts. Drawing 0 leaves the tail empty and tests the
    // bare drive root.
    for (int i = count(random); i > 0; --i) tail += kPieces[pick(random)];
    for (const char* drive : {"C:", "d:"}) {
      const std::string plain = std::string("file:///") + drive + "/" + tail;
      const std::string general = std::string("file:///") + drive + "/./" + tail;
      // Stops at the first difference; otherwise one fault could be reported for many of the 8000
      // comparisons.
      ASSERT_EQ(converted(plain), converted(general)) << plain;
    }
  }
}

TEST(PathesTest, FileURIWithoutDriveOrShareIsRefused) {
  // Such a path would be taken relative to the process's current folder.
  for (const char* text :
       {"file:///a.txt", "file:///%2E%2E/x.txt", "file:///", "file:/a", "file:///../C:/x",
        "file:////server/share/x", "file://server/../x", "file://server/%2E/x", "file:///C/x",
        "file:///CC:/x", "file:///C:x", "file:///1:/x", "file:///@:/x"}) {
    SCOPED_TRACE(text);
    CURI uri{String(text)};
    try {
      // Passing true shows that letting other schemes through does not relax the rule for file
      // URIs.
      uriToWindowsPath(&uri, true);
      ADD_FAILURE() << "no error";
    } catch (const CURIFormatError& e) {
      EXPECT_EQ(typeid(e), typeid(CURIFormatError));
    }
    // The same URI that makes the conversion throw is simply reported as not existing.
    EXPECT_FALSE(getPathes()->exists(&uri));
  }
}

struct LongPathCase {
  const char* what;
  std::string uri;
  std::string path;
};

TEST(PathesTest, LongPathsGetTheExtendedPrefix) {
  // "C:\" and a name make a path of exactly the given length.
  const std::string name239 = repeated('a', 236);
  // "C:\" takes 3 characters: 3 + 236 gives 239, the longest path left alone here, and 3 + 237
  // gives 240, the first to be prefixed.
  const std::string name240 = repeated('a', 237);

  // In a UNC path the prefix takes the place of the two leading backslashes, so "\\server" becomes
  // "\\?\UNC\server". The row with several folders shows that the whole path counts: its names
  // have 200 and 60 characters, and neither reaches the limit alone.
  const LongPathCase cases[] = {
      {"239 characters unchanged", "file:///C:/" + name239, "C:\\" + name239},
      {"240 characters prefixed", "file:///C:/" + name240, "\\\\?\\C:\\" + name240},
      {"long UNC path", "file://server/share/" + repeated('b', 240),
       "\\\\?\\UNC\\server\\share\\" + repeated('b', 240)},
      {"long path of several folders", "file:///D:/" + repeated('c', 200) + "/" + repeated('d', 60),
       "\\\\?\\D:\\" + repeated('c', 200) + "\\" + repeated('d', 60)},
  };
  for (const LongPathCase& c : cases) {
    SCOPED_TRACE(c.what);
    CURI uri{String::fromUTF8(c.uri.c_str())};
    EXPECT_EQ(text(uriToWindowsPath(&uri, false)), c.path);
  }
}

TEST(PathesTest, LongPathLosesItsDotSegmentsBeforeThePrefix) {
  // Windows does not remove dot segments from a path with the extended prefix.
  const std::string name = repeated('n', 250);
  CURI resolvedURI(CURI(String("file:///C:/")),
                   CURI(String::fromUTF8(("/C:/" + name + "/sub/../x.txt").c_str())));
  // Makes sure the URI still carries its dot segment; had it been resolved while the URI was
  // built, the next check would prove nothing.
  ASSERT_NE(text(resolvedURI.getPath()).find(".."), std::string::npos);
  // Without "sub/.." the path is still 3 + 250 + 6 = 259 characters long, so the prefix is needed
  // after the clean-up too.
  EXPECT_EQ(text(uriToWindowsPath(&resolvedURI, false)), "\\\\?\\C:\\" + name + "\\x.txt");
  // The same path with escaped dots, which can be recognised as a dot segment only once decoded.
  CURI escaped{String::fromUTF8(("file:///C:/" + name + "/sub/%2E%2E/x.txt").c_str())};
  EXPECT_EQ(text(uriToWindowsPath(&escaped, false)), "\\\\?\\C:\\" + name + "\\x.txt");
}

// The extended prefix works for absolute paths only, so a relative path of 250 characters has no
// way round the limit and must fail rather than be passed on.
TEST(PathesTest, LongRelativePathCannotBePrefixed) {
  CURI uri{String::fromUTF8(repeated('r', 250).c_str())};
  try {
    uriToWindowsPath(&uri, false);
    ADD_FAILURE() << "no error";
  } catch (const CError& e) {
    EXPECT_EQ(text(e.getDescription()),
              "Error: Windows path is longer than MAX_PATH and the limit cannot be circumvented "
              "(path='" +
                  repeated('r', 250) + "').");
  }
}

TEST(PathesTest, PathWithNULIsRefused) {
  // The escape decodes to a NUL, at which Windows would stop reading: the file opened would be
  // "safe.txt", not the name the URI gives.
  CURI uri{String("file:///C:/safe.txt%00.exe")};
  EXPECT_THROW(uriToWindowsPath(&uri, true), CURIFormatError);
}

struct BackCase {
  const char* what;
  const char* path;
  const char* uri;
  const char* host;
  const char* uriPath;
};

// The extended prefix leaves no trace in the URI. A blank is escaped in the URI's text, yet the
// path read back from it is decoded, hence "x%20y" beside "x y".
const BackCase kBackCases[] = {
    {"drive path", "C:\\dir\\a.txt", "file:///C:/dir/a.txt", "", "/C:/dir/a.txt"},
    {"extended drive path", "\\\\?\\C:\\a.txt", "file:///C:/a.txt", "", "/C:/a.txt"},
    {"extended UNC path", "\\\\?\\UNC\\server\\share\\a.txt", "file://server/share/a.txt", "server",
     "/share/a.txt"},
    {"UNC path", "\\\\server\\share\\x y", "file://server/share/x%20y", "server", "/share/x y"},
    {"server without share", "\\\\server", "file://server", "server", nullptr},
    {"relative path", "dir\\a.txt", "dir/a.txt", nullptr, "dir/a.txt"},
};

TEST(PathesTest, WindowsPathToURI) {
  for (const BackCase& c : kBackCases) {
    SCOPED_TRACE(c.what);
    P<IURI> uri = windowsPathToURI(String(c.path));
    EXPECT_EQ(text(uri->toString()), c.uri);
    EXPECT_EQ(text(uri->getHost()), expected(c.host));
    EXPECT_EQ(text(uri->getPath()), expected(c.uriPath));
  }
}

struct WithinCase {
  const char* what;
  const char* uri;
  // Acts as a folder if its path ends in a slash; otherwise it matches just the same file.
  const char* container;
  bool within;
};

// Both sides are brought to a common form before comparing: escapes decoded, dot segments
// resolved, localhost treated as no host, queries left out. "dir/..%5Cx" thus ends as "/C:/x",
// outside dir. Comparing up to the container's final slash is what keeps "dirx" out of "dir/".
// Letters compare by their upper-case form: the Kelvin sign has k as its lower case but is not the
// upper case of k, so the two stay different.
const WithinCase kWithinCases[] = {
    {"inside, case ignored", "file:///C:/dir/sub/a.txt", "file:///c:/DIR/", true},
    {"container without slash is a file", "file:///C:/dir/sub/a.txt", "file:///C:/dir", false},
    {"at the container", "file:///C:/dir/", "file:///C:/dir/", true},
    {"same file", "file:///C:/dir/a", "file:///C:/DIR/A", true},
    {"dot segments lead out", "file:///C:/dir/../x", "file:///C:/dir/", false},
    {"escaped dot segments lead out", "file:///C:/dir/%2E%2E/x", "file:///C:/dir/", false},
    {"another host", "file://hostA/x", "file://hostB/", false},
    {"same host", "file://hostA/x", "file://HOSTA/", true},
    {"different scheme", "http:///C:/dir/a", "file:///C:/dir/", false},
    {"relative URI", "dir/a", "file:///C:/dir/", false},
    {"query ignored", "file:///C:/dir/a?x", "file:///C:/dir/?y", true},
    {"name prefix is not a folder", "file:///C:/dirx/a", "file:///C:/dir/", false},
    {"escaped backslash leads out", "file:///C:/dir/..%5Cx", "file:///C:/dir/", false},
    {"escaped backslash separates", "file:///C:/dir/sub%5Ca.txt", "file:///C:/dir/sub/", true},
    {"escaped backslash in the container", "file:///C:/dir/sub/a", "file:///C:/dir%5Csub/", true},
    {"dot segments stop at the drive", "file:///C:/../../dir/a", "file:///C:/dir/", true},
    {"localhost is no host", "file://localhost/C:/dir/a", "file:///C:/dir/", true},
    // Case folds as the file system folds it: unit for unit, by the upper-case table.
    {"accented letters fold", "file:///C:/%C3%A9t%C3%A9/a", "file:///C:/%C3%89T%C3%89/", true},
    {"a dotted capital I is no i", "file:///C:/dir/a", "file:///C:/D%C4%B0R/", false},
    {"the Kelvin sign is no k", "file:///C:/k/a", "file:///C:/%E2%84%AA/", false},
    {"sharp s is no double s", "file:///C:/%C3%9F/a", "file:///C:/SS/", false},
};

TEST(PathesTest, IsURIWithin) {
  for (const WithinCase& c : kWithinCases) {
    SCOPED_TRACE(c.what);
    CURI uri{String(c.uri)};
    CURI container{String(c.container)};
    EXPECT_EQ(getPathes()->isURIWithin(&uri, &container), c.within);
  }
}

// The second argument collects the characters that are not allowed, in the order found and with
// repeats, joined by ", ".
TEST(PathesTest, IsValidFileName) {
  String invalid("");
  EXPECT_FALSE(getPathes()->isValidFileName(String("a*b?c"), invalid));
  EXPECT_EQ(text(invalid), "*, ?");
  // A valid name must leave the caller's text as it was.
  String kept("x");
  EXPECT_TRUE(getPathes()->isValidFileName(String("plain name.txt"), kept));
  EXPECT_EQ(text(kept), "x");
  // Text already there is added to, not replaced: "<" followed by two colons gives "<, :, :".
  String more("<");
  EXPECT_FALSE(getPathes()->isValidFileName(String("a:b:c"), more));
  EXPECT_EQ(text(more), "<, :, :");
}

TEST(PathesTest, SmallServices) {
  EXPECT_EQ(text(getPathes()->getPathSeparator()), "\\");
  EXPECT_TRUE(getPathes()->isRelativePath(String("dir\\a.txt")));
  EXPECT_FALSE(getPathes()->isRelativePath(String("C:\\dir")));
  EXPECT_EQ(text(getPathes()->expandEnvironmentStrings(String("x"))), "x");
}

// An environment variable of the test's own, removed again when the test ends.
class ScopedVariable {
 public:
  // Keeps the pointer, not a copy of the name, so the name must outlive the object; the tests pass
  // literals.
  ScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  // A null value deletes the variable, whereas an empty string would be a value to set.
  ~ScopedVariable() { SetEnvironmentVariableW(m_name, nullptr); }
  // A copy would delete the variable at its own end, while the first object was still meant to
  // keep it.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* m_name;
};

// Takes the text through String and back to wide characters, so tests can count lengths in the
// UTF-16 units the system works with.
std::wstring expanded(const std::wstring& text) {
  return toWideText(getPathes()->expandEnvironmentStrings(fromWideText(text)));
}

TEST(PathesTest, EnvironmentVariablesExpand) {
  ScopedVariable small(L"VEMO_PATHES_TEST_DIR", L"C:\\data");
  // Used twice with a dash this gives 16000 + 1 + 16000 = 32001 units, long enough to need a
  // larger buffer yet within what the system expands.
  const std::wstring half(16000, L'v');
  ScopedVariable large(L"VEMO_PATHES_TEST_HALF", half);
  const std::wstring plain(32500, L'p');
  const struct {
    const char* what;
    std::wstring text;
    std::wstring result;
  } cases[] = {
      {"variable inside a path", L"%VEMO_PATHES_TEST_DIR%\\a.txt", L"C:\\data\\a.txt"},
      {"name case ignored", L"x%vemo_pathes_test_dir%y", L"xC:\\datay"},
      {"unknown variable stays", L"%VEMO_PATHES_TEST_NONE%", L"%VEMO_PATHES_TEST_NONE%"},
      {"lone percent stays", L"100%", L"100%"},
      {"empty text", L"", L""},
      {"text longer than the first buffer", plain, plain},
      {"expansion longer than the first buffer", L"%VEMO_PATHES_TEST_HALF%-%VEMO_PATHES_TEST_HALF%",
       half + L"-" + half},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring result = expanded(c.text);
    // The sizes are compared on their own so that a failure shows two numbers; the check below
    // avoids printing texts of some 32000 characters.
    EXPECT_EQ(result.size(), c.result.size());
    EXPECT_TRUE(result == c.result);
  }
}

TEST(PathesTest, ExpansionBeyondWhatTheSystemExpandsIsAnError) {
  // The system stops at 32767 units; a cut text must not pass for the expansion.
  const std::wstring big(20000, L'v');
  // The text that names this variable twice is short, but its expansion needs 20000 + 1 + 20000 =
  // 40001 units. The limit therefore has to be checked on the result as well as on the input.
  ScopedVariable large(L"VEMO_PATHES_TEST_BIG", big);
  // The middle text sits at the edge: 32767 units already fail, while the 32500 of the test above
  // still pass.
  const std::wstring texts[] = {std::wstring(40000, L'p'), std::wstring(32767, L'p'),
                                L"%VEMO_PATHES_TEST_BIG%-%VEMO_PATHES_TEST_BIG%"};
  for (const std::wstring& text : texts) {
    SCOPED_TRACE(text.size());
    try {
      expanded(text);
      ADD_FAILURE() << "no error";
    } catch (const CError& e) {
      EXPECT_EQ(typeid(e), typeid(CError));
      // Qualified because the loop variable text hides the helper of the same name.
      EXPECT_EQ(uritest::text(e.getDescription()), "error expanding environmental string");
    }
  }
}

TEST(PathesTest, ExistsForFilesOnly) {
  testsupport::TempFolder folder;
  folder.write("present.txt", "x");
  // A folder that is really there, so the false expected for it below comes from its being a
  // folder and not from its absence.
  std::filesystem::create_directory(folder.path("sub"));
  EXPECT_TRUE(getPathes()->exists(folder.uri("present.txt")));
  EXPECT_FALSE(getPathes()->exists(folder.uri("missing.txt")));
  EXPECT_FALSE(getPathes()->exists(folder.uri("sub")));
  // A scheme with no file path behind it gives false and does not throw.
  CURI other{String("registry:HKCU/x")};
  EXPECT_FALSE(getPathes()->exists(&other));
}

}  // namespace
