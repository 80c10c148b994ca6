/*
 * Checks the Windows services of the facade: item ID lists, shell folders, the recycle bin test
 * and library versions. The split tests build lists from raw bytes with listOf and turn the
 * results back with bytesOf, so that lists compare as plain vectors. The path tests get theirs
 * from the shell through parse. Lists made by the facade go back through freeItemIDList, those
 * from parse through CoTaskMemFree.
 */
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/Cast.h"
#include "vemo/win32/CSystem.h"

using namespace vemo;
using namespace vemo::win32;
using testsupport::TempFolder;
using testsupport::text;

namespace {

typedef std::vector<BYTE> Bytes;

// The pointer is borrowed from the shared facade, so callers do not release it.
IWin32System* win32System() { return cast<IWin32System>(getSystem()); }

// The bytes of a list up to and with its terminator.
Bytes bytesOf(const ITEMIDLIST* list) {
  const BYTE* start = reinterpret_cast<const BYTE*>(list);
  const BYTE* item = start;
  // An item starts with a 16-bit cb that counts the whole item, itself included, and a cb of 0
  // ends the list. For 5 0 a b c 0 0 the walk steps from offset 0 to 5 and stops.
  while (reinterpret_cast<const SHITEMID*>(item)->cb != 0) {
    item += reinterpret_cast<const SHITEMID*>(item)->cb;
  }
  // The two extra bytes take in the terminator, so the empty list gives 0 0 and not an empty
  // vector.
  return Bytes(start, item + sizeof(USHORT));
}

// A list in shell memory holding exactly these bytes.
ITEMIDLIST* listOf(const Bytes& bytes) {
  // Nothing is appended here, so the bytes must already end with a terminator. The caller owns the
  // block.
  void* block = win32System()->allocItemIDList(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  return static_cast<ITEMIDLIST*>(block);
}

// The first two bytes of an item are its cb in little-endian order: kFirst has 2 + 3 = 5 bytes,
// kSecond 2 + 1 = 3. Neither has a terminator, so they must pass through joined before listOf or
// bytesOf sees them.
const Bytes kEmpty = {0, 0};
const Bytes kFirst = {5, 0, 'a', 'b', 'c'};
const Bytes kSecond = {3, 0, 'z'};

Bytes joined(std::initializer_list<Bytes> items) {
  Bytes result;
  for (const Bytes& item : items) result.insert(result.end(), item.begin(), item.end());
  result.insert(result.end(), kEmpty.begin(), kEmpty.end());
  return result;
}

// Both halves are lists of their own with their own terminator. A single item has the empty list
// as its parent, and the empty list splits into two empty lists, not into null pointers.
TEST(FacadeItemIDLists, SplitGivesTheParentAndTheLastItem) {
  struct Case {
    const char* name;
    Bytes list;
    Bytes parent;
    Bytes last;
  };
  const Case cases[] = {
      {"two items", joined({kFirst, kSecond}), joined({kFirst}), joined({kSecond})},
      {"one item", joined({kFirst}), kEmpty, joined({kFirst})},
      {"the empty list", kEmpty, kEmpty, kEmpty},
  };
  IWin32System* system = win32System();
  for (const Case& c : cases) {
    ITEMIDLIST* list = listOf(c.list);
    ITEMIDLIST* last = nullptr;
    ITEMIDLIST* parent = system->splitItemIDList(list, &last);
    ASSERT_NE(nullptr, parent) << c.name;
    ASSERT_NE(nullptr, last) << c.name;
    EXPECT_EQ(c.parent, bytesOf(parent)) << c.name;
    EXPECT_EQ(c.last, bytesOf(last)) << c.name;
    // Null is allowed for the second argument and must not change the parent.
    ITEMIDLIST* alone = system->splitItemIDList(list, nullptr);
    EXPECT_EQ(c.parent, bytesOf(alone)) << c.name << ", without asking for the last item";
    ITEMIDLIST* copy = system->copyItemIDList(list);
    EXPECT_NE(list, copy) << c.name;
    // The copy is taken after two splits, so this also shows that splitting leaves its input
    // unchanged.
    EXPECT_EQ(c.list, bytesOf(copy)) << c.name;
    for (ITEMIDLIST* made : {list, last, parent, alone, copy}) {
      EXPECT_GE(system->freeItemIDList(made), 0) << c.name;
    }
  }
}

// The shell's list of a path, in task memory.
ITEMIDLIST* parse(const std::wstring& path) {
  ITEMIDLIST* list = nullptr;
  if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &list, 0, nullptr))) return nullptr;
  return list;
}

TEST(FacadeShellItems, PathsOfItems) {
  TempFolder folder;
  folder.write("song.opus", "x");
  IWin32System* system = win32System();
  ITEMIDLIST* folderList = parse(folder.path("").wstring());
  ITEMIDLIST* fileList = parse(folder.path("song.opus").wstring());
  ASSERT_NE(nullptr, folderList);
  ASSERT_NE(nullptr, fileList);

  const std::string folderPath = text(system->getPathFromItemIDList(folderList, false));
  ASSERT_FALSE(folderPath.empty());
  // A folder's path comes with a closing backslash. The assertion before this keeps back() away
  // from an empty string.
  EXPECT_EQ('\\', folderPath.back()) << folderPath;
  const std::string filePath = text(system->getPathFromItemIDList(fileList, true));
  EXPECT_EQ("song.opus", filePath.substr(filePath.size() - 9)) << filePath;
  P<IURI> fileUri = system->getURIFromItemIDList(fileList, false);
  ASSERT_TRUE(fileUri);
  EXPECT_TRUE(fileUri->isScheme(String("file")));

  // The flag decides what a list that is no shortcut gives: null with false, a copy of the list
  // with true. The caller frees that copy.
  ITEMIDLIST* notLink = system->getShortcutTarget(fileList, false);
  EXPECT_EQ(nullptr, notLink) << "a plain file is no shortcut";
  ITEMIDLIST* copy = system->getShortcutTarget(fileList, true);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(bytesOf(fileList), bytesOf(copy));
  system->freeItemIDList(copy);
  CoTaskMemFree(folderList);
  CoTaskMemFree(fileList);
}

TEST(FacadeShellItems, TheEmptyListBindsToTheDesktop) {
  IWin32System* system = win32System();
  IShellFolder* desktop = system->getDesktopShellFolder();
  ASSERT_NE(nullptr, desktop);
  // getDesktopShellFolder and bindToFolder hand out a counted reference, so both folders are
  // released here.
  desktop->Release();
  ITEMIDLIST* empty = listOf(kEmpty);
  IShellFolder* bound = static_cast<IShellFolder*>(system->bindToFolder(empty, IID_IShellFolder));
  ASSERT_NE(nullptr, bound);
  bound->Release();
  system->freeItemIDList(empty);
}

// A folder with a path comes as a file URI that ends in a slash. The computer has no path, so it
// comes under the shellid scheme.
TEST(FacadeShellItems, ShellFoldersWithAndWithoutPaths) {
  IWin32System* system = win32System();
  P<IURI> documents = system->getShellFolderURI(CSIDL_PERSONAL);
  ASSERT_TRUE(documents);
  EXPECT_TRUE(documents->isScheme(String("file")));
  const std::string documentsText = text(documents->toString());
  EXPECT_EQ('/', documentsText.back()) << documentsText;
  P<IURI> computer = system->getShellFolderURI(CSIDL_DRIVES);
  ASSERT_TRUE(computer);
  EXPECT_TRUE(computer->isScheme(String("shellid"))) << text(computer->toString());
}

TEST(FacadeShellItems, OrdinaryFoldersAndUnknownPathsAreNoRecycleBin) {
  TempFolder folder;
  IWin32System* system = win32System();
  P<IURI> ordinary = windowsPathToURI(String::fromWChar(folder.path("").wstring().c_str()));
  EXPECT_FALSE(system->isRecycleBin(ordinary.get()));
  // A path that leads nowhere must answer false and not throw.
  P<IURI> unknown = windowsPathToURI(String("Q:\\no\\such\\place"));
  EXPECT_FALSE(system->isRecycleBin(unknown.get()));
}

// A version holds the major number in the upper 16 bits and the minor in the lower, so 4.0 is
// 0x40000. getDllVersion answers 0 both for a missing library and for one without a version
// function.
TEST(FacadeDllVersions, VersionsOfLibraries) {
  IWin32System* system = win32System();
  EXPECT_NE(0u, system->getDllVersion(String("shell32.dll")));
  EXPECT_EQ(0u, system->getDllVersion(String("kernel32.dll"))) << "no version function";
  EXPECT_EQ(0u, system->getDllVersion(String("no-such-library-here.dll")));

  const uint32_t comctl32 = system->getComctl32Version();
  EXPECT_GE(comctl32, 0x40000u) << "a library without an answer counts as 4.0";
  EXPECT_EQ(comctl32, system->getComctl32Version());
  EXPECT_TRUE(system->isComctl32VersionAtLeast(4, 0));
  EXPECT_FALSE(system->isComctl32VersionAtLeast(0x7FFF, 0));
  const int major = static_cast<int>(system->getShell32Version() >> 16);
  const int minor = static_cast<int>(system->getShell32Version() & 0xFFFF);
  EXPECT_TRUE(system->isShell32VersionAtLeast(major, minor));
  // One minor step above the reported version must already fail: if the library reports 6.0,
  // asking for 6.0 succeeds and 6.1 does not.
  EXPECT_FALSE(system->isShell32VersionAtLeast(major, minor + 1));
  EXPECT_TRUE(system->isShlwapiVersionAtLeast(4, 0));
}

}  // namespace
