/*
 * Checks the translation between shell item lists and "shellid:" URIs, where each item is a path
 * segment of hexadecimal digits, and from there to file paths and file URIs. The first tests use
 * hand-made lists and texts to fix the written form, the reader's tolerance and its errors, above
 * all for items too short for the shell to read. The later ones take lists from the running
 * Windows shell and need them back byte for byte. Most go through itemIDListToShellIdURI and
 * uriToItemIDList in turn, so a change to one side has to be matched by the other.
 */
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
  // Asks for the folder form, which ends with "/" unless the text already does.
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
  // No list and the empty list share one text, so reading "shellid:/" cannot tell which of them
  // was written.
  EXPECT_EQ(text(itemIDListToShellIdURI(CItemIDList(), false)), "shellid:/") << "no list";
  EXPECT_EQ(text(itemIDListToShellIdURI(CItemIDList(), true)), "shellid:/");
}

struct ParseCase {
  const char* what;
  const char* text;
  // Each pair holds the size field and the data. The size counts its own two bytes, so the two
  // data bytes of "ab50" give 4 and an item without data gives 2.
  std::vector<std::pair<int, Bytes>> items;
};

TEST(ShellIdURITest, ShellIdTextBecomesItems) {
  const ParseCase cases[] = {
      {"scheme and digits in capitals, trailing slash", "SHELLID:/AB50/", {{4, {0xAB, 0x50}}}},
      {"an odd last digit is ignored", "shellid:/ab015", {{4, {0xAB, 0x01}}}},
      {"an empty authority is no authority", "shellid:///ab01", {{4, {0xAB, 0x01}}}},
      {"an empty segment is an item without data",
       "shellid:/ab01//cd01",
       {{4, {0xAB, 0x01}}, {2, {}}, {4, {0xCD, 0x01}}}},
      {"escaped digits are decoded first", "shellid:/%61b01", {{4, {0xAB, 0x01}}}},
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
  // Both lack the "/" that starts the path. That is an error of the URI's form, while a bad digit
  // within a segment is a CParseError.
  EXPECT_THROW(uriToItemIDList(uri("shellid:")), CURIFormatError);
  EXPECT_THROW(uriToItemIDList(uri("shellid:1f50")), CURIFormatError);
  // An escaped NUL is a character of the segment like any other, not its end.
  const char* notHex[] = {"shellid:/zz", "shellid:/1f%0050", "shellid:/ab01/%00cd"};
  for (const char* u : notHex) {
    SCOPED_TRACE(u);
    try {
      uriToItemIDList(uri(u));
      // Reached only when nothing was thrown. An exception of another type passes the handler and
      // fails the test as well.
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
      {"an empty first item", {{}, {0xAB, 0x01}}, false, "shellid:/%2Fab01"},
      {"an empty first item as a folder", {{}, {0xAB, 0x01}}, true, "shellid:/%2Fab01/"},
      {"an empty last item", {{0xAB, 0x01}, {}}, false, "shellid:/ab01//"},
      {"an empty last item as a folder", {{0xAB, 0x01}, {}}, true, "shellid:/ab01//"},
      {"an empty item between two", {{0xAB, 0x01}, {}, {0xCD, 0x01}}, false, "shellid:/ab01//cd01"},
  };
  for (const ToTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    P<CItemIDList> list = listOf(c.items);
    P<IURI> written = itemIDListToShellIdURI(*list, c.folder);
    EXPECT_EQ(text(written), c.text);
    // The written URI object is read first and a URI parsed anew from the expected text second, so
    // that both carry the same items.
    EXPECT_EQ(itemsOf(*uriToItemIDList(written)), itemsOf(*list));
    EXPECT_EQ(itemsOf(*uriToItemIDList(uri(c.text))), itemsOf(*list)) << "read from its text";
  }
  // The writer escapes only the first of these slashes, but the reader decodes before it splits,
  // so both spellings give two empty items.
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

// The shell reads an item by its kind (the first data byte) without looking at its size:
// a class id, a drive's name, a file's size, time, attributes and names, a network
// entry's names, a control-panel applet's names at the offsets it holds. Each item is
// refused when it is shorter than that, and one of a kind the shell does not know when it
// is shorter than the shortest known item.
TEST(ShellIdURITest, ItemsTooShortForTheirKindAreRefused) {
  const std::string classId = fstest::kClassIdHex;
  const std::string fileFixed = fstest::kFileFixedHex;
  const std::string widePart = std::string(fstest::kWidePartStartHex) + fstest::kWidePartEndHex;
  const std::string recycleBin = fstest::kRecycleBinHex;
  // The name "AB" runs straight into the two bytes of the offset, with no UTF-16 zero between
  // them.
  const std::string widePartUnended = std::string(fstest::kWidePartStartHex) + "41004200" + "1200";
  // A part whose size does not reach the item's end: the shell takes no UTF-16 part.
  std::string widePartOther = widePart;
  // Digit 8 is where the part's size begins, behind the four bytes of the names. The size goes
  // from 26 to 27, so from offset 18 the part would end at 45 while the item ends at 44. The item
  // then counts as one with two plain names, which are both ended.
  widePartOther.replace(8, 2, "1b");
  struct Case {
    const char* what;
    std::string hex;
    // Whether the reader has to accept the item; if not, it has to throw CURIFormatError.
    bool whole;
  };
  // The rows mostly come in pairs around one missing byte. A file's last two bytes are read as an
  // offset, low byte first: "4200" is 66, past an item of 20 bytes, and "1000" is 16, which leaves
  // four bytes, too few for a part. An applet's two offsets count bytes from the start of its
  // names, so with "0200" and "0400" the names "a", "b" and "c" start at 0, 2 and 4. A last name
  // may use the list's terminator as its end, but not a following item's size field.
  std::vector<Case> cases = {
      {"a lone file-system type", "31", false},
      {"a folder without a name", "31" + fileFixed, false},
      {"a folder whose name has no end", "31" + fileFixed + "4142", false},
      {"a folder without its short name", "31" + fileFixed + "414200", false},
      {"a folder with both names", "31" + fileFixed + "41420000", true},
      {"a file with both names", "32" + fileFixed + "414200410000", true},
      {"a file whose last two bytes point past it", "32" + fileFixed + "414200414200", false},
      {"a file too short for the UTF-16 part its last bytes point at",
       "32" + fileFixed +
           "41004100"
           "1000",
       false},
      {"a file with a UTF-16 part", "32" + fileFixed + widePart, true},
      {"a file whose UTF-16 name runs into the part's offset", "32" + fileFixed + widePartUnended,
       false},
      {"a UTF-16 part that is not the item's end", "32" + fileFixed + widePartOther, true},
      {"a file without its short name", "32" + fileFixed + "414200", false},
      {"the long-name-only kind with its name", "30" + fileFixed + "4100", true},
      {"a UTF-16 name cut within its end", "34" + fileFixed + "410000", false},
      {"a UTF-16 name with its end", "34" + fileFixed + "41000000", true},
      {"another file-system kind with a name", "36" + fileFixed + "4100", true},
      {"a help-store entry without its short name", "61" + fileFixed + "4100", false},
      {"a help-store entry with both names", "61" + fileFixed + "410000", true},
      {"a history entry without a name", "b1" + fileFixed, false},
      {"a history entry with both names", "b1" + fileFixed + "410000", true},
      {"a computer entry without a name", "420000", false},
      {"a computer entry with a name", "42000000", true},
      {"a share entry with a name", "c300005c00", true},
      {"a workgroup with one name", "4100004100", false},
      {"a workgroup with both names", "410000410000", true},
      {"an applet with its names",
       "00"
       "00"
       "00000000"
       "0200"
       "0400"
       "6100"
       "6200"
       "6300",
       true},
      {"an applet without a file name",
       "00"
       "00"
       "00000000"
       "0000"
       "0000",
       false},
      {"an applet whose comment lies beyond it",
       "00"
       "00"
       "00000000"
       "0200"
       "4000"
       "6100"
       "6200",
       false},
      {"an applet whose display name has no end, before another item",
       "00"
       "00"
       "00000000"
       "0200"
       "0000"
       "6100"
       "62"
       "/abcd",
       false},
      // The shell's own applets end their comment with the list's end.
      {"an applet whose comment runs to the end of the list",
       "00"
       "00"
       "00000000"
       "0200"
       "0400"
       "6100"
       "6200"
       "63",
       true},
      {"an applet whose comment lies beyond the end of the list",
       "00"
       "00"
       "00000000"
       "0200"
       "0600"
       "6100"
       "6200"
       "63",
       false},
      // The find data of a deleted entry has other bytes where an applet has offsets.
      {"an entry of the recycle bin", recycleBin + "/" + fstest::binEntryHex(595), true},
      {"an entry of the recycle bin cut short", recycleBin + "/" + fstest::binEntryHex(594), false},
      {"one byte of an unknown kind", "ab", false},
      {"two bytes of an unknown kind", "abcd", true},
      {"a short item after a whole one", "1f" + classId + "/32", false},
      {"an empty item", "%2F", true},
  };
  // These three kinds are followed by the 17 bytes of kClassIdHex. Two digits make a byte, so
  // cutting two leaves the item one byte short.
  for (const char* kind : {"1f", "2e", "70"}) {
    cases.push_back({"a lone class-id type", kind, false});
    cases.push_back(
        {"a class id one byte short", kind + classId.substr(0, classId.size() - 2), false});
    cases.push_back({"a whole class id", kind + classId, true});
    cases.push_back({"a class id with more after it", kind + classId + "00", true});
  }
  // "433a5c" is "C:\" in ASCII, and the name is whole only with the zero byte after it.
  for (const char* kind : {"23", "25", "29", "2f"}) {
    cases.push_back({"a lone drive type", kind, false});
    cases.push_back({"a drive name without its end", std::string(kind) + "433a5c", false});
    cases.push_back({"a drive name", std::string(kind) + "433a5c00", true});
  }
  for (const Case& c : cases) {
    // The full URI goes into the trace because several rows made by the loops share the same
    // description.
    SCOPED_TRACE(std::string(c.what) + ": shellid:/" + c.hex);
    if (c.whole) {
      EXPECT_NO_THROW(uriToItemIDList(uri("shellid:/" + c.hex)));
    } else {
      EXPECT_THROW(uriToItemIDList(uri("shellid:/" + c.hex)), CURIFormatError);
    }
  }
}

// The size field of an item holds at most 65535 bytes, itself included.
TEST(ShellIdURITest, AnItemTooLongForItsSizeFieldIsRefused) {
  // 65533 data bytes and the two of the size field make 65535, the most a 16-bit size can hold.
  const std::string largest(2 * 65533, 'e');
  P<CItemIDList> list = uriToItemIDList(uri("shellid:/" + largest));
  ASSERT_EQ(itemsOf(*list).size(), 1u);
  EXPECT_EQ(itemsOf(*list)[0].first, 65535);

  // One byte more needs a size of 65536, which would wrap to 0 in 16 bits, the value that ends a
  // list. It is refused after another item as well as alone.
  const std::string tooLong(2 * 65534, 'e');
  EXPECT_THROW(uriToItemIDList(uri("shellid:/01/" + tooLong)), CURIFormatError);
  EXPECT_THROW(uriToItemIDList(uri("shellid:/" + tooLong + "0")), CURIFormatError);
  // An odd digit more does not make another byte.
  EXPECT_NO_THROW(uriToItemIDList(uri("shellid:/" + largest + "0")));
}

TEST(ShellIdURITest, LongListsRoundTripThroughTheirText) {
  Items items;
  // Items of many kinds, each ended by two zeros, so that the names the shell reads of
  // some of them end inside them.
  for (int i = 0; i < 40; ++i) {
    // The lengths run from 500 to 539 bytes and the first bytes from 0x40 to 0xb5 in steps of
    // three, so no two items are alike and a lost or swapped one shows.
    Bytes item(size_t(500 + i), uint8_t(0x40 + i * 3));
    item[item.size() - 2] = item[item.size() - 1] = 0;
    items.push_back(item);
  }
  P<IURI> shellId = itemIDListToShellIdURI(*listOf(items), true);
  P<CItemIDList> back = uriToItemIDList(shellId);
  EXPECT_EQ(itemsOf(*back), itemsOf(*listOf(items)));
  EXPECT_EQ(text(itemIDListToShellIdURI(*back, true)), text(shellId));
}

// ---- The shell's own lists ----

std::wstring shellPath(int csidl) {
  wchar_t buffer[MAX_PATH] = {0};
  // The buffer must hold MAX_PATH characters, as the call is not told its size. EXPECT is used
  // because ASSERT would return without a value, which this function cannot do.
  EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, buffer)));
  return buffer;
}

std::string withBackslash(const std::wstring& path) {
  std::wstring result = path;
  // A drive's root already ends with a backslash and must not get a second one.
  if (result.empty() || result.back() != L'\\') result += L'\\';
  return text(String::fromWChar(result.c_str()));
}

TEST(ShellIdURITest, TheDesktopIsTheRootOfTheShell) {
  EXPECT_EQ(text(specialFolderShellIdURI(CSIDL_DESKTOP)), "shellid:/");
  P<IURI> desktop = shellIdURIToFileURI(uri("shellid:/"));
  // The root holds no list, yet as a file URI it becomes the folder of the user's desktop.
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
    // "shellid:/" would mean that the folder's items were lost and the desktop was named instead.
    EXPECT_NE(text(shellId), "shellid:/");
    P<CItemIDList> list = uriToItemIDList(shellId);
    EXPECT_EQ(text(itemIDListToShellIdURI(*list, true)), text(shellId));
    const std::string path = withBackslash(shellPath(csidl));
    // With true the path comes back in folder form, ending with a backslash, so the expected path
    // needs one too.
    EXPECT_EQ(text(pathFromItemIDList(*list, true)), path);
    EXPECT_EQ(text(shellIdURIToFileURI(shellId)), text(windowsPathToURI(String(path.c_str()))));
  }
}

TEST(ShellIdURITest, ItemsWithoutAPathAreReported) {
  // The computer is a folder of the shell only and has no place in the file system.
  P<CItemIDList> computer = specialFolderItemIDList(CSIDL_DRIVES);
  ASSERT_TRUE(computer);
  try {
    pathFromItemIDList(*computer, true);
    ADD_FAILURE() << "no error";
  } catch (const CError& error) {
    EXPECT_EQ(text(error.getDescription()), "The ITEMIDLIST does not refer to a path.");
  }
  // No list has no path here, although shellIdURIToFileURI turns "shellid:/" into the desktop's
  // folder.
  EXPECT_THROW(pathFromItemIDList(CItemIDList(), false), CError);
}

TEST(ShellIdURITest, OrdinaryPathsRoundTripThroughShellIdURIs) {
  testsupport::TempFolder temp;
  const std::wstring names[] = {L"plain.txt", L"Gr\u00fc\u00dfe \u65e5\u672c.txt",
                                L"deep\\er\\and deeper\\still.txt"};
  for (const std::wstring& name : names) {
    std::filesystem::path path = temp.path("") / name;
    // The third name has folders of its own, which must exist before the file can be created.
    std::filesystem::create_directories(path.parent_path());
    { std::ofstream(path) << "x"; }
    SCOPED_TRACE(path.string());
    // The shell makes a list only for a path it can find, so the file has to be there by now. The
    // list object below takes the result over and frees it.
    LPITEMIDLIST shellList = ILCreateFromPathW(path.wstring().c_str());
    ASSERT_NE(shellList, nullptr);
    CItemIDList list(shellList, false);

    P<IURI> shellId = itemIDListToShellIdURI(list, false);
    EXPECT_FALSE(shellId->isFolder());
    P<CItemIDList> back = uriToItemIDList(shellId);
    // The bytes are compared before the path, since different items could still lead to the same
    // file.
    EXPECT_EQ(itemsOf(*back), itemsOf(list));
    EXPECT_EQ(text(pathFromItemIDList(*back, false)),
              text(String::fromWChar(path.wstring().c_str())));
    P<IURI> file = shellIdURIToFileURI(shellId);
    EXPECT_EQ(text(file), text(windowsPathToURI(String::fromWChar(path.wstring().c_str()))));
    // The same items asked for as a folder differ by the final "/" alone; the flag decides this,
    // not what lies on the disk.
    EXPECT_EQ(text(fileURIFromItemIDList(*back, true)), text(file) + "/");
  }
}

TEST(ShellIdURITest, FileURIsPassAndOtherSchemesAreRefused) {
  P<IURI> file = uri("file:///C:/windows/");
  // The pointers are compared: a file URI comes back as the same object, not as an equal copy.
  EXPECT_EQ(shellIdURIToFileURI(file).get(), file.get());
  try {
    shellIdURIToFileURI(uri("fake:/x"));
    ADD_FAILURE() << "no error";
  } catch (const CURITypeNotSupportedError& error) {
    EXPECT_EQ(text(error.getDescription()), "This type URI is not supported.");
  }
}

}  // namespace

namespace {

// Every list the shell gives for the items it lists in a folder and, down to the depth,
// in the folders among them.
void collectShellLists(IShellFolder* folder, const CItemIDList& base, int depth,
                       std::vector<P<CItemIDList>>& lists) {
  IEnumIDList* children = nullptr;
  const SHCONTF flags = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
  // A folder with nothing to list may answer S_FALSE and give no enumerator, so a plain SUCCEEDED
  // test would not be enough.
  if (folder->EnumObjects(nullptr, flags, &children) != S_OK || !children) return;
  LPITEMIDLIST child = nullptr;
  // At most 200 children of a folder are taken, which bounds the work on a machine with crowded
  // folders.
  for (int taken = 0; taken < 200 && children->Next(1, &child, nullptr) == S_OK; ++taken) {
    // Owns the child's list from here on.
    const CItemIDList childList(child, false);
    // The shell gives a child relative to its folder. Appended to a copy of the base, it becomes a
    // full list from the desktop, which is the form a shell-id URI holds.
    P<CItemIDList> list = make<CItemIDList>(base);
    list->appendList(childList);
    lists.push_back(list);
    SFGAOF attributes = SFGAO_FOLDER;
    // The raw pointer stays valid until the end of this pass, as childList owns its block.
    LPCITEMIDLIST items[] = {child};
    IShellFolder* sub = nullptr;
    // The depth is checked first, so at the last level no folder is opened. The attributes go in
    // as the question and come back as the answer, hence the test of the flag after the call.
    if (depth > 1 && SUCCEEDED(folder->GetAttributesOf(1, items, &attributes)) &&
        (attributes & SFGAO_FOLDER) &&
        SUCCEEDED(folder->BindToObject(child, nullptr, IID_IShellFolder,
                                       reinterpret_cast<void**>(&sub)))) {
      collectShellLists(sub, *list, depth - 1, lists);
      sub->Release();
    }
  }
  children->Release();
}

// The lists the desktop folder makes of parsing names.
P<CItemIDList> parsedList(IShellFolder* desktop, const std::wstring& name) {
  LPITEMIDLIST parsed = nullptr;
  // ParseDisplayName takes a writable buffer, so the name is copied. A name the shell cannot
  // parse, such as a drive that is not there, gives null and the caller leaves it out.
  std::wstring buffer = name;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, &buffer[0], nullptr, &parsed, nullptr)))
    return nullptr;
  return make<CItemIDList>(parsed, false);
}

}  // namespace

// Lists the shell itself makes, of the desktop's items and what they hold (the computer's
// drives, the recycle bin's entries), of the control panel's applets, of parsed paths with long and
// short names and of class-id names, read back from their shell-id text as the same bytes.
TEST(ShellIdURITest, ListsTheShellMakesRoundTripThroughShellIdURIs) {
  CoInitialize(nullptr);
  testsupport::TempFolder temp;
  // The names range from one letter to one too long for the 8.3 form, with spaces, capitals and
  // letters outside ASCII, as the items hold both a short and a long name.
  std::vector<std::wstring> names = {L"a",
                                     L"ab",
                                     L"abc.txt",
                                     L"abcd.txt",
                                     L"long name with spaces.text",
                                     L"Gr\u00fc\u00dfe.txt",
                                     L"sub folder",
                                     L"UPPER.TXT"};
  for (const std::wstring& name : names) {
    const std::filesystem::path path = temp.path("") / name;
    if (name == L"sub folder") {
      std::filesystem::create_directories(path);
    } else {
      std::ofstream(path) << "x";
    }
  }
  // An entry of the recycle bin of the test's own.
  const std::filesystem::path deleted = temp.path("deleted.txt");
  { std::ofstream(deleted) << "x"; }
  // The shell reads a list of paths that ends with two zeros. This adds one, and c_str supplies
  // the other.
  const std::wstring from = deleted.wstring() + L'\0';
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // FOF_ALLOWUNDO sends the file to the recycle bin instead of erasing it. The other flags keep
  // dialogs away, which would stop the test until someone answered.
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  ASSERT_EQ(SHFileOperationW(&operation), 0);
  IShellFolder* desktop = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetDesktopFolder(&desktop)));
  std::vector<P<CItemIDList>> lists;
  // Depth 2 takes the desktop's items and the children of the folders among them, but nothing
  // below.
  collectShellLists(desktop, CItemIDList(), 2, lists);
  for (int csidl : {CSIDL_CONTROLS, CSIDL_BITBUCKET}) {
    P<CItemIDList> special = specialFolderItemIDList(csidl);
    IShellFolder* folder = nullptr;
    // The shell may not offer a folder, or may refuse to open it; it is then passed over, and the
    // counts further down notice if nothing came of it.
    if (special && SUCCEEDED(desktop->BindToObject(special->getList(), nullptr, IID_IShellFolder,
                                                   reinterpret_cast<void**>(&folder)))) {
      collectShellLists(folder, *special, 1, lists);
      folder->Release();
    }
  }
  for (int csidl : {CSIDL_DRIVES, CSIDL_NETWORK, CSIDL_CONTROLS, CSIDL_PRINTERS, CSIDL_BITBUCKET,
                    CSIDL_PERSONAL}) {
    if (P<CItemIDList> special = specialFolderItemIDList(csidl)) lists.push_back(special);
  }
  const std::wstring folder = temp.path("").wstring();
  std::vector<std::wstring> parsed = {L"C:\\", L"Z:\\", folder,
                                      L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}",
                                      L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\C:\\"};
  for (const std::wstring& name : names) {
    parsed.push_back(folder + L"\\" + name);
    wchar_t shortPath[MAX_PATH];
    // The call gives 0 when it fails, and then only the long path is parsed.
    if (GetShortPathNameW((folder + L"\\" + name).c_str(), shortPath, MAX_PATH)) {
      parsed.push_back(shortPath);
    }
  }
  for (const std::wstring& name : parsed) {
    if (P<CItemIDList> list = parsedList(desktop, name)) lists.push_back(list);
  }
  desktop->Release();
  // Each parsed name adds one list at most, so a larger count proves that the shell's own folders
  // gave some too.
  ASSERT_GT(lists.size(), parsed.size());
  // The kind that is an applet in the control panel and an entry in the recycle bin.
  const std::string inBin = "shellid:/" + std::string(fstest::kRecycleBinHex) + "/00";
  // This is looked for anywhere in the text, as the control panel can stand below other items,
  // while a bin entry must start with the bin's own item.
  const std::string inControlPanel = "2020ec21ea3a6910a2dd08002b30309d/00";
  int binEntries = 0;
  int applets = 0;
  for (const P<CItemIDList>& list : lists) {
    const std::string shellId = text(itemIDListToShellIdURI(*list, false));
    binEntries += shellId.compare(0, inBin.size(), inBin) == 0;
    applets += shellId.find(inControlPanel) != std::string::npos;
  }
  // Without these two checks the round trip below could pass without having met either meaning of
  // kind 00.
  EXPECT_GT(binEntries, 0);
  EXPECT_GT(applets, 0);
  for (const P<CItemIDList>& list : lists) {
    for (bool folderForm : {false, true}) {
      P<IURI> shellId = itemIDListToShellIdURI(*list, folderForm);
      SCOPED_TRACE(text(shellId));
      P<CItemIDList> back;
      // The assignment is skipped when the reader throws, so back stays null and the loop goes on
      // to report the other lists too.
      EXPECT_NO_THROW(back = uriToItemIDList(shellId));
      if (back) {
        EXPECT_EQ(itemsOf(*back), itemsOf(*list));
      }
    }
  }
}
