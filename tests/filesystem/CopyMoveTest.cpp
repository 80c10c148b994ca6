/*
 * Runs the copies and moves of CFileSystemManager between a file system in memory and real files
 * in a temporary folder. A copy is either left to a file system that can do it or pumped through
 * streams in blocks. A copy over an existing file goes to a staging file first, and a move is a
 * copy after which the source is deleted. The memory file system records calls, opened streams and
 * deletions, and can be told to fail reads. The tests use this to check both the result and what
 * is left behind after an error or a cancellation.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "FileSystemTestSupport.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CStreamError.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/IStringLocalizer.h"

using namespace vemo;
using namespace fstest;

namespace {

typedef std::vector<std::string> Texts;
// The arguments of successive progress calls: bytes copied so far, then the size of the source.
typedef std::vector<std::pair<int64_t, int64_t>> Progress;

// A manager with one memory file system for "fake" URIs, which is also the stream
// factory for them.
class CopyMoveTest : public ::testing::Test {
 protected:
  CopyMoveTest()
      : manager(make<CFileSystemManager>()),
        fake(make<CMemoryFileSystem>("fake", "fake:1")),
        streams(fake.get()) {
    manager->registerFileSystem(fake);
  }

  // The error text a failing call raises as CFileError.
  template <class Call>
  std::string fileErrorOf(Call call) {
    // Only a CFileError is turned into text. Any other exception passes through and fails the
    // test, so a wrong error type cannot go unnoticed.
    try {
      call();
    } catch (const CFileError& error) {
      return text(error.getDescription());
    }
    return "<no error>";
  }

  // Members are built in the order of their declaration, and streams is given the pointer held by
  // fake, so fake has to stay declared before it. On destruction the order is reversed and streams
  // goes first.
  P<CFileSystemManager> manager;
  P<CMemoryFileSystem> fake;
  RegisteredStreamFactory streams;
  testsupport::TempFolder temp;
};

TEST_F(CopyMoveTest, FileCopiesAndMovesRefuseEmptyAndFolderURIsBeforeAskingAnyone) {
  // The source exists, so the pairs with a bad destination cannot be refused merely because there
  // is nothing to copy.
  fake->addFile("/a.txt", "abc");
  // Each pair has one bad side and one usable one, so the source and the destination each have to
  // be checked by themselves.
  const char* pairs[][2] = {
      {"", "fake:/b.txt"},
      {"fake:/dir/", "fake:/b.txt"},
      {"fake:/a.txt", ""},
      {"fake:/a.txt", "fake:/dir/"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair[0]) + " -> " + pair[1]);
    P<IURI> source = uri(pair[0]);
    P<IURI> destination = uri(pair[1]);
    EXPECT_THROW(manager->copyFile(source, destination, true, nullptr), CInvalidArgError);
    EXPECT_THROW(manager->moveFile(source, destination, true), CInvalidArgError);
  }
  // No recorded call and no opened stream: the URIs were refused before the file system or its
  // streams were used.
  EXPECT_EQ(fake->calls, Texts());
  EXPECT_EQ(fake->streamOpens, 0);
}

TEST_F(CopyMoveTest, AFileSystemThatCopiesByItselfIsLeftToIt) {
  // Serves the same scheme as fake but is created with true, and then does the copying itself. The
  // request has to reach this one, which was registered later.
  P<CMemoryFileSystem> copier = make<CMemoryFileSystem>("fake", "fake:2", true);
  copier->addFile("/a.txt", "abc");
  manager->registerFileSystem(copier);
  manager->copyFile(uri("fake:/a.txt"), uri("fake:/b.txt"), false, nullptr);
  EXPECT_EQ(copier->calls, Texts{"copyFile fake:/a.txt fake:/b.txt"});
  EXPECT_EQ(copier->content("/b.txt"), "abc");
  // The streams for "fake" URIs belong to the fixture's first file system, so a copy through
  // streams would have been counted there.
  EXPECT_EQ(fake->streamOpens, 0) << "no stream opened";
}

struct StreamCopyCase {
  const char* what;
  size_t size;
  Progress progress;
};

// Progress is reported once after each block. 100000 bytes make one block of 65536 and a rest of
// 34464, reported as 65536 and then 100000 of 100000. A source of exactly 65536 bytes gives a
// single call, with no extra one for the end of the file.
TEST_F(CopyMoveTest, CopiesThroughStreamsInBlocksOf64KB) {
  const StreamCopyCase cases[] = {
      {"empty source: no progress call", 0, {}},
      {"one partial block", 10, {{10, 10}}},
      {"exactly one block", 65536, {{65536, 65536}}},
      {"a block and a part", 100000, {{65536, 100000}, {100000, 100000}}},
  };
  for (const StreamCopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The copies run without overwrite, so a destination left by the previous case would make the
    // next one fail.
    fake->files.clear();
    fake->addFile("/src.bin", bytes(c.size));
    P<CProgressRecorder> progress = make<CProgressRecorder>();
    // Nothing creates the folder /dir/ beforehand; the copy has to succeed all the same.
    manager->copyFile(uri("fake:/src.bin"), uri("fake:/dir/dst.bin"), false, progress);
    EXPECT_EQ(fake->content("/dir/dst.bin"), bytes(c.size));
    EXPECT_EQ(progress->calls, c.progress);
  }
}

TEST_F(CopyMoveTest, ACancelledCopyRemovesThePartialFileWithoutAnError) {
  fake->addFile("/src.bin", bytes(100000));
  // The recorder's list holds its answers to the successive calls, and false cancels. Here the
  // copy stops after the first of two blocks.
  P<CProgressRecorder> cancelFirst = make<CProgressRecorder>(std::vector<bool>{false});
  manager->copyFile(uri("fake:/src.bin"), uri("fake:/dst.bin"), false, cancelFirst);
  EXPECT_FALSE(fake->hasFile("/dst.bin"));
  EXPECT_EQ(cancelFirst->calls, (Progress{{65536, 100000}}));

  // The second call comes when all 100000 bytes are written. A cancellation at that point still
  // counts: the finished file is removed and the move returns false.
  P<CProgressRecorder> cancelSecond = make<CProgressRecorder>(std::vector<bool>{true, false});
  EXPECT_FALSE(manager->moveFileWithProgress(uri("fake:/src.bin"), uri("fake:/dst.bin"), false,
                                             cancelSecond));
  EXPECT_FALSE(fake->hasFile("/dst.bin"));
  EXPECT_EQ(fake->content("/src.bin"), bytes(100000)) << "the move keeps its source";
}

TEST_F(CopyMoveTest, AnExistingDestinationIsReportedInTheLocalisedText) {
  fake->addFile("/a.txt", "new");
  fake->addFile("/b.txt", "old");
  EXPECT_EQ(fileErrorOf(
                [&] { manager->copyFile(uri("fake:/a.txt"), uri("fake:/b.txt"), false, nullptr); }),
            "Error copying file 'fake:/a.txt' to 'fake:/b.txt'. The file already exists.");
  EXPECT_EQ(fake->content("/b.txt"), "old");

  // The localizer is shared by the whole process. The text names the destination before the
  // source, which shows that the placeholders are filled by name and not by position.
  getStringLocalizer()->setText(String(CFileSystemManager::kCopyFileExistsKey),
                                String("Schon da: %DEST% (von %SRC%)"));
  // A move reports an existing destination with the text of the copy. The result is kept in a
  // variable so that the usual text can be put back before anything is compared.
  std::string localised =
      fileErrorOf([&] { manager->moveFile(uri("fake:/a.txt"), uri("fake:/b.txt"), false); });
  getStringLocalizer()->setText(String(CFileSystemManager::kCopyFileExistsKey),
                                String(CFileSystemManager::kCopyFileExistsText));
  EXPECT_EQ(localised, "Schon da: fake:/b.txt (von fake:/a.txt)");
  // The refused move must not have deleted its source.
  EXPECT_EQ(fake->content("/a.txt"), "new");

  manager->copyFile(uri("fake:/a.txt"), uri("fake:/b.txt"), true, nullptr);
  EXPECT_EQ(fake->content("/b.txt"), "new");
}

TEST_F(CopyMoveTest, AMissingSourceLeavesTheDestinationAlone) {
  // Overwriting is allowed below, so the old file survives only if the source is found missing
  // before the destination is changed.
  fake->addFile("/b.txt", "old");
  EXPECT_THROW(manager->copyFile(uri("fake:/missing.txt"), uri("fake:/b.txt"), true, nullptr),
               CFileNotFoundError);
  EXPECT_EQ(fake->content("/b.txt"), "old");
  // Neither URI is served by any stream factory.
  EXPECT_THROW(manager->copyFile(uri("none:/a"), uri("none:/b"), true, nullptr),
               CFileNotFoundError);
}

TEST_F(CopyMoveTest, AFailedCopyRemovesItsPartialFile) {
  fake->addFile("/src.bin", bytes(100000));
  fake->failingReads.insert("/src.bin");
  EXPECT_THROW(manager->copyFile(uri("fake:/src.bin"), uri("fake:/dst.bin"), false, nullptr),
               CStreamError);
  EXPECT_FALSE(fake->hasFile("/dst.bin"));
  // The whole list of paths is compared, so a leftover under any other name would show as well.
  EXPECT_EQ(fake->paths(), (Texts{"/", "/src.bin"}));
}

// The old content must stay readable until the new one is complete, so the new bytes cannot go
// straight into /dst.bin. An error and a cancellation each have to drop the staging file and leave
// the old file in place.
TEST_F(CopyMoveTest, AReplacedFileSurvivesAFailedOrCancelledCopy) {
  fake->addFile("/src.bin", bytes(100000));
  fake->addFile("/dst.bin", "old");
  fake->failingReads.insert("/src.bin");
  EXPECT_THROW(manager->copyFile(uri("fake:/src.bin"), uri("fake:/dst.bin"), true, nullptr),
               CStreamError);
  EXPECT_EQ(fake->content("/dst.bin"), "old");
  EXPECT_EQ(fake->paths(), (Texts{"/", "/dst.bin", "/src.bin"})) << "nothing left behind";

  fake->failingReads.clear();
  // Cancels at the second and last block, when the whole new content has been written but has not
  // yet taken the place of the old file.
  P<CProgressRecorder> cancel = make<CProgressRecorder>(std::vector<bool>{true, false});
  EXPECT_FALSE(
      manager->moveFileWithProgress(uri("fake:/src.bin"), uri("fake:/dst.bin"), true, cancel));
  EXPECT_EQ(fake->content("/dst.bin"), "old");
  EXPECT_EQ(fake->content("/src.bin"), bytes(100000))
      << "a cancelled move keeps its source although a destination file exists";
  // Neither the source nor the old destination was deleted. A move that took the old destination
  // file for a finished copy would have deleted its source here.
  EXPECT_EQ(fake->deletions.size(), 0u);

  // Complete, the copy replaces the old file.
  manager->copyFile(uri("fake:/src.bin"), uri("fake:/dst.bin"), true, nullptr);
  EXPECT_EQ(fake->content("/dst.bin"), bytes(100000));
  EXPECT_EQ(fake->paths(), (Texts{"/", "/dst.bin", "/src.bin"}));
}

// The staging file takes a name that is free; a file that already has its name is the
// user's and is left as it is, whether the copy completes, fails or is cancelled.
TEST_F(CopyMoveTest, AUsersOwnFileNamedLikeTheStagingFileSurvivesAReplacement) {
  // The usual staging name is a tilde, the file's name and .partial, which for /dst.bin is already
  // taken. The failing copy comes first because its cleanup is the moment at which the wrong file
  // could be removed.
  fake->addFile("/src.bin", bytes(100000));
  fake->addFile("/dst.bin", "old");
  fake->addFile("/~dst.bin.partial", "the user's");
  fake->failingReads.insert("/src.bin");
  EXPECT_THROW(manager->copyFile(uri("fake:/src.bin"), uri("fake:/dst.bin"), true, nullptr),
               CStreamError);
  fake->failingReads.clear();
  manager->copyFile(uri("fake:/src.bin"), uri("fake:/dst.bin"), true, nullptr);
  EXPECT_EQ(fake->content("/dst.bin"), bytes(100000));
  EXPECT_EQ(fake->content("/~dst.bin.partial"), "the user's");
  // The tilde sorts behind the letters in ASCII, so the user's file comes last in the list.
  EXPECT_EQ(fake->paths(), (Texts{"/", "/dst.bin", "/src.bin", "/~dst.bin.partial"}));

  // On disk, two names are taken already.
  temp.write("old.bin", "old");
  temp.write("~old.bin.partial", "the user's");
  // With the plain name and the one numbered 2 both taken, the search for a free name has to go on
  // past its second try.
  temp.write("~old.bin.2.partial", "the user's too");
  P<CProgressRecorder> cancel = make<CProgressRecorder>(std::vector<bool>{true, false});
  manager->copyFile(uri("fake:/src.bin"), temp.uri("old.bin"), true, cancel);
  EXPECT_EQ(temp.read("old.bin"), "old");
  manager->copyFile(uri("fake:/src.bin"), temp.uri("old.bin"), true, nullptr);
  EXPECT_EQ(temp.read("old.bin"), bytes(100000));
  EXPECT_EQ(temp.read("~old.bin.partial"), "the user's");
  EXPECT_EQ(temp.read("~old.bin.2.partial"), "the user's too");
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(temp.path(""))) {
    names.push_back(item.path().filename().string());
  }
  // A directory iterator promises no order, so the names are sorted before they are compared. The
  // file numbered 2 then comes before the plain one, because '2' is less than 'p'.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Texts{"old.bin", "~old.bin.2.partial", "~old.bin.partial"}))
      << "no staging file left";
}

TEST_F(CopyMoveTest, AMovedFileGoesToTheRecycleBinOnlyOnceTheCopyExists) {
  fake->addFile("/a.txt", "abc");
  EXPECT_TRUE(manager->moveFile(uri("fake:/a.txt"), uri("fake:/dir/b.txt"), false));
  EXPECT_EQ(fake->content("/dir/b.txt"), "abc");
  EXPECT_FALSE(fake->hasFile("/a.txt"));
  // Each recorded deletion holds the URI and whether it went to the recycle bin: true for a moved
  // source, false for what is deleted for good.
  EXPECT_EQ(fake->deletions, (std::vector<std::pair<std::string, bool>>{{"fake:/a.txt", true}}));
}

// Two URIs that must be refused as a pair; the folder test further down uses it too.
struct SameFileCase {
  const char* what;
  const char* source;
  const char* destination;
};

TEST_F(CopyMoveTest, AFileIsNeverCopiedOrMovedOntoItself) {
  fake->addFile("/dir/a.txt", "abc");
  // All spellings lead to one file: case does not count, %61 is the letter a, and the segment "."
  // stays in the same folder. A plain comparison of the texts would catch only the first pair.
  const SameFileCase cases[] = {
      {"the same URI", "fake:/dir/a.txt", "fake:/dir/a.txt"},
      {"another spelling of the case", "fake:/dir/a.txt", "FAKE:/DIR/A.TXT"},
      {"an escaped letter", "fake:/dir/a.txt", "fake:/dir/%61.txt"},
      {"a dot segment", "fake:/dir/a.txt", "fake:/dir/./a.txt"},
  };
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without overwrite the refusal has to come before the check for an existing destination,
    // which would raise another error. With overwrite it must come before the file is replaced by
    // itself.
    for (bool overwrite : {false, true}) {
      EXPECT_THROW(manager->copyFile(uri(c.source), uri(c.destination), overwrite, nullptr),
                   CInvalidArgError);
      EXPECT_THROW(manager->moveFile(uri(c.source), uri(c.destination), overwrite),
                   CInvalidArgError);
    }
  }
  EXPECT_EQ(fake->content("/dir/a.txt"), "abc");
  EXPECT_EQ(fake->calls, Texts());
}

// ---- Folder moves ----

TEST_F(CopyMoveTest, AFolderMoveRebuildsTheTreeAndThenRecyclesTheSource) {
  fake->addFile("/src/a.txt", "a");
  fake->addFile("/src/sub/b.txt", "b");
  // An empty folder has no file that would bring it along, so the move has to create it for its
  // own sake.
  fake->addFolder("/src/empty/");
  EXPECT_TRUE(manager->moveFolder(uri("fake:/src/"), uri("fake:/dst/"), false));
  EXPECT_EQ(fake->paths(),
            (Texts{"/", "/dst/", "/dst/a.txt", "/dst/empty/", "/dst/sub/", "/dst/sub/b.txt"}));
  EXPECT_EQ(fake->content("/dst/sub/b.txt"), "b");
  // The source goes as one deletion of the top folder, not file by file, and only after the tree
  // has been rebuilt.
  EXPECT_EQ(fake->deletions, (std::vector<std::pair<std::string, bool>>{{"fake:/src/", true}}));
}

TEST_F(CopyMoveTest, AFolderMoveOntoAnExistingFolderNeedsOverwrite) {
  fake->addFile("/src/a.txt", "a");
  fake->addFile("/dst/old.txt", "old");
  EXPECT_EQ(fileErrorOf([&] { manager->moveFolder(uri("fake:/src/"), uri("fake:/dst/"), false); }),
            "Error moving folder 'fake:/src/' to 'fake:/dst/'. The folder already exists.");
  EXPECT_EQ(fake->content("/dst/old.txt"), "old");

  // The old destination must step aside while the new tree is copied in its place; the
  // memory file system has no disk path to rename, so it is not replaced at all.
  EXPECT_EQ(fileErrorOf([&] { manager->moveFolder(uri("fake:/src/"), uri("fake:/dst/"), true); }),
            "Error moving folder 'fake:/src/' to 'fake:/dst/'.");
  // The refused replacement leaves both trees complete, with nothing half copied and nothing
  // deleted.
  EXPECT_EQ(fake->paths(), (Texts{"/", "/dst/", "/dst/old.txt", "/src/", "/src/a.txt"}));
  EXPECT_TRUE(fake->deletions.empty());

  // On disk it steps aside, and is deleted for good once the copy is whole; the source
  // goes to the recycle bin.
  P<CDiskFileSystem> disk = make<CDiskFileSystem>();
  // Registered only now, so that the two moves above had nothing but the memory file system to
  // work with.
  manager->registerFileSystem(disk);
  std::filesystem::create_directories(temp.path("dst/old"));
  temp.write("dst/old/kept.txt", "old");
  EXPECT_TRUE(manager->moveFolder(uri("fake:/src/"), temp.uri("dst/"), true));
  EXPECT_EQ(temp.read("dst/a.txt"), "a");
  // The old tree is replaced, not merged: a folder that only the old destination had is gone
  // afterwards.
  EXPECT_FALSE(temp.exists("dst/old"));
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(temp.path(""))) {
    names.push_back(item.path().filename().string());
  }
  // The old folder must be gone under its temporary name too, so dst is the only entry left.
  EXPECT_EQ(names, Texts{"dst"}) << "nothing left beside it";
  // Only the number and the kind of the deletion are checked. The old folder was deleted under the
  // name it had been moved aside to, which the test does not fix.
  ASSERT_EQ(disk->deletions.size(), 1u);
  EXPECT_FALSE(disk->deletions[0].second) << "the old destination is deleted for good";
  EXPECT_EQ(fake->deletions, (std::vector<std::pair<std::string, bool>>{{"fake:/src/", true}}));
}

// Nothing can take the place of what the destination held, so it is left as it is.
TEST_F(CopyMoveTest, AMissingOrUnservedFolderIsNotMovedAndTheDestinationStays) {
  fake->addFile("/dst/old.txt", "old");
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "keep");
    // A missing source is no error but gives false. Even with overwrite, the existing destination
    // must not be cleared for it, and /new/ must not be created.
    EXPECT_FALSE(manager->moveFolder(uri("fake:/missing/"), uri("fake:/dst/"), overwrite));
    EXPECT_FALSE(manager->moveFolder(uri("fake:/missing/"), uri("fake:/new/"), overwrite));
    // A source no file system serves is an error, raised before the destination is touched.
    EXPECT_THROW(manager->moveFolder(uri("other:/src/"), uri("fake:/dst/"), overwrite),
                 CURITypeNotSupportedError);
    // Checked in each round, so the second one starts from the same untouched tree as the first.
    EXPECT_EQ(fake->paths(), (Texts{"/", "/dst/", "/dst/old.txt"}));
    EXPECT_TRUE(fake->deletions.empty());
  }
}

// The read error deep in the tree reaches the caller as a CFileError that names the sub-folder in
// which the copying stopped, not the top folder of the move. What the move had made is then
// deleted for good, and the source is kept whole.
TEST_F(CopyMoveTest, AFileThatFailsStopsTheFolderMoveAndKeepsTheSource) {
  fake->addFile("/src/sub/bad.bin", bytes(100000));
  fake->failingReads.insert("/src/sub/bad.bin");
  EXPECT_EQ(fileErrorOf([&] { manager->moveFolder(uri("fake:/src/"), uri("fake:/dst/"), false); }),
            "Error moving folder 'fake:/src/sub/' to 'fake:/dst/sub/'.");
  EXPECT_EQ(fake->content("/src/sub/bad.bin"), bytes(100000));
  // The partial copy of the failing file goes, then the tree the move made; nothing of
  // the source.
  EXPECT_EQ(fake->deletions, (std::vector<std::pair<std::string, bool>>{
                                 {"fake:/dst/sub/bad.bin", false}, {"fake:/dst/", false}}));
  EXPECT_EQ(fake->paths(), (Texts{"/", "/src/", "/src/sub/", "/src/sub/bad.bin"}));
}

TEST_F(CopyMoveTest, FolderMovesRefuseFileURIs) {
  // A folder URI must end with a slash. Each pair breaks this on one side only, so that both sides
  // have to be checked.
  const char* pairs[][2] = {
      {"fake:/src", "fake:/dst/"}, {"fake:/src/", "fake:/dst"}, {"", "fake:/dst/"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair[0]) + " -> " + pair[1]);
    EXPECT_THROW(manager->moveFolder(uri(pair[0]), uri(pair[1]), true), CInvalidArgError);
  }
  EXPECT_EQ(fake->calls, Texts());
}

// A tree cannot be copied into itself, since the copy would become part of its own source. An
// ancestor cannot be the destination either: it would have to step aside for the new tree and
// would take the source with it. Both are refused with and without overwrite.
TEST_F(CopyMoveTest, AFolderIsNeverMovedOntoItselfIntoItselfOrOntoItsAncestor) {
  fake->addFile("/top/src/a.txt", "a");
  fake->addFile("/top/src/sub/b.txt", "b");
  // Taken after the set-up and compared at the end, so a single changed path in any of the twelve
  // attempts would show.
  const std::vector<std::string> before = fake->paths();
  const SameFileCase cases[] = {
      {"onto itself", "fake:/top/src/", "fake:/top/src/"},
      {"onto itself spelt otherwise", "fake:/top/src/", "fake:/TOP/Src/"},
      {"into its own sub-folder", "fake:/top/src/", "fake:/top/src/sub/"},
      {"into a new folder inside it", "fake:/top/src/", "fake:/top/src/sub/new/"},
      {"onto its parent", "fake:/top/src/", "fake:/top/"},
      {"onto the root", "fake:/top/src/", "fake:/"},
  };
  for (const SameFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool overwrite : {false, true}) {
      EXPECT_THROW(manager->moveFolder(uri(c.source), uri(c.destination), overwrite),
                   CInvalidArgError);
    }
  }
  EXPECT_EQ(fake->paths(), before);
  EXPECT_EQ(fake->calls, Texts());
  // A sibling whose name only starts like the source is no part of it.
  EXPECT_TRUE(manager->moveFolder(uri("fake:/top/src/"), uri("fake:/top/src2/"), false));
}

// ---- Between the memory file system and real files ----

TEST_F(CopyMoveTest, CopiesBetweenAFakeFileSystemAndRealFiles) {
  // 70000 bytes are more than one block of 65536, so the copy to the disk also has to join two
  // blocks correctly.
  fake->addFile("/a.bin", bytes(70000));
  P<IURI> real = temp.uri("copy of a.bin");
  // No file system handles "file" URIs here: the disk streams do the work.
  manager->copyFile(uri("fake:/a.bin"), real, false, nullptr);
  EXPECT_EQ(temp.read("copy of a.bin"), bytes(70000));

  // The file from the first copy is now in the way. An existing file is noticed on the disk as
  // well, although no file system is registered for its URI.
  EXPECT_EQ(fileErrorOf([&] { manager->copyFile(uri("fake:/a.bin"), real, false, nullptr); }),
            "Error copying file 'fake:/a.bin' to '" + text(real) + "'. The file already exists.");

  temp.write("back.txt", "from the disk");
  manager->copyFile(temp.uri("back.txt"), uri("fake:/back.txt"), false, nullptr);
  EXPECT_EQ(fake->content("/back.txt"), "from the disk");
}

TEST_F(CopyMoveTest, RealFilesSurviveFailedCopiesAndLoseTheirPartialCopies) {
  fake->addFile("/bad.bin", bytes(100000));
  fake->failingReads.insert("/bad.bin");
  temp.write("old.bin", "old");
  EXPECT_THROW(manager->copyFile(uri("fake:/bad.bin"), temp.uri("old.bin"), true, nullptr),
               CStreamError);
  EXPECT_EQ(temp.read("old.bin"), "old");
  // Here nothing exists to be replaced, although overwrite is allowed. The failed copy must then
  // leave no file under the new name either.
  EXPECT_THROW(manager->copyFile(uri("fake:/bad.bin"), temp.uri("new.bin"), true, nullptr),
               CStreamError);
  EXPECT_FALSE(temp.exists("new.bin"));
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(temp.path(""))) {
    names.push_back(item.path().filename().string());
  }
  // One list checks the leftovers of both failed copies, since each of them may have had a file of
  // its own.
  EXPECT_EQ(names, Texts{"old.bin"}) << "no staging file left";

  fake->failingReads.clear();
  // The same source can be read now, which shows that the earlier failures left nothing that
  // blocks a later replacement.
  manager->copyFile(uri("fake:/bad.bin"), temp.uri("old.bin"), true, nullptr);
  EXPECT_EQ(temp.read("old.bin"), bytes(100000));
}

// A read-only file is not replaced, as a value store's commit does not replace one: the
// copy's new file goes and the old one stays as it was.
TEST_F(CopyMoveTest, ARealReadOnlyFileIsNotReplacedByACopy) {
  fake->addFile("/a.bin", bytes(70000));
  temp.write("old.bin", "old");
  temp.write("neighbour.txt", "next door");
  const std::wstring old = temp.path("old.bin").wstring();
  // The attribute is set only after the content has been written, as a read-only file could not be
  // opened for writing.
  SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_THROW(manager->copyFile(uri("fake:/a.bin"), temp.uri("old.bin"), true, nullptr),
               CFileAccessDeniedError);
  // Compared inside EXPECT_TRUE, so that a failure prints the short message and not the 70000
  // bytes the file would then hold.
  EXPECT_TRUE(temp.read("old.bin") == "old") << "the old file changed";
  EXPECT_TRUE(GetFileAttributesW(old.c_str()) & FILE_ATTRIBUTE_READONLY);
  // A file beside the old one must not be touched by the staging or by its cleanup.
  EXPECT_EQ(temp.read("neighbour.txt"), "next door");
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(temp.path(""))) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Texts{"neighbour.txt", "old.bin"})) << "no staging file left";
  // DeleteFile refuses a read-only file, so the attribute is taken off before the temporary folder
  // is cleaned up.
  SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Sends one tree from the disk into memory and back to the disk under another name, then moves a
// single file out of it. Each step uses the result of the one before, so their order matters.
TEST_F(CopyMoveTest, MovesBetweenAFakeFileSystemAndADiskFileSystem) {
  P<CDiskFileSystem> disk = make<CDiskFileSystem>();
  manager->registerFileSystem(disk);
  std::filesystem::create_directories(temp.path("tree/sub"));
  temp.write("tree/a.txt", "a");
  temp.write("tree/sub/b.txt", "b");

  P<IURI> tree = temp.uri("tree/");
  EXPECT_TRUE(manager->moveFolder(tree, uri("fake:/tree/"), false));
  EXPECT_EQ(fake->content("/tree/a.txt"), "a");
  EXPECT_EQ(fake->content("/tree/sub/b.txt"), "b");
  EXPECT_FALSE(temp.exists("tree"));
  // The moved source on the disk is deleted once, as a whole folder and to the recycle bin, just
  // as in the memory file system.
  EXPECT_EQ(disk->deletions, (std::vector<std::pair<std::string, bool>>{{text(tree), true}}));

  EXPECT_TRUE(manager->moveFolder(uri("fake:/tree/"), temp.uri("back/"), false));
  EXPECT_EQ(temp.read("back/sub/b.txt"), "b");
  EXPECT_TRUE(manager->moveFile(temp.uri("back/a.txt"), uri("fake:/a.txt"), false));
  // The rest of the folder back stays on the disk: only the one file moves.
  EXPECT_FALSE(temp.exists("back/a.txt"));
  EXPECT_EQ(fake->content("/a.txt"), "a");
}

// Windows reads an escaped backslash in a path as a separator, so these URIs name the
// source itself or a place inside it.
TEST_F(CopyMoveTest, DiskURIsThatNameTheSourceOtherwiseAreRefused) {
  P<CDiskFileSystem> disk = make<CDiskFileSystem>();
  manager->registerFileSystem(disk);
  std::filesystem::create_directories(temp.path("tree/sub"));
  temp.write("tree/a.txt", "a");
  // Taken without the closing slash, so that an escaped backslash can be added. With %5Cinner/ the
  // URI has no further slash between tree and inner, yet as a Windows path it means tree\inner, a
  // place inside the source.
  const std::string tree = text(temp.uri("tree"));

  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "keep");
    EXPECT_THROW(manager->moveFolder(temp.uri("tree/"), uri(tree + "%5Cinner/"), overwrite),
                 CInvalidArgError);
    // Here the destination is the source itself, spelt with a backslash in place of the last
    // separator; the file move below does the same with a.txt.
    EXPECT_THROW(manager->moveFolder(temp.uri("tree/sub/"), uri(tree + "%5Csub/"), overwrite),
                 CInvalidArgError);
    EXPECT_THROW(manager->moveFile(temp.uri("tree/a.txt"), uri(tree + "%5Ca.txt"), overwrite),
                 CInvalidArgError);
  }
  // The refusals must come before any folder is created or deleted, so inner does not exist and
  // the source is complete.
  EXPECT_FALSE(temp.exists("tree/inner"));
  EXPECT_TRUE(temp.exists("tree/sub"));
  EXPECT_EQ(temp.read("tree/a.txt"), "a");
  EXPECT_TRUE(disk->deletions.empty());
}

}  // namespace
