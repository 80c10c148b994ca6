/*
 * Moves files and folders through the system facade in a real temporary folder and checks two
 * things together: the error or progress reported, and what is on the disk afterwards. The fixture
 * writes source.opus and taken.opus, and tests that loop over cases call SetUp again to restore
 * them. Most checks after a refused move are about loss: the source, the destination and
 * uninvolved neighbours must still hold their own contents.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../support/TempFolder.h"
#include "../support/TestText.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CObject.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/ISystem.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using testsupport::TempFolder;
using testsupport::text;

namespace {

// Keeps the progress reports in the order they arrive, so a test can compare the whole sequence or
// show that nothing was reported. It is counted by reference, so a test holds it in a P and can
// see whether the facade released it.
class CProgressRecorder : public CObject, public ICopyProgressListener {
 public:
  bool onProgress(int64_t done, int64_t total) override {
    reports.emplace_back(done, total);
    // With false the move runs to its end, as the first test shows.
    return false;
  }
  std::vector<std::pair<int64_t, int64_t>> reports;
};

class FacadeMove : public ::testing::Test {
 protected:
  // Some tests call this themselves at the start of a pass, so it has to work on a folder where
  // the files exist, have been moved or have new contents.
  void SetUp() override {
    folder.write("source.opus", "SOURCE");
    folder.write("taken.opus", "TAKEN");
  }
  P<IURI> uri(const char* name) { return folder.uri(name); }

  TempFolder folder;
  // A reference to the pointer that getSystem gives, so the tests use the shared system and not
  // one of their own.
  P<ISystem>& system = getSystem();
};

TEST_F(FacadeMove, ToAFreeNameWithProgress) {
  P<CProgressRecorder> progress = make<CProgressRecorder>();
  // The temporary URIs live until the call has returned, so their raw pointers stay valid during
  // the move.
  system->moveFile(uri("source.opus").get(), uri("moved.opus").get(), false, progress.get());
  EXPECT_FALSE(folder.exists("source.opus"));
  EXPECT_EQ("SOURCE", folder.read("moved.opus"));
  // "SOURCE" is 6 bytes long: one report of 0 of 6 at the start and one of 6 of 6 at the end.
  const std::vector<std::pair<int64_t, int64_t>> expected = {{0, 6}, {6, 6}};
  EXPECT_EQ(expected, progress->reports);
  // Only the local pointer is left; a higher count would mean that the system still holds the
  // listener.
  EXPECT_EQ(1, progress->getRefCount()) << "the listener is let go";
}

TEST_F(FacadeMove, OntoAnExistingFile) {
  struct Case {
    const char* name;
    bool overwrite;
    bool readOnly;  // the existing file is read-only, which Windows does not replace
    bool moved;
  };
  const Case cases[] = {{"kept without overwrite", false, false, false},
                        {"replaced with overwrite", true, false, true},
                        {"a read-only file kept without overwrite", false, true, false},
                        {"a read-only file kept with overwrite", true, true, false}};
  for (const Case& c : cases) {
    // The pass that replaces the file leaves no source.opus and "SOURCE" in taken.opus, so both
    // files are written anew before each case.
    SetUp();
    folder.write("neighbour.txt", "next door");
    const std::wstring takenPath = folder.path("taken.opus").wstring();
    if (c.readOnly) SetFileAttributesW(takenPath.c_str(), FILE_ATTRIBUTE_READONLY);
    P<IURI> source = uri("source.opus");
    P<IURI> taken = uri("taken.opus");
    try {
      // The move without a listener; the following line is reached only when nothing was thrown.
      system->moveFile(source.get(), taken.get(), c.overwrite);
      EXPECT_TRUE(c.moved) << c.name << ": no error";
    } catch (const CFileError& e) {
      EXPECT_FALSE(c.moved) << c.name;
      EXPECT_EQ("Error moving file '" + text(source->toString()) + "' to '" +
                    text(taken->toString()) + "'.",
                text(e.getDescription()))
          << c.name;
    }
    // Content tells which file is there now, as the name taken.opus exists either way.
    EXPECT_EQ(c.moved ? "SOURCE" : "TAKEN", folder.read("taken.opus")) << c.name;
    EXPECT_EQ(!c.moved, folder.exists("source.opus")) << c.name;
    // A refused overwrite must not leave the attribute removed from the file it failed to replace.
    EXPECT_EQ(c.readOnly, (GetFileAttributesW(takenPath.c_str()) & FILE_ATTRIBUTE_READONLY) != 0)
        << c.name;
    EXPECT_EQ("next door", folder.read("neighbour.txt")) << c.name;
    // A read-only file cannot be opened for writing, so SetUp of the next pass could not write it.
    SetFileAttributesW(takenPath.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A read-only file may be renamed: another spelling of its own name replaces no other
// file, so the move goes through with overwrite as it does without.
TEST_F(FacadeMove, AReadOnlyFileMovesOntoAnotherSpellingOfItsName) {
  for (const bool overwrite : {false, true}) {
    // After the first pass the file is spelled SOURCE.opus. Windows ignores case in names, so
    // writing source.opus reaches that same file.
    SetUp();
    folder.write("neighbour.txt", "next door");
    const std::wstring sourcePath = folder.path("source.opus").wstring();
    SetFileAttributesW(sourcePath.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_NO_THROW(system->moveFile(uri("source.opus").get(), uri("SOURCE.opus").get(), overwrite))
        << "overwrite " << overwrite;
    // Either spelling finds the file, so this does not check the new spelling; it shows that the
    // file was not deleted as its own destination, which overwrite could cause.
    EXPECT_EQ("SOURCE", folder.read("SOURCE.opus")) << "overwrite " << overwrite;
    EXPECT_NE(0u, GetFileAttributesW(sourcePath.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ("next door", folder.read("neighbour.txt"));
    SetFileAttributesW(sourcePath.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(FacadeMove, AMoveThatFailsKeepsTheDestination) {
  // The source is held open without sharing, so it cannot be moved away.
  win32::WinHandle held(CreateFileW(folder.path("source.opus").wstring().c_str(), GENERIC_READ, 0,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  // Overwrite is allowed here, so the destination would be lost if it were removed first and not
  // put back when the move fails.
  EXPECT_THROW(system->moveFile(uri("source.opus").get(), uri("taken.opus").get(), true),
               CFileError);
  // The handle shares nothing, so source.opus cannot be read until it is closed.
  held.reset();
  EXPECT_EQ("TAKEN", folder.read("taken.opus"));
  EXPECT_EQ("SOURCE", folder.read("source.opus"));
}

// The missing source is noticed before the first report and before the destination is touched,
// although overwrite is allowed.
TEST_F(FacadeMove, AMissingSourceMovesNothing) {
  P<CProgressRecorder> progress = make<CProgressRecorder>();
  EXPECT_THROW(
      system->moveFile(uri("missing.opus").get(), uri("taken.opus").get(), true, progress.get()),
      CFileNotFoundError);
  EXPECT_TRUE(progress->reports.empty());
  EXPECT_EQ("TAKEN", folder.read("taken.opus"));
}

// Folders move by Windows alone; replacing an existing folder moves the old one aside
// until the new one is in place, and leaves nothing aside afterwards.
TEST_F(FacadeMove, Folders) {
  CreateDirectoryW(folder.path("from").wstring().c_str(), nullptr);
  folder.write("from/inside.opus", "INSIDE");
  system->moveFolder(uri("from/").get(), uri("to/").get(), false);
  EXPECT_FALSE(folder.exists("from"));
  EXPECT_EQ("INSIDE", folder.read("to/inside.opus"));

  CreateDirectoryW(folder.path("other").wstring().c_str(), nullptr);
  folder.write("other/kept.opus", "KEPT");
  // Without overwrite an existing folder is refused, and neither folder changes.
  EXPECT_THROW(system->moveFolder(uri("other/").get(), uri("to/").get(), false), CFileError);
  EXPECT_EQ("KEPT", folder.read("other/kept.opus"));
  EXPECT_EQ("INSIDE", folder.read("to/inside.opus"));
  system->moveFolder(uri("other/").get(), uri("to/").get(), true);
  EXPECT_FALSE(folder.exists("other"));
  EXPECT_EQ("KEPT", folder.read("to/kept.opus"));
  // The old folder is replaced as a whole and not merged: its inside.opus is gone once kept.opus
  // is there.
  EXPECT_FALSE(folder.exists("to/inside.opus"));
  std::vector<std::string> left;
  // Lists the temporary folder itself, so an old folder set aside under whatever name would show
  // up.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
    left.push_back(entry.path().filename().string());
  }
  // The iterator gives entries in no fixed order, so they are sorted before the comparison.
  std::sort(left.begin(), left.end());
  const std::vector<std::string> expected = {"source.opus", "taken.opus", "to"};
  EXPECT_EQ(expected, left) << "nothing was left aside";
}

// A folder whose name Windows reads as another folder's ("one./" as "one/"), where a folder
// of the very name is there, is refused as a source and as a destination before anything
// moves: Windows would move the other folder, or move it aside and delete it.
TEST_F(FacadeMove, FoldersWhoseNamesWindowsReadsAsOthersAreRefused) {
  // The name with the dot is tried as source towards a free name, as source towards an existing
  // folder, and as destination. Overwrite is on where the destination exists, so that a refusal
  // cannot come merely from the name being taken.
  const struct {
    const char* source;
    const char* destination;
    bool overwrite;
  } moves[] = {{"one./", "dst/", false}, {"one./", "two/", true}, {"src/", "two./", true}};
  // The order matters: contents() returns its texts in this order, and before[1] is the one of
  // "one.".
  const char* const names[] = {"one", "one.", "src", "two", "two."};
  for (const auto& move : moves) {
    SCOPED_TRACE(std::string(move.source) + " to " + move.destination);
    // A fresh folder for each move, so one that wrongly went through cannot affect the next.
    TempFolder own;
    // What each folder holds, read by its long form, which names it as it is spelled.
    const auto contents = [&own, &names] {
      std::vector<std::string> held;
      for (const char* name : names) {
        std::ifstream file(
            std::filesystem::path(TempFolder::longFormOf(own.path(name)) + L"\\f.txt"),
            std::ios::binary);
        // A file that cannot be opened reads as an empty text, so a folder that was moved or
        // deleted shows as a difference.
        held.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      }
      return held;
    };
    for (const char* name : names) {
      // By its ordinary path "one." would lose its dot and mean "one", which exists by then.
      ASSERT_TRUE(CreateDirectoryW(TempFolder::longFormOf(own.path(name)).c_str(), nullptr));
      // Each folder's file holds the name of the folder, so swapped folders are noticed too. The
      // stream is a temporary, so the file is closed at the end of the statement.
      std::ofstream(std::filesystem::path(TempFolder::longFormOf(own.path(name)) + L"\\f.txt"),
                    std::ios::binary)
          << name;
    }
    const std::vector<std::string> before = contents();
    // Makes sure of the starting point: "one." is a folder of its own beside "one", without which
    // the refusal would prove nothing.
    ASSERT_EQ("one.", before[1]);
    try {
      system->moveFolder(own.uri(move.source).get(), own.uri(move.destination).get(),
                         move.overwrite);
      ADD_FAILURE() << "not refused";
    } catch (const CFileAccessDeniedError& e) {
      const std::string description = text(e.getDescription());
      // Position 0 means that the description begins with this text.
      EXPECT_EQ(0u, description.find("Error moving the folder '")) << description;
      EXPECT_NE(std::string::npos, description.find("', another item.")) << description;
    } catch (const CException& e) {
      ADD_FAILURE() << text(e.getDescription());
    }
    // Compares all five folders, so harm to the one Windows would have picked instead is seen as
    // well.
    EXPECT_EQ(before, contents());
    EXPECT_FALSE(own.exists("dst"));
  }
}

// The facade moves files by Windows itself and copies and deletes them through its own
// file system: each refuses a name Windows takes for a device before anything is touched,
// with an error that names the device, and the listener hears nothing.
TEST_F(FacadeMove, NamesWindowsTakesForDevicesAreRefusedAndTheFolderStays) {
  const struct {
    const char* what;
    const char* action;
    // Gets the URI with the device name, the URI of source.opus and the listener; a road passes on
    // what its call takes.
    std::function<void(ISystem& system, IURI* named, IURI* source, ICopyProgressListener* progress)>
        run;
  } roads[] = {
      {"move from", "Error moving the file '",
       [](ISystem& s, IURI* named, IURI* source, ICopyProgressListener*) {
         // Overwrite is on in the moves and copies, so the existing source.opus cannot be the
         // reason for the refusal.
         s.moveFile(named, source, true);
       }},
      {"move from with progress", "Error moving the file '",
       [](ISystem& s, IURI* named, IURI* source, ICopyProgressListener* progress) {
         s.moveFile(named, source, true, progress);
       }},
      {"move onto", "Error moving the file '",
       [](ISystem& s, IURI* named, IURI* source, ICopyProgressListener*) {
         s.moveFile(source, named, true);
       }},
      {"move onto with progress", "Error moving the file '",
       [](ISystem& s, IURI* named, IURI* source, ICopyProgressListener* progress) {
         s.moveFile(source, named, true, progress);
       }},
      {"copy from", "Error copying the file '",
       [](ISystem& s, IURI* named, IURI* source, ICopyProgressListener*) {
         s.copyFile(named, source, true);
       }},
      {"copy onto with progress", "Error copying the file '",
       [](ISystem& s, IURI* named, IURI* source, ICopyProgressListener* progress) {
         s.copyFile(source, named, true, progress);
       }},
      {"delete", "Error deleting the file '",
       [](ISystem& s, IURI* named, IURI*, ICopyProgressListener*) { s.deleteFile(named); }},
      {"undoable delete", "Error deleting the file '",
       [](ISystem& s, IURI* named, IURI*, ICopyProgressListener*) { s.deleteFileUndoable(named); }},
  };
  // The device is what stands before the first dot, without blanks at its end: "aux .opus" gives
  // "aux" and "COM1.x.opus" gives "COM1". Its spelling is kept in the error, as the capitals of
  // COM1 show.
  const struct {
    const char* name;
    const char* device;
  } names[] = {{"nul.opus", "nul"}, {"aux .opus", "aux"}, {"COM1.x.opus", "COM1"}};
  // Three names by eight roads make 24 passes over the same files. They are not written anew in
  // between, so harm done by one pass also fails the later ones.
  for (const auto& n : names) {
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(road.what) + " " + n.name);
      // A new recorder for each pass, so that a report belongs to the road named in the trace.
      P<CProgressRecorder> progress = make<CProgressRecorder>();
      try {
        road.run(*system, uri(n.name), uri("source.opus"), progress);
        ADD_FAILURE() << "not refused";
      } catch (const CFileAccessDeniedError& e) {
        const std::string description = text(e.getDescription());
        EXPECT_EQ(0u, description.find(road.action)) << description;
        // The full stop after the name makes sure that the device ends there and does not carry on
        // with the rest of the file name.
        EXPECT_NE(description.find(std::string("its device ") + n.device + "."), std::string::npos)
            << description;
      } catch (const CException& e) {
        // Another kind of error is a failure too, and its text is shown in the report.
        ADD_FAILURE() << text(e.getDescription());
      }
      EXPECT_TRUE(progress->reports.empty());
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
        left.push_back(entry.path().filename().string());
      }
      std::sort(left.begin(), left.end());
      // The extra brackets keep the comma in the braces from being read as a separator of macro
      // arguments. The list also shows that no file with the refused name was made.
      EXPECT_EQ((std::vector<std::string>{"source.opus", "taken.opus"}), left);
      EXPECT_EQ("SOURCE", folder.read("source.opus"));
    }
  }
}

}  // namespace
