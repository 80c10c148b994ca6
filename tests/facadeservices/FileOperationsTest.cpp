#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FacadeFileSystems.h"
#include "FacadeServicesTestSupport.h"
#include "FacadeTestSystem.h"
#include "tests/support/TempFolder.h"
#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CMoveLeftoverError.h"
#include "vemo/IFileTimes.h"
#include "vemo/IStreamManager.h"
#include "vemo/win32/WinHandle.h"

namespace facadetest {
namespace {

namespace fs = std::filesystem;

// The facade's file operations over the test's own disk file system and a manager with
// a file system in memory under "mem".
class FileOperationsTest : public FacadeFileSystemsTest {};

TEST_F(FileOperationsTest, FilesAndFoldersExist) {
  temp.write("file.txt", "12345");
  fs::create_directory(temp.path("folder"));
  struct Case {
    std::string name;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {"file.txt", true, false}, {"folder", false, true},    {"folder/", false, true},
      {"missing", false, false}, {"missing/", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(system->fileExists(uri(c.name)), c.file) << c.name;
    EXPECT_EQ(system->folderExists(uri(c.name)), c.folder) << c.name;
  }
  EXPECT_FALSE(system->folderExists(make<CURI>()));
  EXPECT_EQ(system->getFileSize(uri("file.txt")), 5);
  EXPECT_THROW(system->getFileSize(uri("missing")), vemo::CFileNotFoundError);
  P<vemo::IFileTimes> times = system->getFileTimes(uri("file.txt"));
  ASSERT_TRUE(times);
  EXPECT_GT(times->getLastWriteTime(), 0);
}

// A chain of folders made with the "\\?\" prefix, removed from the deepest up when the
// test ends (the library's own removal stops at paths that long).
class LongFolderChain {
 public:
  LongFolderChain(const fs::path& base, int depth) {
    std::wstring path = L"\\\\?\\" + base.wstring();
    while (path.back() == L'\\') path.pop_back();
    for (int i = 0; i < depth; ++i) {
      const std::string segment(50, char('a' + i));
      path += L"\\" + std::wstring(segment.begin(), segment.end());
      relative += segment + "/";
      if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) break;
      m_made.push_back(path);
    }
  }
  ~LongFolderChain() {
    for (auto at = m_made.rbegin(); at != m_made.rend(); ++at) RemoveDirectoryW(at->c_str());
  }
  LongFolderChain(const LongFolderChain&) = delete;
  LongFolderChain& operator=(const LongFolderChain&) = delete;
  bool complete(int depth) const { return m_made.size() == size_t(depth); }

  // The chain's path below the base, "/" separated, ending with "/".
  std::string relative;

 private:
  std::vector<std::wstring> m_made;
};

TEST_F(FileOperationsTest, DriveRootsAndLongPathsAreFolders) {
  EXPECT_TRUE(system->folderExists(make<CURI>(String("file:///C:/"))));
  // A path long enough to be given to Windows with the "\\?\" prefix.
  LongFolderChain chain(temp.path(""), 6);
  ASSERT_TRUE(chain.complete(6)) << GetLastError();
  const std::string& relative = chain.relative;
  P<IURI> folder = uri(relative);
  ASSERT_TRUE(text(system->uriToPath(folder, false)).rfind("\\\\?\\", 0) == 0)
      << text(system->uriToPath(folder, false));
  EXPECT_TRUE(system->folderExists(folder));
  EXPECT_TRUE(system->folderExists(uri(relative.substr(0, relative.size() - 1))));
  EXPECT_FALSE(system->folderExists(uri(relative + "not-there/")));
}

TEST_F(FileOperationsTest, OtherSchemesGoToTheManager) {
  memory->addFile("/m/data.bin", "abc");
  memory->addFolder("/m/sub/");
  EXPECT_TRUE(system->fileExists(memoryURI("/m/data.bin")));
  EXPECT_TRUE(system->folderExists(memoryURI("/m/sub/")));
  EXPECT_EQ(system->getFileSize(memoryURI("/m/data.bin")), 3);
  EXPECT_TRUE(own->calls.empty());
}

TEST_F(FileOperationsTest, InformationComesFromTheFileSystemOfTheURI) {
  system->getFileInformation(uri("a.dll"));
  system->getFileInformation(memoryURI("/m/b.dll"));
  EXPECT_EQ(own->calls, std::vector<std::string>{"getFileInformation " + text(uri("a.dll"))});
  EXPECT_EQ(memory->calls,
            std::vector<std::string>{"getFileInformation " + text(memoryURI("/m/b.dll"))});
}

TEST_F(FileOperationsTest, CopiesGoToTheOwnFileSystemOnlyBetweenFiles) {
  temp.write("a.txt", "local");
  memory->addFile("/m/b.txt", "remote");
  system->copyFile(uri("a.txt"), uri("c.txt"), false);
  EXPECT_EQ(temp.read("c.txt"), "local");
  ASSERT_EQ(own->calls.size(), 1u);
  EXPECT_EQ(own->calls[0].rfind("copyFile ", 0), 0u) << own->calls[0];
  own->calls.clear();
  // Between schemes the manager copies through the streams.
  system->copyFile(memoryURI("/m/b.txt"), uri("d.txt"), false);
  EXPECT_EQ(temp.read("d.txt"), "remote");
  system->copyFile(uri("a.txt"), memoryURI("/m/e.txt"), false);
  EXPECT_EQ(memory->content("/m/e.txt"), "local");
  for (const std::string& call : own->calls) EXPECT_EQ(call.find("copyFile"), std::string::npos);
}

TEST_F(FileOperationsTest, DeletesGoToTheirFileSystem) {
  struct Case {
    const char* what;
    bool (CFacadeTestSystem::*remove)(IURI*);
    bool undoable;
  };
  const Case cases[] = {
      {"file", &CFacadeTestSystem::deleteFile, false},
      {"file undoable", &CFacadeTestSystem::deleteFileUndoable, true},
      {"folder", &CFacadeTestSystem::deleteFolder, false},
      {"folder undoable", &CFacadeTestSystem::deleteFolderUndoable, true},
      {"folder tree", &CFacadeTestSystem::deleteFolderTree, false},
  };
  for (const Case& c : cases) {
    own->deletions.clear();
    memory->deletions.clear();
    temp.write("x", "x");
    memory->addFile("/m/x", "x");
    EXPECT_TRUE(((*system).*c.remove)(uri("x"))) << c.what;
    ((*system).*c.remove)(memoryURI("/m/x"));
    ASSERT_EQ(own->deletions.size(), 1u) << c.what;
    EXPECT_EQ(own->deletions[0].second, c.undoable) << c.what;
    ASSERT_EQ(memory->deletions.size(), 1u) << c.what;
    EXPECT_EQ(memory->deletions[0].second, c.undoable) << c.what;
  }
  // An empty URI is answered at once by the plain deletes.
  own->calls.clear();
  EXPECT_FALSE(system->deleteFile(make<CURI>()));
  EXPECT_FALSE(system->deleteFolder(make<CURI>()));
  EXPECT_FALSE(system->deleteFolderTree(make<CURI>()));
  EXPECT_TRUE(own->calls.empty());
  // Without an own file system a file URI is not deleted: the delete says it cannot be
  // done, naming itself, while other schemes still reach the manager.
  system->ownFileSystem = nullptr;
  temp.write("y", "y");
  try {
    system->deleteFile(uri("y"));
    ADD_FAILURE() << "no error";
  } catch (const vemo::CMethodNotImplementedError& error) {
    EXPECT_EQ(text(error.getMethod()), "CFacadeFileOperations::deleteFile");
  }
  EXPECT_TRUE(temp.exists("y"));
  memory->addFile("/m/y", "y");
  memory->deletions.clear();
  system->deleteFile(memoryURI("/m/y"));
  EXPECT_EQ(memory->deletions.size(), 1u);
}

TEST_F(FileOperationsTest, WithoutAnOwnFileSystemFileURIsNeedingItAreNotImplemented) {
  system->ownFileSystem = nullptr;
  temp.write("a.txt", "a");
  fs::create_directory(temp.path("folder"));
  struct Case {
    const char* method;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"copyFile", [&] { system->copyFile(uri("a.txt"), uri("b.txt"), false); }},
      {"deleteFileUndoable", [&] { system->deleteFileUndoable(uri("a.txt")); }},
      {"deleteFolder", [&] { system->deleteFolder(uri("folder/")); }},
      {"deleteFolderTree", [&] { system->deleteFolderTree(uri("folder/")); }},
      {"deleteFolderUndoable", [&] { system->deleteFolderUndoable(uri("folder/")); }},
      {"createFolder", [&] { system->createFolder(uri("new/"), false); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.method << ": no error";
    } catch (const vemo::CMethodNotImplementedError& error) {
      EXPECT_EQ(text(error.getMethod()), std::string("CFacadeFileOperations::") + c.method);
    }
  }
  EXPECT_TRUE(temp.exists("a.txt"));
  EXPECT_FALSE(temp.exists("b.txt"));
  EXPECT_TRUE(fs::is_directory(temp.path("folder")));
  EXPECT_FALSE(temp.exists("new"));
  // What Windows answers directly still works: existence, size, moves, information.
  EXPECT_TRUE(system->fileExists(uri("a.txt")));
  EXPECT_EQ(system->getFileSize(uri("a.txt")), 1);
  P<vemo::IFileInformation> information = system->getFileInformation(uri("a.txt"));
  ASSERT_TRUE(information);
  EXPECT_EQ(information->getFileSize(), 1);
  system->moveFile(uri("a.txt"), uri("c.txt"), false);
  EXPECT_TRUE(temp.exists("c.txt"));
}

TEST_F(FileOperationsTest, SizesOfPathsWithWildcardsAreNotFound) {
  temp.write("song.opus", "12345");
  for (const char* name : {"*.opus", "song.op?"}) {
    EXPECT_THROW(system->getFileSize(uri(name)), vemo::CFileNotFoundError) << name;
  }
  EXPECT_FALSE(system->fileExists(nullptr));
  EXPECT_FALSE(system->folderExists(nullptr));
}

TEST_F(FileOperationsTest, MovingAFileReportsProgressAroundTheMove) {
  temp.write("from.txt", "0123456789");
  P<CProgressRecord> progress = make<CProgressRecord>();
  progress->answer = false;  // a local move cannot be cancelled
  system->moveFile(uri("from.txt"), uri("to.txt"), false, progress);
  EXPECT_FALSE(temp.exists("from.txt"));
  EXPECT_EQ(temp.read("to.txt"), "0123456789");
  const std::vector<std::pair<int64_t, int64_t>> expected = {{0, 10}, {10, 10}};
  EXPECT_EQ(progress->calls, expected);

  // A missing source is reported before anything is asked of the listener.
  progress->calls.clear();
  EXPECT_THROW(system->moveFile(uri("from.txt"), uri("again.txt"), true, progress),
               vemo::CFileNotFoundError);
  EXPECT_TRUE(progress->calls.empty());
}

TEST_F(FileOperationsTest, MovingAFileOntoAnother) {
  temp.write("from.txt", "new");
  temp.write("to.txt", "old");
  try {
    system->moveFile(uri("from.txt"), uri("to.txt"), false);
    ADD_FAILURE() << "no error";
  } catch (const vemo::CFileError& error) {
    EXPECT_EQ(text(error.getDescription()), "Error moving file '" + text(uri("from.txt")) +
                                                "' to '" + text(uri("to.txt")) + "'.");
  }
  EXPECT_EQ(temp.read("from.txt"), "new");
  EXPECT_EQ(temp.read("to.txt"), "old");
  system->moveFile(uri("from.txt"), uri("to.txt"), true);
  EXPECT_FALSE(temp.exists("from.txt"));
  EXPECT_EQ(temp.read("to.txt"), "new");
}

// A move of Windows that refuses, as one does when the source turns out to be in use:
// it still answers "exists" to a plain move onto an existing destination.
BOOL WINAPI refusingMove(const wchar_t* from, const wchar_t* to, DWORD flags) {
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && GetFileAttributesW(to) != INVALID_FILE_ATTRIBUTES) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  (void)from;
  SetLastError(ERROR_SHARING_VIOLATION);
  return FALSE;
}

TEST_F(FileOperationsTest, AFileMoveThatFailsKeepsTheDestination) {
  temp.write("from.txt", "new");
  temp.write("to.txt", "old");
  system->mover = &refusingMove;
  EXPECT_THROW(system->moveFile(uri("from.txt"), uri("to.txt"), true), vemo::CFileError);
  EXPECT_EQ(temp.read("from.txt"), "new");
  EXPECT_EQ(temp.read("to.txt"), "old");
}

TEST_F(FileOperationsTest, AFileMoveFromALockedSourceKeepsTheDestination) {
  temp.write("from.txt", "new");
  temp.write("to.txt", "old");
  // Open without sharing the right to delete: the source cannot be moved.
  vemo::win32::WinHandle lock(CreateFileW(temp.path("from.txt").wstring().c_str(), GENERIC_READ,
                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock);
  EXPECT_THROW(system->moveFile(uri("from.txt"), uri("to.txt"), true), vemo::CFileError);
  lock.reset();
  EXPECT_EQ(temp.read("from.txt"), "new");
  EXPECT_EQ(temp.read("to.txt"), "old");
}

void makeTree(const testsupport::TempFolder& temp, const std::string& folder,
              const std::string& content) {
  fs::create_directories(temp.path(folder) / "inner");
  temp.write(folder + "/inner/file.txt", content);
}

// The entries of the test's folder, so that nothing left aside goes unseen.
std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileOperationsTest, MovingAFolder) {
  makeTree(temp, "from", "new");
  system->moveFolder(uri("from/"), uri("to/"), false);
  EXPECT_FALSE(temp.exists("from"));
  EXPECT_EQ(temp.read("to/inner/file.txt"), "new");

  makeTree(temp, "from", "newer");
  try {
    system->moveFolder(uri("from/"), uri("to/"), false);
    ADD_FAILURE() << "no error";
  } catch (const vemo::CFileError& error) {
    EXPECT_EQ(text(error.getDescription()),
              "Error moving folder '" + text(uri("from/")) + "' to '" + text(uri("to/")) + "'.");
  }
  EXPECT_EQ(temp.read("to/inner/file.txt"), "new");

  // Replacing: the old destination is gone, nothing is left beside it.
  system->moveFolder(uri("from/"), uri("to/"), true);
  EXPECT_EQ(temp.read("to/inner/file.txt"), "newer");
  EXPECT_EQ(entriesOf(temp.path("")), std::vector<std::string>{"to"});
}

// Lets the move of the destination aside (and back) through and fails every other one
// after a plain move onto the existing destination was refused.
struct MidwayFailure {
  static int calls;
  static BOOL WINAPI move(const wchar_t* from, const wchar_t* to, DWORD flags) {
    ++calls;
    const std::wstring target(to);
    const bool aside = target.find(L".moving-") != std::wstring::npos ||
                       std::wstring(from).find(L".moving-") != std::wstring::npos;
    if (aside) return MoveFileExW(from, to, flags);
    if (GetFileAttributesW(to) != INVALID_FILE_ATTRIBUTES) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
};
int MidwayFailure::calls = 0;

TEST_F(FileOperationsTest, AFolderMoveThatFailsMidwayRestoresTheDestination) {
  makeTree(temp, "from", "new");
  makeTree(temp, "to", "old");
  system->mover = &MidwayFailure::move;
  MidwayFailure::calls = 0;
  EXPECT_THROW(system->moveFolder(uri("from/"), uri("to/"), true), vemo::CFileError);
  // Refused, aside, the move itself, back.
  EXPECT_EQ(MidwayFailure::calls, 4);
  EXPECT_EQ(temp.read("to/inner/file.txt"), "old");
  EXPECT_EQ(temp.read("from/inner/file.txt"), "new");
  EXPECT_EQ(entriesOf(temp.path("")), (std::vector<std::string>{"from", "to"}));
}

// The aside name of the old destination beside it; empty when there is none.
std::string asideEntryOf(const fs::path& folder, const std::string& name) {
  for (const std::string& entry : entriesOf(folder)) {
    if (entry.compare(0, name.size() + 8, name + ".moving-") == 0) return entry;
  }
  return std::string();
}

// Replaces "to/" by "from/", which must raise an error of that type whose URI names the
// old destination under its aside name, as its text does; the aside name.
template <class Error>
std::string asideAfterReplacingMove(CFacadeTestSystem& system,
                                    const testsupport::TempFolder& temp) {
  vemo::P<vemo::IURI> named;
  std::string description = "no error";
  try {
    system.moveFolder(temp.uri("from/"), temp.uri("to/"), true);
  } catch (const Error& error) {
    named = error.getURI();
    description = text(error.getDescription());
  }
  const std::string aside = asideEntryOf(temp.path(""), "to");
  if (aside.empty()) return aside;
  const std::string asideText = text(temp.uri(aside + "/"));
  EXPECT_TRUE(named && text(named) == asideText) << description;
  EXPECT_NE(description.find(asideText), std::string::npos) << description;
  return aside;
}

// Lets only the move of the destination aside through: the folder's own move fails, and
// so does the move back.
struct NoWayBack {
  static BOOL WINAPI move(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (std::wstring(to).find(L".moving-") != std::wstring::npos) {
      return MoveFileExW(from, to, flags);
    }
    SetLastError(GetFileAttributesW(to) != INVALID_FILE_ATTRIBUTES ? ERROR_ALREADY_EXISTS
                                                                   : ERROR_ACCESS_DENIED);
    return FALSE;
  }
};

// The old destination cannot get its name back after the move failed: the error names
// where it is kept.
TEST_F(FileOperationsTest, AFolderMoveWhoseOldDestinationCannotComeBackNamesWhereItIsKept) {
  makeTree(temp, "from", "new");
  makeTree(temp, "to", "old");
  system->mover = &NoWayBack::move;
  const std::string aside = asideAfterReplacingMove<vemo::CFileError>(*system, temp);
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(temp.read(aside + "/inner/file.txt"), "old");
  EXPECT_EQ(temp.read("from/inner/file.txt"), "new");
}

// The folder has moved, but a file of the old one is held open: the error says that the
// move happened and names what is left of the old folder.
TEST_F(FileOperationsTest, AnOldDestinationThatCannotBeDeletedIsReportedAsLeftOverAfterTheMove) {
  makeTree(temp, "from", "new");
  makeTree(temp, "to", "old");
  vemo::win32::WinHandle held(CreateFileW(temp.path("to/inner/file.txt").wstring().c_str(),
                                          GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  const std::string aside = asideAfterReplacingMove<vemo::CMoveLeftoverError>(*system, temp);
  held.reset();
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(temp.read("to/inner/file.txt"), "new");
  EXPECT_FALSE(temp.exists("from"));
  EXPECT_EQ(temp.read(aside + "/inner/file.txt"), "old");
}

TEST_F(FileOperationsTest, AFolderMovedIntoItsOwnSubfolderKeepsTheSubfolder) {
  makeTree(temp, "outer", "outer");
  makeTree(temp, "outer/inner/sub", "kept");
  EXPECT_THROW(system->moveFolder(uri("outer/"), uri("outer/inner/sub/"), true), vemo::CFileError);
  EXPECT_EQ(temp.read("outer/inner/sub/inner/file.txt"), "kept");
  EXPECT_EQ(entriesOf(temp.path("outer/inner")), (std::vector<std::string>{"file.txt", "sub"}));
}

TEST_F(FileOperationsTest, CreatingAFolderPath) {
  fs::create_directory(temp.path("x"));
  system->createFolderPath(uri("x/y/z/"), false);
  EXPECT_TRUE(fs::is_directory(temp.path("x/y/z")));
  std::vector<std::string> creations;
  for (const std::string& call : own->calls) {
    if (call.rfind("createFolder", 0) == 0) creations.push_back(call);
  }
  const std::vector<std::string> expected = {"createFolder " + text(uri("x/y/")),
                                             "createFolder " + text(uri("x/y/z/"))};
  EXPECT_EQ(creations, expected);
  // The folder itself must be new when asked so; its parents may exist.
  EXPECT_THROW(system->createFolderPath(uri("x/y/z/"), true), vemo::CFileError);
  system->createFolderPath(uri("x/y/w/"), true);
  EXPECT_TRUE(fs::is_directory(temp.path("x/y/w")));
  system->createFolderPath(nullptr, true);
}

}  // namespace
}  // namespace facadetest
