#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/CurrentFolderChange.h"
#include "WinFsTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileError.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMoveLeftoverError.h"
#include "vemo/FileIdentity.h"
#include "vemo/FileReplacement.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/IStreamManager.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/CShellFolder.h"
#include "vemo/win32/ShellIdURI.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using namespace winfstest;
using testsupport::TempFolder;

namespace fs = std::filesystem;

namespace {

// The manager as the module makes it: the Windows file system is registered with it.
P<IFileSystemManager> wiredManager() {
  P<IFileSystemManager> manager;
  createFileSystemManager(&manager);
  return manager;
}

// The URI of a folder path with the text appended, parsed anew.
P<IURI> folderURI(const fs::path& folder, const std::string& rest = "") {
  return uriOf(utf8(uriOf(folder.wstring() + L"\\")->toString()) + rest);
}

// Removes the trees named, deeper than the temporary folder's own removal reaches, when
// the test leaves.
class LongTreesRemoval {
 public:
  explicit LongTreesRemoval(std::vector<fs::path> roots) : m_roots(std::move(roots)) {}
  ~LongTreesRemoval() {
    P<win32::CFileSystem> windows = make<win32::CFileSystem>();
    for (const fs::path& root : m_roots) {
      try {
        windows->deleteFolderTree(folderURI(root), false);
      } catch (const CException&) {
      }
    }
  }
  LongTreesRemoval(const LongTreesRemoval&) = delete;
  LongTreesRemoval& operator=(const LongTreesRemoval&) = delete;

 private:
  std::vector<fs::path> m_roots;
};

// A tree whose deepest file lies more than 260 characters below the drive: six
// folders of 61 characters and a file.
fs::path makeLongTree(const fs::path& root) {
  fs::path deepest = root;
  for (char c = 'a'; c < 'a' + 6; ++c) deepest /= std::string(61, c);
  fs::create_directories(deepest);
  std::ofstream(deepest / "deep.txt", std::ios::binary) << "deep";
  return deepest / "deep.txt";
}

// The Windows file system with a call of the test's own before each file copy, which may
// raise an error to make the copy fail.
class CHookedFileSystem : public win32::CFileSystem {
 public:
  explicit CHookedFileSystem(std::function<void(const IURI* destination)> beforeCopy)
      : m_beforeCopy(std::move(beforeCopy)) {}
  void copyFile(const IURI* source, const IURI* destination, bool overwrite,
                ICopyProgressListener* progress) override {
    m_beforeCopy(destination);
    win32::CFileSystem::copyFile(source, destination, overwrite, progress);
  }

 private:
  std::function<void(const IURI* destination)> m_beforeCopy;
};

// A manager whose only file system is the hooked one.
P<IFileSystemManager> hookedManager(std::function<void(const IURI* destination)> beforeCopy) {
  P<CFileSystemManager> manager = make<CFileSystemManager>();
  manager->registerFileSystem(make<CHookedFileSystem>(std::move(beforeCopy)));
  return manager;
}

// The folder beside the destination whose name starts with the destination's own and
// ".moving-"; empty when there is none.
fs::path asideFolderOf(const fs::path& destination) {
  const std::string prefix = utf8(destination.filename().wstring()) + ".moving-";
  for (const auto& item : fs::directory_iterator(destination.parent_path())) {
    if (utf8(item.path().filename().wstring()).compare(0, prefix.size(), prefix) == 0) {
      return item.path();
    }
  }
  return fs::path();
}

// The URI and the description of the error of that type the call raises; no URI and
// "<no error>" when it raises none.
template <class Error>
std::pair<P<IURI>, std::string> caughtError(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    return {error.getURI(), describe(error)};
  }
  return {nullptr, "<no error>"};
}

// Opened without sharing, for as long as it lives: the file can be neither copied nor
// deleted.
win32::WinHandle heldOpen(const fs::path& file) {
  return win32::WinHandle(
      CreateFileW(file.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
}

}  // namespace

// ---- Other spellings of the source ----

struct Spelling {
  const char* what;
  // The URI of the folder "src" of the test's folder "top", spelt otherwise; empty when
  // this system offers no such spelling.
  std::function<std::string(const fs::path& top)> of;
};

std::string plainSpelling(const fs::path& top, const std::string& between,
                          const std::string& name) {
  std::string text = utf8(folderURI(top)->toString());
  text.pop_back();
  return text + between + name + "/";
}

TEST(ManagerOnDisk, EverySpellingOfTheSourceIsRefusedAndTheSourceStaysByteForByte) {
  TempFolder folder;
  const fs::path top = folder.path("top");
  fs::create_directories(top / "src" / "sub");
  folder.write("top/src/a.txt", "alpha");
  folder.write("top/src/sub/b.bin", std::string("b\0inary", 7));
  folder.write("top/other.txt", "not part of the source");
  FolderLink link(folder.path("link to src"), top / "src");
  const fs::path alias = unixRootAliasOf(top);

  const Spelling spellings[] = {
      {"another case", [](const fs::path& t) { return plainSpelling(t, "/", "SRC"); }},
      {"an escaped letter", [](const fs::path& t) { return plainSpelling(t, "/", "%73rc"); }},
      {"a dot segment", [](const fs::path& t) { return plainSpelling(t, "/./", "src"); }},
      {"a way down and up",
       [](const fs::path& t) { return plainSpelling(t, "/src/sub/../../", "src"); }},
      {"an escaped backslash", [](const fs::path& t) { return plainSpelling(t, "%5C", "src"); }},
      {"a trailing dot", [](const fs::path& t) { return plainSpelling(t, "/", "src."); }},
      {"a trailing space", [](const fs::path& t) { return plainSpelling(t, "/", "src%20"); }},
      {"a doubled separator", [](const fs::path& t) { return plainSpelling(t, "//", "src"); }},
      {"localhost as the host",
       [](const fs::path& t) {
         std::string text = plainSpelling(t, "/", "src");
         return text.compare(0, 8, "file:///") == 0 ? "file://localhost/" + text.substr(8)
                                                    : std::string();
       }},
      {"the drive that maps the Unix root",
       [&alias](const fs::path&) {
         return alias.empty() ? std::string() : utf8(folderURI(alias / "src")->toString());
       }},
      {"a folder link",
       [&link, &folder](const fs::path&) {
         return link.made() ? utf8(folderURI(folder.path("link to src"))->toString())
                            : std::string();
       }},
  };
  P<IFileSystemManager> manager = wiredManager();
  const P<IURI> source = folderURI(top / "src");
  const P<IURI> sourceFile = uriOf(top / "src" / "a.txt");
  const P<IURI> inner = folderURI(top / "src" / "sub");
  const Tree before = treeOf(top);

  for (const Spelling& spelling : spellings) {
    const std::string same = spelling.of(top);
    if (same.empty()) {
      // Under Wine both are always there; elsewhere the system may lack them.
      if (isWine()) ADD_FAILURE() << "no spelling: " << spelling.what;
      std::cout << "no such spelling on this system: " << spelling.what << "\n";
      continue;
    }
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(std::string(spelling.what) + (overwrite ? ", overwrite" : "") + ": " + same);
      EXPECT_THROW(manager->moveFolder(source, uriOf(same), overwrite), CInvalidArgError)
          << "onto itself";
      EXPECT_THROW(manager->moveFolder(source, uriOf(same + "new/"), overwrite), CInvalidArgError)
          << "into itself";
      EXPECT_THROW(manager->moveFolder(inner, uriOf(same), overwrite), CInvalidArgError)
          << "onto its parent";
      EXPECT_THROW(manager->copyFile(sourceFile, uriOf(same + "a.txt"), overwrite, nullptr),
                   CInvalidArgError)
          << "a file copied onto itself";
      EXPECT_THROW(manager->moveFile(sourceFile, uriOf(same + "a.txt"), overwrite),
                   CInvalidArgError)
          << "a file moved onto itself";
      ASSERT_EQ(treeOf(top), before);
    }
  }
  // A sibling whose name only starts like the source is another folder.
  EXPECT_TRUE(manager->moveFolder(source, folderURI(top / "src2"), false));
  EXPECT_EQ(folder.read("top/src2/sub/b.bin"), std::string("b\0inary", 7));
  EXPECT_FALSE(folder.exists("top/src"));
  // And back, so that the link has its folder again.
  EXPECT_TRUE(manager->moveFolder(folderURI(top / "src2"), source, false));
  EXPECT_EQ(treeOf(top), before);
}

// Names that only a wider folding of case would take for one another name different
// items for the file system: a move or copy between them is no move onto itself.
TEST(ManagerOnDisk, NamesTheFileSystemKeepsApartAreNotTakenForTheSource) {
  TempFolder folder;
  const fs::path top = folder.path("top");
  // Names given in UTF-8.
  auto at = [&top](const char* name) { return top / fs::u8path(name); };
  fs::create_directories(top / "dir");
  std::ofstream(at("dir/a.txt"), std::ios::binary) << "alpha";
  std::ofstream(at("k.txt"), std::ios::binary) << "kay";
  std::ofstream(at("\xC3\x9F.txt"), std::ios::binary) << "sharp s";
  folder.write("neighbour.txt", "next door");
  P<IFileSystemManager> manager = wiredManager();
  struct Copy {
    const char* what;
    const char* from;
    const char* to;
  } copies[] = {
      {"k and the Kelvin sign", "k.txt", "\xE2\x84\xAA.txt"},
      {"sharp s and double s", "\xC3\x9F.txt", "SS.txt"},
  };
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.what);
    const std::string bytes = bytesOf(at(c.from));
    EXPECT_EQ(
        errorTextOf([&] { manager->copyFile(uriOf(at(c.from)), uriOf(at(c.to)), false, nullptr); }),
        "<no error>");
    EXPECT_EQ(bytesOf(at(c.to)), bytes);
    EXPECT_EQ(bytesOf(at(c.from)), bytes);
  }
  const std::string moved = errorTextOf(
      [&] { manager->moveFolder(folderURI(top / "dir"), folderURI(at("D\xC4\xB0R")), false); });
  // Without a recycle bin in this process the source stays beside the copy.
  if (moved != "<no error>") {
    EXPECT_NE(moved.find("recycle bin"), std::string::npos) << moved;
  }
  EXPECT_EQ(bytesOf(at("D\xC4\xB0R/a.txt")), "alpha");
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
}

// Where the file system keeps no birth time, Wine gives an item's last write time as its
// creation time: an item written to while it is looked at must still be known as itself
// under another spelling. Another thread writes into the folder and the file all along.
TEST(ManagerOnDisk, AnItemWrittenToMeanwhileIsStillRefusedAsItsOwnDestination) {
  TempFolder folder;
  fs::create_directories(folder.path("top/src"));
  folder.write("top/src/a.txt", "alpha");
  folder.write("top/src/log.txt", "");
  folder.write("neighbour.txt", "next door");
  std::atomic<bool> stop(false);
  std::thread writer([&] {
    const fs::path busy = folder.path("top/src/busy.tmp");
    std::ofstream log(folder.path("top/src/log.txt"), std::ios::binary | std::ios::app);
    while (!stop) {
      std::ofstream(busy, std::ios::binary) << "x";
      std::error_code ignored;
      fs::remove(busy, ignored);
      log << "line\n" << std::flush;
    }
  });
  P<IFileSystemManager> manager = wiredManager();
  const P<IURI> source = folderURI(folder.path("top/src"));
  const P<IURI> sameFolder = folderURI(folder.path("top/SRC"));
  const P<IURI> log = uriOf(folder.path("top/src/log.txt"));
  const P<IURI> sameLog = uriOf(folder.path("top/SRC/LOG.TXT"));
  // Each is true when the item is known as itself.
  const struct Check {
    const char* what;
    std::function<bool()> knows;
  } checks[] = {
      {"a file copied onto itself",
       [&] {
         return errorTextOf([&] {
                  manager->copyFile(log, sameLog, true, nullptr);
                }).find("the source itself") != std::string::npos;
       }},
      {"the folder under another spelling", [&] { return isSameDiskItem(source, sameFolder); }},
      {"a file inside the folder", [&] { return isDiskItemWithin(sameLog, source); }},
  };
  int mistaken = 0;
  for (int attempt = 0; attempt < 25 && mistaken == 0; ++attempt) {
    for (const Check& check : checks) {
      if (!check.knows()) {
        ADD_FAILURE() << check.what << ": taken for another item at attempt " << attempt;
        ++mistaken;
      }
    }
  }
  stop = true;
  writer.join();
  EXPECT_EQ(folder.read("top/src/a.txt"), "alpha");
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
}

// The shell's item-id list names a folder or file as well as its path does, on either
// side of a move.
TEST(ManagerOnDisk, AShellIdSpellingOfTheSourceIsRefusedOnEitherSide) {
  TempFolder folder;
  const fs::path top = folder.path("top");
  fs::create_directories(top / "src" / "sub");
  folder.write("top/src/a.txt", "alpha");
  folder.write("top/src/sub/b.txt", "beta");
  folder.write("top/other.txt", "not part of the source");
  auto shellIdOf = [](const fs::path& path, bool isFolder) {
    P<win32::CItemIDList> list = win32::pathToItemIDList(String::fromWChar(path.wstring().c_str()));
    return win32::itemIDListToShellIdURI(*list, isFolder);
  };
  const P<IURI> source = folderURI(top / "src");
  const P<IURI> parent = folderURI(top);
  const P<IURI> sourceFile = uriOf(top / "src" / "a.txt");
  struct Move {
    const char* what;
    P<IURI> from;
    P<IURI> to;
  };
  const Move folderMoves[] = {
      {"onto itself", source, shellIdOf(top / "src", true)},
      {"onto its parent", source, shellIdOf(top, true)},
      {"from the shell's spelling onto its parent", shellIdOf(top / "src", true), parent},
      {"from the shell's spelling into itself", shellIdOf(top / "src", true),
       folderURI(top / "src" / "sub" / "new")},
  };
  P<IFileSystemManager> manager = wiredManager();
  const Tree before = treeOf(top);
  for (const Move& move : folderMoves) {
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(std::string(move.what) + (overwrite ? ", overwrite" : ""));
      EXPECT_THROW(manager->moveFolder(move.from, move.to, overwrite), CInvalidArgError);
      ASSERT_EQ(treeOf(top), before);
    }
  }
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "a file, overwrite" : "a file");
    const P<IURI> same = shellIdOf(top / "src" / "a.txt", false);
    EXPECT_THROW(manager->copyFile(sourceFile, same, overwrite, nullptr), CInvalidArgError);
    EXPECT_THROW(manager->moveFile(same, sourceFile, overwrite), CInvalidArgError);
    ASSERT_EQ(treeOf(top), before);
  }
}

// Windows drops the dots and spaces at the end of a name when it tests or deletes the
// folder, but not when it lists it: the whole tree must still arrive.
TEST(ManagerOnDisk, ALastNameWithDotsOrSpacesAtItsEndMovesTheWholeTree) {
  TempFolder folder;
  P<IFileSystemManager> manager = wiredManager();
  const std::string endings[] = {".", "%20", "..", ".%20", "%20.", "...", "%20%20"};
  int index = 0;
  for (const std::string& ending : endings) {
    for (bool onTheDestination : {false, true}) {
      SCOPED_TRACE("\"" + ending + (onTheDestination ? "\" on the destination" : "\""));
      const fs::path src = folder.path("src" + std::to_string(index));
      const fs::path dst = folder.path("dst" + std::to_string(index));
      ++index;
      fs::create_directories(src / "sub");
      std::ofstream(src / "a.txt", std::ios::binary) << "alpha";
      std::ofstream(src / "sub" / "b.txt", std::ios::binary) << "beta";
      const Tree tree = treeOf(src);
      std::string from = utf8(folderURI(src)->toString());
      std::string to = utf8(folderURI(dst)->toString());
      std::string& spelt = onTheDestination ? to : from;
      spelt.insert(spelt.size() - 1, ending);
      const std::string moved =
          errorTextOf([&] { manager->moveFolder(uriOf(from), uriOf(to), false); });
      EXPECT_EQ(treeOf(dst), tree) << moved;
      // Without a recycle bin in this process the source stays beside the copy.
      if (moved != "<no error>") {
        EXPECT_NE(moved.find("recycle bin"), std::string::npos) << moved;
        EXPECT_EQ(treeOf(src), tree);
      } else {
        EXPECT_FALSE(fs::exists(src));
      }
    }
  }
}

// ---- Long paths and the recycle bin ----

TEST(ManagerOnDisk, ATreeTooDeepForTheRecycleBinIsCopiedAndKeptAndNothingElseIsTouched) {
  TempFolder folder;
  LongTreesRemoval removal({folder.path("tree"), folder.path("moved")});
  const fs::path deepFile = makeLongTree(folder.path("tree"));
  ASSERT_GE(deepFile.wstring().size(), static_cast<size_t>(MAX_PATH));
  fs::create_directories(folder.path("outside/inner"));
  folder.write("outside/inner/keep.txt", "kept");
  const Tree outside = treeOf(folder.path("outside"));
  const Tree tree = treeOf(folder.path("tree"));
  P<IFileSystemManager> manager = wiredManager();

  const std::string refused = errorTextOf([&] {
    manager->moveFolder(folderURI(folder.path("tree")), folderURI(folder.path("moved")), false);
  });
  EXPECT_NE(refused.find("too long for the recycle bin"), std::string::npos) << refused;
  EXPECT_EQ(treeOf(folder.path("moved")), tree) << "the copy is complete";
  EXPECT_EQ(treeOf(folder.path("tree")), tree) << "the source stays";
  EXPECT_EQ(treeOf(folder.path("outside")), outside);

  // The recycle bin is never handed such a path; the items stay.
  EXPECT_THROW(manager->deleteFolderTree(folderURI(folder.path("tree")), true), CError);
  EXPECT_THROW(manager->deleteFile(uriOf(deepFile), true), CError);
  EXPECT_EQ(treeOf(folder.path("tree")), tree);
  EXPECT_EQ(treeOf(folder.path("outside")), outside);
}

// ---- Moving a file ----

// A move copies the file and then deletes the source: a copy that a listener cancels
// or that fails part way keeps the source, whether an old destination stands or not.
TEST(ManagerOnDisk, AFileMoveEndedPartWayKeepsTheSourceAndTheOldDestination) {
  struct Case {
    const char* what;
    std::function<bool(int64_t, int64_t)> answer;
    int failAfterBlocks;
    bool raises;
  } cases[] = {
      {"cancelled at the first block", [](int64_t, int64_t) { return false; }, -1, false},
      {"cancelled at the last block", [](int64_t done, int64_t total) { return done < total; }, -1,
       false},
      {"a listener error", [](int64_t, int64_t) -> bool { throw CError(String("failed")); }, -1,
       true},
      {"the drive filling up", [](int64_t, int64_t) { return true; }, 2, true},
  };
  const std::string bytes(3 * 65536 + 5, 'n');
  for (const Case& c : cases) {
    for (bool overwrite : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (overwrite ? ", over an old file" : ", a new file"));
      TempFolder folder;
      folder.write("source.bin", bytes);
      folder.write("neighbour.txt", "next door");
      if (overwrite) folder.write("moved.bin", "old bytes");
      const Tree before = treeOf(folder.path(""));
      P<CFileSystemManager> manager = make<CFileSystemManager>();
      manager->registerFileSystem(make<win32::CFileSystem>(&steppingCopy));
      P<ProgressListener> listener = make<ProgressListener>(c.answer);
      bool moved = true;
      steppingCopyFailsAfterBlocks = c.failAfterBlocks;
      const std::string error = errorTextOf([&] {
        moved = manager->moveFileWithProgress(folder.uri("source.bin"), folder.uri("moved.bin"),
                                              overwrite, listener);
      });
      steppingCopyFailsAfterBlocks = -1;
      EXPECT_EQ(error != "<no error>", c.raises) << error;
      if (!c.raises) {
        EXPECT_FALSE(moved) << "a move that did not happen is no success";
      }
      EXPECT_TRUE(treeOf(folder.path("")) == before) << "nothing made, nothing lost";
    }
  }
}

// ---- Replacing a folder ----

TEST(ManagerOnDisk, AFolderMoveThatFailsLeavesTheOldDestinationAsItWas) {
  TempFolder folder;
  fs::create_directories(folder.path("src/sub"));
  folder.write("src/a.txt", "new a");
  folder.write("src/sub/locked.txt", "held open");
  fs::create_directories(folder.path("dst/old"));
  folder.write("dst/old/kept.txt", "old content");
  folder.write("dst/a.txt", "old a");
  const Tree source = treeOf(folder.path("src"));
  const Tree destination = treeOf(folder.path("dst"));
  P<IFileSystemManager> manager = wiredManager();
  {
    // Held open without sharing, the file cannot be copied.
    win32::WinHandle locked(CreateFileW(folder.path("src/sub/locked.txt").wstring().c_str(),
                                        GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    EXPECT_THROW(
        manager->moveFolder(folderURI(folder.path("src")), folderURI(folder.path("dst")), true),
        CFileError);
  }
  EXPECT_EQ(treeOf(folder.path("dst")), destination);
  EXPECT_EQ(treeOf(folder.path("src")), source);
  EXPECT_EQ(treeOf(folder.path("")).size(), source.size() + destination.size() + 2)
      << "nothing left beside them";
}

TEST(ManagerOnDisk, AFolderMoveWithOverwriteReplacesTheOldDestinationOnlyOnceTheCopyIsWhole) {
  TempFolder folder;
  fs::create_directories(folder.path("src/sub"));
  folder.write("src/sub/a.txt", "new");
  folder.write("src/sub/b.txt", "new too");
  fs::create_directories(folder.path("dst/old"));
  folder.write("dst/old/kept.txt", "old");
  folder.write("neighbour.txt", "next door");
  // While the copy is under way, the old content is still on the disk, under whatever
  // name.
  int copies = 0;
  int copiesWithoutTheOldContent = 0;
  P<IFileSystemManager> manager = hookedManager([&](const IURI*) {
    ++copies;
    bool found = false;
    for (const auto& entry : treeOf(folder.path(""))) {
      const std::string suffix = "/old/kept.txt";
      found = found || (entry.first.size() > suffix.size() &&
                        entry.first.compare(entry.first.size() - suffix.size(), suffix.size(),
                                            suffix) == 0 &&
                        entry.second == "old");
    }
    if (!found) ++copiesWithoutTheOldContent;
  });
  const std::string moved = errorTextOf([&] {
    manager->moveFolder(folderURI(folder.path("src")), folderURI(folder.path("dst")), true);
  });
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(copiesWithoutTheOldContent, 0);
  // Without a recycle bin in this process the source stays, with the copy complete.
  if (moved != "<no error>") {
    EXPECT_NE(moved.find("recycle bin"), std::string::npos) << moved;
  } else {
    EXPECT_FALSE(folder.exists("src"));
  }
  EXPECT_EQ(treeOf(folder.path("dst")),
            (Tree{{"sub/", ""}, {"sub/a.txt", "new"}, {"sub/b.txt", "new too"}}));
  EXPECT_TRUE(asideFolderOf(folder.path("dst")).empty()) << "the old folder is gone";
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
}

// The copy fails, and the old destination cannot get its name back, since what the copy
// made there cannot be removed: the error says where the old folder is.
TEST(ManagerOnDisk, AnOldDestinationThatCannotComeBackIsNamedInTheError) {
  TempFolder folder;
  fs::create_directories(folder.path("src"));
  folder.write("src/a.txt", "new");
  fs::create_directories(folder.path("dst/old"));
  folder.write("dst/old/kept.txt", "old content");
  folder.write("neighbour.txt", "next door");
  const Tree oldTree = treeOf(folder.path("dst"));
  win32::WinHandle blocker;
  P<IFileSystemManager> manager = hookedManager([&](const IURI*) {
    blocker = heldOpen(folder.path("dst/blocker.txt"));
    throw CError(String("the copy failed on purpose"));
  });
  const auto [kept, text] = caughtError<CFileError>([&] {
    manager->moveFolder(folderURI(folder.path("src")), folderURI(folder.path("dst")), true);
  });
  blocker.reset();
  const fs::path aside = asideFolderOf(folder.path("dst"));
  ASSERT_FALSE(aside.empty()) << text;
  ASSERT_TRUE(kept) << text;
  EXPECT_EQ(pathOf(kept), utf8(aside.wstring() + L"\\"));
  EXPECT_NE(text.find(utf8(kept->toString())), std::string::npos) << text;
  EXPECT_EQ(treeOf(aside), oldTree) << "the old folder is whole under its aside name";
  EXPECT_EQ(folder.read("src/a.txt"), "new");
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
}

// The new tree is in place, but a file of the old one is held open: the move counts,
// and the error names what is left of the old folder.
TEST(ManagerOnDisk, AnOldDestinationThatCannotBeDeletedIsReportedAsLeftOverAfterTheMove) {
  TempFolder folder;
  fs::create_directories(folder.path("src/sub"));
  folder.write("src/sub/a.txt", "new");
  fs::create_directories(folder.path("dst/old"));
  folder.write("dst/old/held.txt", "held open");
  folder.write("dst/old/other.txt", "old");
  folder.write("neighbour.txt", "next door");
  win32::WinHandle held;
  P<IFileSystemManager> manager = hookedManager([&](const IURI*) {
    if (!held) held = heldOpen(asideFolderOf(folder.path("dst")) / "old" / "held.txt");
  });
  const auto [leftover, text] = caughtError<CMoveLeftoverError>([&] {
    manager->moveFolder(folderURI(folder.path("src")), folderURI(folder.path("dst")), true);
  });
  held.reset();
  ASSERT_TRUE(leftover) << text;
  EXPECT_EQ(treeOf(folder.path("dst")), (Tree{{"sub/", ""}, {"sub/a.txt", "new"}}));
  const fs::path aside = asideFolderOf(folder.path("dst"));
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(pathOf(leftover), utf8(aside.wstring() + L"\\"));
  EXPECT_NE(text.find(utf8(leftover->toString())), std::string::npos) << text;
  EXPECT_EQ(folder.read(utf8(aside.filename().wstring()) + "/old/held.txt"), "held open");
  // The source goes to the recycle bin as after any move; without a bin it stays.
  if (text.find("recycle bin") == std::string::npos) {
    EXPECT_FALSE(folder.exists("src"));
  } else {
    EXPECT_EQ(folder.read("src/sub/a.txt"), "new");
  }
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
}

// Wine shows a Unix link to a folder as a folder link, which a tree delete does not
// enter, but cannot remove it: the old folder that holds one is left over, and the
// folder the link points to stays whole.
TEST(ManagerOnDisk, AUnixFolderLinkInTheOldDestinationIsLeftOverAndItsTargetStaysWhole) {
  if (!isWine()) GTEST_SKIP() << "elsewhere a folder link is removed with its folder";
  TempFolder folder;
  fs::create_directories(folder.path("src/sub"));
  folder.write("src/sub/a.txt", "new");
  fs::create_directories(folder.path("dst/old"));
  folder.write("dst/old/other.txt", "old");
  fs::create_directories(folder.path("target"));
  folder.write("target/inner.txt", "the target's own");
  folder.write("neighbour.txt", "next door");
  FolderLink link(folder.path("dst/old/link"), folder.path("target"));
  ASSERT_TRUE(link.made());
  const auto [leftover, text] = caughtError<CMoveLeftoverError>([&] {
    wiredManager()->moveFolder(folderURI(folder.path("src")), folderURI(folder.path("dst")), true);
  });
  const fs::path aside = asideFolderOf(folder.path("dst"));
  if (!aside.empty()) removeFolderLink(aside / "old" / "link");
  ASSERT_TRUE(leftover) << text;
  EXPECT_EQ(pathOf(leftover), utf8(aside.wstring() + L"\\"));
  EXPECT_EQ(treeOf(folder.path("dst")), (Tree{{"sub/", ""}, {"sub/a.txt", "new"}}));
  EXPECT_EQ(treeOf(folder.path("target")), (Tree{{"inner.txt", "the target's own"}}));
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
}

// ---- Names Windows takes for devices ----

namespace {

// One way of the manager's to copy, move or delete a file, with the file of the name
// under test on one side and "other.txt" on the other.
struct DeviceNameRoad {
  const char* what;
  // The beginning of the refusal's description.
  const char* action;
  // The named file is the one copied, moved or deleted; else "other.txt" is copied or
  // moved onto it.
  bool namedIsSource;
  std::function<void(IFileSystemManager& manager, const IURI* named, const IURI* other)> run;
  // What the folder holds once the road has taken an ordinary name, the named file ("NAMED"
  // before) or the other ("OTHER" before) being where the road leaves them.
  std::function<Tree(const std::string& name)> afterwards;
};

P<ProgressListener> goOnListener() {
  return make<ProgressListener>([](int64_t, int64_t) { return true; });
}

}  // namespace

// A name Windows takes for a device (NUL, AUX, COM1, with any extension or trailing
// spaces) is refused by every road before anything is touched, with an error that names
// the device: by that name the copy would read or write the device, or wait for a serial
// port, and the delete would go to the device. A name that only begins as a device's is
// a file like any other. The neighbour stays as it was throughout.
TEST(ManagerOnDisk, NamesWindowsTakesForDevicesAreRefusedOnEveryRoadAndTheFolderStays) {
  const char kCopy[] = "Error copying the file '";
  const char kMove[] = "Error moving the file '";
  const char kDelete[] = "Error deleting the file '";
  const Tree kNeighbour = {{"neighbour.txt", "next door"}};
  const auto with = [&kNeighbour](Tree files) {
    files.insert(kNeighbour.begin(), kNeighbour.end());
    return files;
  };
  const DeviceNameRoad roads[] = {
      {"copy from", kCopy, true,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         m.copyFile(named, other, false, nullptr);
       },
       [&](const std::string& name) {
         return with({{name, "NAMED"}, {"other.txt", "NAMED"}});
       }},
      {"copy from with progress", kCopy, true,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         m.copyFile(named, other, false, goOnListener());
       },
       [&](const std::string& name) {
         return with({{name, "NAMED"}, {"other.txt", "NAMED"}});
       }},
      {"copy onto", kCopy, false,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         m.copyFile(other, named, true, nullptr);
       },
       [&](const std::string& name) {
         return with({{name, "OTHER"}, {"other.txt", "OTHER"}});
       }},
      {"copy onto with progress", kCopy, false,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         m.copyFile(other, named, true, goOnListener());
       },
       [&](const std::string& name) {
         return with({{name, "OTHER"}, {"other.txt", "OTHER"}});
       }},
      {"move from", kMove, true,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         EXPECT_TRUE(m.moveFile(named, other, false));
       },
       [&](const std::string&) {
         return with({{"other.txt", "NAMED"}});
       }},
      {"move from with progress", kMove, true,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         EXPECT_TRUE(m.moveFileWithProgress(named, other, false, goOnListener()));
       },
       [&](const std::string&) {
         return with({{"other.txt", "NAMED"}});
       }},
      {"move onto", kMove, false,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         EXPECT_TRUE(m.moveFile(other, named, true));
       },
       [&](const std::string& name) {
         return with({{name, "OTHER"}});
       }},
      {"move onto with progress", kMove, false,
       [](IFileSystemManager& m, const IURI* named, const IURI* other) {
         EXPECT_TRUE(m.moveFileWithProgress(other, named, true, goOnListener()));
       },
       [&](const std::string& name) {
         return with({{name, "OTHER"}});
       }},
      {"delete", kDelete, true,
       [](IFileSystemManager& m, const IURI* named, const IURI*) {
         EXPECT_TRUE(m.deleteFile(named, false));
       },
       [&](const std::string&) { return with({}); }},
      {"undoable delete", kDelete, true,
       [](IFileSystemManager& m, const IURI* named, const IURI*) {
         EXPECT_TRUE(m.deleteFile(named, true));
       },
       [&](const std::string&) { return with({}); }},
  };
  // A serial port comes last: should a road open it, the others have been seen first.
  const struct {
    const char* name;
    const char* device;  // empty: a file's name
  } names[] = {
      {"nul.json", "nul"}, {"aux .json", "aux"}, {"nulx.json", ""}, {"COM1.x.txt", "COM1"}};
  const P<IFileSystemManager> manager = wiredManager();
  for (const auto& n : names) {
    for (const DeviceNameRoad& road : roads) {
      SCOPED_TRACE(std::string(road.what) + " " + n.name);
      const bool isDevice = *n.device != '\0';
      TempFolder folder;
      folder.write("neighbour.txt", "next door");
      if (!road.namedIsSource) folder.write("other.txt", "OTHER");
      if (road.namedIsSource && !isDevice) folder.write(n.name, "NAMED");
      const Tree before = treeOf(folder.path(""));
      const P<IURI> named = folder.uri(n.name);
      const P<IURI> other = folder.uri("other.txt");
      try {
        road.run(*manager, named, other);
        EXPECT_FALSE(isDevice) << "not refused";
        if (!isDevice) {
          EXPECT_EQ(road.afterwards(n.name), treeOf(folder.path("")));
        }
      } catch (const CFileAccessDeniedError& error) {
        const std::string description = describe(error);
        EXPECT_TRUE(isDevice) << description;
        EXPECT_EQ(0u, description.find(road.action)) << description;
        EXPECT_NE(description.find(std::string("its device ") + n.device + "."), std::string::npos)
            << description;
      } catch (const CException& error) {
        ADD_FAILURE() << describe(error);
      }
      if (isDevice) {
        EXPECT_EQ(before, treeOf(folder.path("")));
      }
    }
  }
}

namespace {

// The files of a folder, each found and read by its long form, so that a name that a
// plain path reads as another ("a.txt.") is read as itself.
Tree exactFilesOf(const std::filesystem::path& folder) {
  std::wstring root = TempFolder::longFormOf(folder);
  if (root.back() != L'\\') root += L'\\';
  Tree files;
  WIN32_FIND_DATAW entry;
  win32::WinFindHandle search(FindFirstFileW((root + L"*").c_str(), &entry));
  if (!search) return files;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    win32::WinHandle file(CreateFileW((root + entry.cFileName).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    char bytes[256];
    DWORD read = 0;
    if (file) ReadFile(file.get(), bytes, sizeof bytes, &read, nullptr);
    files[utf8(std::wstring(entry.cFileName))] = std::string(bytes, read);
  } while (FindNextFileW(search.get(), &entry));
  return files;
}

// Writes a file by its long form, under a name a plain path may read as another.
void writeExactly(const std::filesystem::path& path, const std::string& bytes) {
  win32::WinHandle file(CreateFileW(TempFolder::longFormOf(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// The path made whole, with backslashes, as the system would spell it.
std::wstring wholePathOf(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).make_preferred().wstring();
}

// The roads that read, write or remove a file by its name, each with the start of the
// error that refuses it.
struct FileRoad {
  const char* what;
  const char* action;
  std::function<void(IFileSystemManager& manager, IURI* named, IURI* other)> run;
};

const std::vector<FileRoad>& fileRoads() {
  static const std::vector<FileRoad> roads = {
      {"copy from", "Error copying the file '",
       [](IFileSystemManager& m, IURI* named, IURI* other) {
         m.copyFile(named, other, true, nullptr);
       }},
      {"copy onto", "Error copying the file '",
       [](IFileSystemManager& m, IURI* named, IURI* other) {
         m.copyFile(other, named, true, nullptr);
       }},
      {"move from", "Error moving the file '",
       [](IFileSystemManager& m, IURI* named, IURI* other) { m.moveFile(named, other, true); }},
      {"move onto", "Error moving the file '",
       [](IFileSystemManager& m, IURI* named, IURI* other) { m.moveFile(other, named, true); }},
      {"delete", "Error deleting the file '",
       [](IFileSystemManager& m, IURI* named, IURI*) { m.deleteFile(named, false); }},
      {"undoable delete", "Error deleting the file '",
       [](IFileSystemManager& m, IURI* named, IURI*) { m.deleteFile(named, true); }},
      {"replace", "Error replacing the file '",
       [](IFileSystemManager&, IURI* named, IURI*) {
         replaceFileContents(named, [](IOutStream* s) { s->write("NEW", 3); });
       }},
      {"read", "Error opening the file '",
       [](IFileSystemManager&, IURI* named, IURI*) { openInStream(named, 1); }},
      {"write", "Error opening the file '",
       [](IFileSystemManager&, IURI* named, IURI*) { openOutStream(named, 0, 2, false); }},
  };
  return roads;
}

// Runs the road by the name, which must be refused with the road's action and the path
// Windows reads instead.
void expectRefused(const FileRoad& road, IFileSystemManager& manager, IURI* named, IURI* other,
                   const std::string& readAs) {
  try {
    road.run(manager, named, other);
    ADD_FAILURE() << "not refused";
  } catch (const CFileAccessDeniedError& error) {
    const std::string description = describe(error);
    EXPECT_EQ(0u, description.find(road.action)) << description;
    EXPECT_NE(std::string::npos,
              description.find("Windows reads the name as '" + readAs + "', another item."))
        << description;
  } catch (const CException& error) {
    ADD_FAILURE() << describe(error);
  }
}

}  // namespace

// A name whose trailing dots or spaces Windows drops ("a.txt." read as "a.txt") reaches
// another file than the one it spells, where a file of the very name is there (made by
// another system): every road that reads, writes or removes by it is refused before
// anything is touched, so that neither file, nor any other, changes.
TEST(ManagerOnDisk, NamesWindowsReadsAsAnotherFileAreRefusedOnEveryRoadAndTheFolderStays) {
  const P<IFileSystemManager> manager = wiredManager();
  // A plain path, and one in the device form ("\\.\C:\..."), which Windows makes whole
  // as it makes a plain one.
  for (const wchar_t* form : {L"", L"\\\\.\\"}) {
    for (const char* name : {"a.txt.", "a.txt "}) {
      for (const FileRoad& road : fileRoads()) {
        SCOPED_TRACE(std::string(road.what) + " [" + utf8(std::wstring(form)) + name + "]");
        TempFolder folder;
        folder.write("a.txt", "PLAIN");
        folder.write("other.txt", "OTHER");
        folder.write("neighbour.txt", "next door");
        writeExactly(folder.path(name), "SPELLED");
        const Tree before = exactFilesOf(folder.path(""));
        ASSERT_EQ(4u, before.size());
        const P<IURI> named = *form ? windowsPathToURI(String::fromWChar(
                                          (form + wholePathOf(folder.path(name))).c_str()))
                                    : folder.uri(name);
        const P<IURI> other = folder.uri("other.txt");
        expectRefused(road, *manager, named, other,
                      utf8(std::wstring(form)) + utf8(folder.path("a.txt").wstring()));
        EXPECT_EQ(before, exactFilesOf(folder.path("")));
      }
    }
  }
}

// A folder whose name Windows reads as another's ("sub." as "sub"), where a folder of the
// very name is there, leads every road to the other folder's file, also where the spelled
// folder holds no file of the name: each is refused, and no file changes.
TEST(ManagerOnDisk, NamesThroughAFolderWindowsReadsAsAnotherAreRefusedAndTheFoldersStay) {
  const P<IFileSystemManager> manager = wiredManager();
  // The folder as spelled, and the one its whole form names: Windows drops one dot of
  // a folder's name in a path.
  const std::pair<const char*, const char*> folders[] = {{"sub.", "sub"}, {"sub..", "sub."}};
  for (const auto& [folderName, readFolder] : folders) {
    for (const bool spelledFile : {false, true}) {
      for (const FileRoad& road : fileRoads()) {
        SCOPED_TRACE(std::string(road.what) + " [" + folderName + "/a.txt" +
                     (spelledFile ? ", which is there]" : "]"));
        TempFolder folder;
        std::filesystem::create_directories(folder.path("sub"));
        folder.write("sub/a.txt", "PLAIN");
        folder.write("other.txt", "OTHER");
        ASSERT_TRUE(
            CreateDirectoryW(TempFolder::longFormOf(folder.path(folderName)).c_str(), nullptr));
        const std::string spelledPath = std::string(folderName) + "/a.txt";
        if (spelledFile) writeExactly(folder.path(spelledPath), "SPELLED");
        const Tree before = exactFilesOf(folder.path(""));
        const Tree beforeInSub = exactFilesOf(folder.path("sub"));
        const Tree beforeInSpelled = exactFilesOf(folder.path(folderName));
        expectRefused(
            road, *manager, folder.uri(spelledPath), folder.uri("other.txt"),
            utf8(folder.path(std::string(readFolder) + "/a.txt").make_preferred().wstring()));
        EXPECT_EQ(before, exactFilesOf(folder.path("")));
        EXPECT_EQ(beforeInSub, exactFilesOf(folder.path("sub")));
        EXPECT_EQ(beforeInSpelled, exactFilesOf(folder.path(folderName)));
      }
    }
  }
}

// A folder moved with a file the plain path reads as another ("a.txt." beside "a.txt")
// stops with an error instead of copying the other file in its place and sending the
// tree, with the one file nowhere else, to the recycle bin.
TEST(ManagerOnDisk, AFolderHoldingANameWindowsReadsAsAnotherIsNotMovedPartly) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("src"));
  folder.write("src/a.txt", "PLAIN");
  writeExactly(folder.path("src/a.txt."), "SPELLED");
  const Tree before = exactFilesOf(folder.path("src"));
  const P<IFileSystemManager> manager = wiredManager();
  EXPECT_THROW(
      manager->moveFolder(folderURI(folder.path("src")), folderURI(folder.path("dst")), true),
      CException);
  EXPECT_EQ(before, exactFilesOf(folder.path("src")));
}

// A folder move whose source or destination Windows reads as another folder ("one./" as
// "one/"), where a folder of the very name is there, is refused before anything moves:
// the other folder would be moved to the recycle bin, or replaced by the source's tree.
// So is a name whose trailing space Windows keeps for one call and drops for another
// ("two /"), where folders of both names are there. Without a folder of the very name
// the move takes the folder Windows reads, as before.
TEST(ManagerOnDisk, AFolderMoveRefusesNamesWindowsReadsAsAnotherFolder) {
  struct Move {
    const char* source;
    const char* destination;
    bool overwrite;
  };
  // "two /" names "two " where Windows lists it, and "two" where it tests or deletes it.
  const Move moves[] = {{"one./", "dst/", false},   {"one./", "two/", true},
                        {"src/", "two./", true},    {"src/", "two%20/", true},
                        {"src/", "two%20/", false}, {"two%20/", "dst/", false}};
  const P<IFileSystemManager> manager = wiredManager();
  for (const Move& move : moves) {
    SCOPED_TRACE(std::string(move.source) + " to " + move.destination);
    TempFolder folder;
    for (const char* name : {"one", "one.", "src", "two", "two.", "two "}) {
      CreateDirectoryW(TempFolder::longFormOf(folder.path(name)).c_str(), nullptr);
      writeExactly(folder.path(std::string(name) + "\\f.txt"), name);
    }
    const auto filesOfAll = [&folder] {
      std::vector<Tree> trees;
      for (const char* name : {"", "one", "one.", "src", "two", "two.", "two "}) {
        trees.push_back(exactFilesOf(folder.path(name)));
      }
      return trees;
    };
    const std::vector<Tree> before = filesOfAll();
    try {
      manager->moveFolder(folderURI(folder.path(""), move.source),
                          folderURI(folder.path(""), move.destination), move.overwrite);
      ADD_FAILURE() << "not refused";
    } catch (const CFileAccessDeniedError& error) {
      const std::string description = describe(error);
      EXPECT_EQ(0u, description.find("Error moving the folder '")) << description;
      EXPECT_NE(std::string::npos, description.find("', another item.")) << description;
    } catch (const CException& error) {
      ADD_FAILURE() << describe(error);
    }
    EXPECT_EQ(before, filesOfAll());
    EXPECT_FALSE(fs::exists(folder.path("dst")));
  }
  TempFolder folder;
  fs::create_directories(folder.path("one"));
  folder.write("one/f.txt", "one");
  fs::create_directories(folder.path("two"));
  folder.write("two/f.txt", "two");
  EXPECT_TRUE(manager->moveFolder(folderURI(folder.path(""), "one./"),
                                  folderURI(folder.path(""), "dst/"), false));
  EXPECT_EQ("one", folder.read("dst/f.txt"));
  EXPECT_FALSE(folder.exists("one"));
  EXPECT_TRUE(manager->moveFolder(folderURI(folder.path(""), "two%20/"),
                                  folderURI(folder.path(""), "dst2/"), false));
  EXPECT_EQ("two", folder.read("dst2/f.txt"));
  EXPECT_FALSE(folder.exists("two"));
}

// A path relative to the current folder (a URI without a scheme), also one that climbs
// out of it ("../a.txt.") or names the current folder of the drive ("/C:a.txt.", which is
// "C:a.txt."), is made whole as a plain one is: its name too is refused where Windows
// would read it as another file's.
TEST(ManagerOnDisk, RelativeNamesWindowsReadsAsAnotherFileAreRefusedAndTheFolderStays) {
  struct Road {
    const char* what;
    const char* action;
    std::function<void(IURI* named)> run;
  };
  const Road roads[] = {
      {"replace", "Error replacing the file '",
       [](IURI* named) { replaceFileContents(named, [](IOutStream* s) { s->write("NEW", 3); }); }},
      {"read", "Error opening the file '", [](IURI* named) { openInStream(named, 1); }},
      {"write", "Error opening the file '",
       [](IURI* named) { openOutStream(named, 0, 2, false)->write("NEW", 3); }},
  };
  struct Relative {
    const char* current;  // the current folder, below the test's folder
    bool onTheDrive;      // the URI begins with "/" and the drive
    const char* uri;
  };
  const Relative names[] = {{"", false, "a.txt."},       {"", false, "sub./a.txt"},
                            {"sub", false, "../a.txt."}, {"sub", false, "../sub./a.txt"},
                            {"", true, "a.txt."},        {"", true, "sub./a.txt"},
                            {"sub", true, "../a.txt."}};
  for (const Relative& name : names) {
    for (const Road& road : roads) {
      TempFolder folder;
      const std::string drive = utf8(folder.path("").wstring().substr(0, 2));
      const std::string text = (name.onTheDrive ? "/" + drive : "") + name.uri;
      SCOPED_TRACE(std::string(road.what) + " [" + text + " in '" + name.current + "']");
      std::filesystem::create_directories(folder.path("sub"));
      CreateDirectoryW(TempFolder::longFormOf(folder.path("sub.")).c_str(), nullptr);
      folder.write("a.txt", "PLAIN");
      folder.write("sub/a.txt", "PLAIN");
      folder.write("neighbour.txt", "next door");
      writeExactly(folder.path("a.txt."), "SPELLED");
      writeExactly(folder.path("sub.\\a.txt"), "SPELLED");
      const auto filesOfAll = [&folder] {
        return std::vector<Tree>{exactFilesOf(folder.path("")), exactFilesOf(folder.path("sub")),
                                 exactFilesOf(folder.path("sub."))};
      };
      const std::vector<Tree> before = filesOfAll();
      ASSERT_EQ(3u, before[0].size());
      ASSERT_EQ(1u, before[2].size());
      const testsupport::CurrentFolderChange current(folder.path(name.current));
      ASSERT_TRUE(current.changed());
      const P<IURI> named = uriOf(text);
      try {
        road.run(named);
        ADD_FAILURE() << "not refused";
      } catch (const CFileAccessDeniedError& error) {
        const std::string description = describe(error);
        EXPECT_EQ(0u, description.find(road.action)) << description;
        EXPECT_NE(std::string::npos, description.find("', another item.")) << description;
      } catch (const CException& error) {
        ADD_FAILURE() << describe(error);
      }
      EXPECT_EQ(before, filesOfAll());
    }
  }
}
