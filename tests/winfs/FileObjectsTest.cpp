/*
 * Checks which kind of file object or cursor the file system gives for a URI, going by its scheme:
 * file URIs lead to disk objects, shellid URIs to the desktop or a shell item, and http is
 * refused. Tests build real entries in a TempFolder, turn them into URIs, and compare the names a
 * cursor delivers as sets, so the order of the listing does not matter. The last test covers
 * undoable deletion of items that do not exist.
 */
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <set>
#include <string>

#include "WinFsTestSupport.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/win32/CDesktopFileObject.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/CFileSystemFileObject.h"
#include "vemo/win32/CShellFileObject.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/ShellIdURI.h"

using namespace vemo;
using namespace winfstest;
using testsupport::TempFolder;
using vemo::win32::CFileSystem;

namespace {

// A cursor stands before its first entry, so next comes before each getName; an empty folder gives
// an empty set.
std::set<std::string> namesOf(const P<IFileObjectCursor>& cursor) {
  std::set<std::string> names;
  while (cursor->next()) names.insert(utf8(cursor->getName()));
  return names;
}

// The shellid URI of a folder on disk.
P<IURI> shellIdOf(const std::filesystem::path& folder) {
  // Goes from path to item list to URI, so the folder has to exist for the shell to find it.
  P<win32::CItemIDList> list = win32::pathToItemIDList(String::fromWChar(folder.wstring().c_str()));
  return win32::itemIDListToShellIdURI(*list, true);
}

}  // namespace

TEST(WindowsFileObjects, FileURIsGiveDiskObjects) {
  TempFolder folder;
  folder.write("item.txt", "12345");
  P<CFileSystem> fs = make<CFileSystem>();
  P<IFileObject> item = fs->getFileObject(folder.uri("item.txt"));
  // The cast checks the concrete class behind the interface, which the answers of isFile and
  // getSize alone would not show.
  ASSERT_TRUE(dynamic_cast<win32::CFileSystemFileObject*>(item.get()));
  EXPECT_TRUE(item->isFile());
  EXPECT_EQ(5u, item->getSize());
  EXPECT_TRUE(fs->getFileObject(folder.uri(""))->isFolder());
  EXPECT_THROW(fs->getFileObject(folder.uri("missing.txt")), CFileNotFoundError);
  EXPECT_THROW(fs->getFileObject(uriOf(std::string("http://host/item.txt"))),
               CURITypeNotSupportedError);
}

TEST(WindowsFileObjects, ShellIdURIsGiveTheDesktopOrAnItemOfItsFolder) {
  P<CFileSystem> fs = make<CFileSystem>();
  P<IFileObject> desktop = fs->getFileObject(uriOf(std::string("shellid:/")));
  EXPECT_TRUE(dynamic_cast<win32::CDesktopFileObject*>(desktop.get()));

  // The computer folder has no path on disk, so it can be reached only through its shell
  // identifier.
  P<IURI> computer = win32::specialFolderShellIdURI(CSIDL_DRIVES);
  ASSERT_TRUE(computer);
  P<IFileObject> item = fs->getFileObject(computer);
  ASSERT_TRUE(dynamic_cast<win32::CShellFileObject*>(item.get()));
  EXPECT_TRUE(item->isFolder());
  EXPECT_TRUE(item->isContainer());
}

TEST(WindowsFileObjects, FolderCursorListsTheMatchingEntriesOfAFileOrShellIdFolder) {
  TempFolder folder;
  folder.write("one.txt", "1");
  folder.write("two.txt", "2");
  folder.write("three.wav", "3");
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_EQ((std::set<std::string>{"one.txt", "two.txt"}),
            namesOf(fs->getFolderCursor(folder.uri(""), String("*.txt"))));
  // A null pattern lists every entry, and the shellid URI of a disk folder gives the same file
  // names as its file URI would.
  EXPECT_EQ((std::set<std::string>{"one.txt", "three.wav", "two.txt"}),
            namesOf(fs->getFolderCursor(shellIdOf(folder.path("")), String(null))));
  EXPECT_THROW(fs->getFolderCursor(uriOf(std::string("http://host/")), String(null)),
               CURITypeNotSupportedError);
}

TEST(WindowsFileObjects, ShellFolderCursorListsTheItemsOfTheFolder) {
  TempFolder folder;
  folder.write("one.txt", "1");
  std::filesystem::create_directories(folder.path("sub"));
  P<CFileSystem> fs = make<CFileSystem>();
  std::set<std::string> names = namesOf(fs->getShellFolderCursor(shellIdOf(folder.path(""))));
  // The file is only counted, because the shell may show its name without the extension, depending
  // on the user's settings.
  EXPECT_EQ(2u, names.size());
  EXPECT_EQ(1u, names.count("sub"));
}

TEST(WindowsFileObjects, UndoableDeletionOfAMissingItemAnswersFalse) {
  TempFolder folder;
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_FALSE(fs->deleteFile(folder.uri("missing.txt"), true));
  EXPECT_FALSE(fs->deleteFolder(folder.uri("missing/"), true));
  // The parent is missing here as well, and that too is answered with false instead of an error.
  EXPECT_FALSE(fs->deleteFolderTree(folder.uri("missing/deeper/"), true));
}
