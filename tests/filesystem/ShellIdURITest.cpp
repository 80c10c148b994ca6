#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "FileSystemTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CParseError.h"
#include "vemo/CURI.h"
#include "vemo/CURIFormatError.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/HexCodec.h"
#include "vemo/IPathes.h"
#include "vemo/win32/ShellIdURI.h"

using namespace vemo;
using namespace vemo::win32;
using fstest::text;
using fstest::uri;

namespace {

using fstest::Bytes;
using fstest::itemsOf;
using fstest::listOf;
typedef std::vector<Bytes> Items;

struct ToTextCase {
  const char* what;
  Items items;
  bool folder;
  const char* text;
};

TEST(ShellIdURITest, ListsBecomeHexadecimalSegments) {
  const ToTextCase cases[] = {
      {"one item", {{0x1F, 0x50}}, false, "shellid:/1f50"},
      {"one item as a folder", {{0x1F, 0x50}}, true, "shellid:/1f50/"},
      {"two items", {{0xAB}, {0x01, 0x02}}, false, "shellid:/ab/0102"},
      {"the empty list", {}, false, "shellid:/"},
      {"the empty list as a folder", {}, true, "shellid:/"},
  };
  for (const ToTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text(itemIDListToShellIdURI(*listOf(c.items), c.folder)), c.text);
  }
  EXPECT_EQ(text(itemIDListToShellIdURI(CItemIDList(), false)), "shellid:/") << "no list";
  EXPECT_EQ(text(itemIDListToShellIdURI(CItemIDList(), true)), "shellid:/");
}

struct ParseCase {
  const char* what;
  const char* text;
  std::vector<std::pair<int, Bytes>> items;
};

TEST(ShellIdURITest, ShellIdTextBecomesItems) {
  const ParseCase cases[] = {
      {"scheme and digits in capitals, trailing slash", "SHELLID:/AB50/", {{4, {0xAB, 0x50}}}},
      {"an odd last digit is ignored", "shellid:/ab5", {{3, {0xAB}}}},
      {"an empty authority is no authority", "shellid:///ab", {{3, {0xAB}}}},
      {"an empty segment is an item without data",
       "shellid:/ab//cd",
       {{3, {0xAB}}, {2, {}}, {3, {0xCD}}}},
      {"escaped digits are decoded first", "shellid:/%61b", {{3, {0xAB}}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    P<CItemIDList> list = uriToItemIDList(uri(c.text));
    EXPECT_EQ(itemsOf(*list), c.items);
  }
  P<CItemIDList> desktop = uriToItemIDList(uri("shellid:/"));
  EXPECT_TRUE(desktop->isNull()) << "the desktop is a list object holding no list";
}

TEST(ShellIdURITest, MalformedShellIdURIsAreRefused) {
  EXPECT_THROW(uriToItemIDList(uri("shellid:")), CURIFormatError);
  EXPECT_THROW(uriToItemIDList(uri("shellid:1f50")), CURIFormatError);
  // An escaped NUL is a character of the segment like any other, not its end.
  const char* notHex[] = {"shellid:/zz", "shellid:/1f%0050", "shellid:/ab/%00cd"};
  for (const char* u : notHex) {
    SCOPED_TRACE(u);
    try {
      uriToItemIDList(uri(u));
      ADD_FAILURE() << "no error";
    } catch (const CParseError& error) {
      EXPECT_EQ(text(error.getDescription()), kHexParseError);
    }
  }
  try {
    uriToItemIDList(uri("file:///C:/x"));
    ADD_FAILURE() << "no error";
  } catch (const CURITypeNotSupportedError& error) {
    EXPECT_EQ(text(error.getDescription()), "This type of URI ('file:///C:/x') is not supported.");
  }
}

// Empty items, first or last: the text stays a path without an authority and keeps every
// item, since the reader drops one trailing "/" and an empty path names the desktop.
TEST(ShellIdURITest, ListsWithEmptyItemsRoundTrip) {
  const ToTextCase cases[] = {
      {"one empty item", {{}}, false, "shellid:/%2F"},
      {"one empty item as a folder", {{}}, true, "shellid:/%2F"},
      {"two empty items", {{}, {}}, false, "shellid:/%2F/"},
      {"an empty first item", {{}, {0xAB}}, false, "shellid:/%2Fab"},
      {"an empty first item as a folder", {{}, {0xAB}}, true, "shellid:/%2Fab/"},
      {"an empty last item", {{0xAB}, {}}, false, "shellid:/ab//"},
      {"an empty last item as a folder", {{0xAB}, {}}, true, "shellid:/ab//"},
      {"an empty item between two", {{0xAB}, {}, {0xCD}}, false, "shellid:/ab//cd"},
  };
  for (const ToTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    P<CItemIDList> list = listOf(c.items);
    P<IURI> written = itemIDListToShellIdURI(*list, c.folder);
    EXPECT_EQ(text(written), c.text);
    EXPECT_EQ(itemsOf(*uriToItemIDList(written)), itemsOf(*list));
    EXPECT_EQ(itemsOf(*uriToItemIDList(uri(c.text))), itemsOf(*list)) << "read from its text";
  }
  P<CItemIDList> twoEmpty = uriToItemIDList(uri("shellid:/%2F%2F"));
  EXPECT_EQ(itemsOf(*twoEmpty), itemsOf(*listOf({{}, {}})));
  EXPECT_EQ(itemsOf(*uriToItemIDList(itemIDListToShellIdURI(*twoEmpty, false))),
            itemsOf(*twoEmpty));
}

TEST(ShellIdURITest, AnAuthorityIsRefused) {
  for (const char* u :
       {"shellid://host/ab", "shellid://host", "shellid://user@host:1/ab/", "shellid://ab/cd"}) {
    EXPECT_THROW(uriToItemIDList(uri(u)), CURIFormatError) << u;
  }
}

// Items of the shell's own kinds have a fixed start that the shell reads without looking
// at the size: a class id after the type 0x1F, a size, time and attributes and then a
// name after the file-system types 0x30 to 0x3F. Shorter items are refused.
TEST(ShellIdURITest, ItemsTooShortForTheirKindAreRefused) {
  const std::string classId =
      "1f50"
      "e04fd020ea3a6910a2d808002b30309d";
  const std::string fileStart =
      "3100"
      "00000000"
      "00000000"
      "1000";
  struct Case {
    const char* what;
    std::string text;
    bool whole;
  };
  const Case cases[] = {
      {"a lone root type", "shellid:/1f", false},
      {"a lone file-system type", "shellid:/31", false},
      {"a class id one byte short", "shellid:/" + classId.substr(0, classId.size() - 2), false},
      {"a whole class id", "shellid:/" + classId, true},
      {"a class id with more after it", "shellid:/" + classId + "00", true},
      {"a file entry without a name", "shellid:/" + fileStart, false},
      {"a file entry whose name has no end", "shellid:/" + fileStart + "4142", false},
      {"a file entry with a name", "shellid:/" + fileStart + "414200", true},
      {"a Unicode file entry with a name", "shellid:/36" + fileStart.substr(2) + "41000000", true},
      {"a short item after a whole one", "shellid:/" + classId + "/32", false},
      {"a short item of another kind", "shellid:/ab", true},
      {"an empty item", "shellid:/%2F", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.whole) {
      EXPECT_NO_THROW(uriToItemIDList(uri(c.text)));
    } else {
      EXPECT_THROW(uriToItemIDList(uri(c.text)), CURIFormatError);
    }
  }
}

// The size field of an item holds at most 65535 bytes, itself included.
TEST(ShellIdURITest, AnItemTooLongForItsSizeFieldIsRefused) {
  const std::string largest(2 * 65533, 'e');
  P<CItemIDList> list = uriToItemIDList(uri("shellid:/" + largest));
  ASSERT_EQ(itemsOf(*list).size(), 1u);
  EXPECT_EQ(itemsOf(*list)[0].first, 65535);

  const std::string tooLong(2 * 65534, 'e');
  EXPECT_THROW(uriToItemIDList(uri("shellid:/01/" + tooLong)), CURIFormatError);
  EXPECT_THROW(uriToItemIDList(uri("shellid:/" + tooLong + "0")), CURIFormatError);
  // An odd digit more does not make another byte.
  EXPECT_NO_THROW(uriToItemIDList(uri("shellid:/" + largest + "0")));
}

TEST(ShellIdURITest, LongListsRoundTripThroughTheirText) {
  Items items;
  // Types outside the shell's own item kinds, whose fixed starts these bytes would not fill.
  for (int i = 0; i < 40; ++i) items.push_back(Bytes(size_t(500 + i), uint8_t(0x40 + i * 3)));
  P<IURI> shellId = itemIDListToShellIdURI(*listOf(items), true);
  P<CItemIDList> back = uriToItemIDList(shellId);
  EXPECT_EQ(itemsOf(*back), itemsOf(*listOf(items)));
  EXPECT_EQ(text(itemIDListToShellIdURI(*back, true)), text(shellId));
}

// ---- The shell's own lists ----

std::wstring shellPath(int csidl) {
  wchar_t buffer[MAX_PATH] = {0};
  EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer)));
  return buffer;
}

std::string withBackslash(const std::wstring& path) {
  std::wstring result = path;
  if (result.empty() || result.back() != L'\\') result += L'\\';
  return text(String::fromWChar(result.c_str()));
}

TEST(ShellIdURITest, TheDesktopIsTheRootOfTheShell) {
  EXPECT_EQ(text(specialFolderShellIdURI(CSIDL_DESKTOP)), "shellid:/");
  P<IURI> desktop = shellIdURIToFileURI(uri("shellid:/"));
  EXPECT_EQ(
      text(desktop),
      text(windowsPathToURI(String(withBackslash(shellPath(CSIDL_DESKTOPDIRECTORY)).c_str()))));
  EXPECT_TRUE(desktop->isFolder());
}

TEST(ShellIdURITest, SpecialFoldersRoundTripThroughShellIdURIs) {
  const int folders[] = {CSIDL_PERSONAL, CSIDL_APPDATA,       CSIDL_WINDOWS,
                         CSIDL_SYSTEM,   CSIDL_PROGRAM_FILES, CSIDL_FONTS};
  for (int csidl : folders) {
    SCOPED_TRACE(csidl);
    P<IURI> shellId = specialFolderShellIdURI(csidl);
    ASSERT_TRUE(shellId);
    EXPECT_TRUE(shellId->isFolder());
    EXPECT_NE(text(shellId), "shellid:/");
    P<CItemIDList> list = uriToItemIDList(shellId);
    EXPECT_EQ(text(itemIDListToShellIdURI(*list, true)), text(shellId));
    const std::string path = withBackslash(shellPath(csidl));
    EXPECT_EQ(text(pathFromItemIDList(*list, true)), path);
    EXPECT_EQ(text(shellIdURIToFileURI(shellId)), text(windowsPathToURI(String(path.c_str()))));
  }
}

TEST(ShellIdURITest, ItemsWithoutAPathAreReported) {
  P<CItemIDList> computer = specialFolderItemIDList(CSIDL_DRIVES);
  ASSERT_TRUE(computer);
  try {
    pathFromItemIDList(*computer, true);
    ADD_FAILURE() << "no error";
  } catch (const CError& error) {
    EXPECT_EQ(text(error.getDescription()), "The ITEMIDLIST does not refer to a path.");
  }
  EXPECT_THROW(pathFromItemIDList(CItemIDList(), false), CError);
}

TEST(ShellIdURITest, OrdinaryPathsRoundTripThroughShellIdURIs) {
  testsupport::TempFolder temp;
  const std::wstring names[] = {L"plain.txt", L"Gr\u00fc\u00dfe \u65e5\u672c.txt",
                                L"deep\\er\\and deeper\\still.txt"};
  for (const std::wstring& name : names) {
    std::filesystem::path path = temp.path("") / name;
    std::filesystem::create_directories(path.parent_path());
    { std::ofstream(path) << "x"; }
    SCOPED_TRACE(path.string());
    LPITEMIDLIST shellList = ILCreateFromPathW(path.wstring().c_str());
    ASSERT_NE(shellList, nullptr);
    CItemIDList list(shellList, false);

    P<IURI> shellId = itemIDListToShellIdURI(list, false);
    EXPECT_FALSE(shellId->isFolder());
    P<CItemIDList> back = uriToItemIDList(shellId);
    EXPECT_EQ(itemsOf(*back), itemsOf(list));
    EXPECT_EQ(text(pathFromItemIDList(*back, false)),
              text(String::fromWChar(path.wstring().c_str())));
    P<IURI> file = shellIdURIToFileURI(shellId);
    EXPECT_EQ(text(file), text(windowsPathToURI(String::fromWChar(path.wstring().c_str()))));
    EXPECT_EQ(text(fileURIFromItemIDList(*back, true)), text(file) + "/");
  }
}

TEST(ShellIdURITest, FileURIsPassAndOtherSchemesAreRefused) {
  P<IURI> file = uri("file:///C:/windows/");
  EXPECT_EQ(shellIdURIToFileURI(file).get(), file.get());
  try {
    shellIdURIToFileURI(uri("fake:/x"));
    ADD_FAILURE() << "no error";
  } catch (const CURITypeNotSupportedError& error) {
    EXPECT_EQ(text(error.getDescription()), "This type URI is not supported.");
  }
}

}  // namespace
