/*
 * Runs the file system's copy, delete and create-folder calls on real temporary folders, then
 * checks the bytes, names and attributes left on disk along with the answer or error text. A test
 * fills a TempFolder, turns names into URIs through it, calls a CFileSystem and reads the folder
 * again. Expected error texts are put together from the system's own messages, so they fit any
 * display language. For copies that end part way, steppingCopy is handed to the constructor and
 * the shared steppingCopyFailsAfterBlocks sets where it fails. Files a test leaves read-only are
 * made normal again before it ends.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "WinFsTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileError.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CObject.h"
#include "vemo/CURI.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using namespace winfstest;
using testsupport::TempFolder;
using vemo::win32::CFileSystem;

namespace {

// The names in the folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  // Lists one level only: what changes inside a subfolder does not show here.
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    names.push_back(utf8(item.path().filename().wstring()));
  }
  // The order of a directory_iterator is unspecified, so two listings can be compared only once
  // sorted.
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes run 3, 10, 17 and so on, wrapping at 256. As 7 is odd, each stretch of 256 holds every
// byte value once, zero and line ends included, so a copy that treated the bytes as text or lost
// one would not compare equal.
std::string filled(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// For a missing path the answer is INVALID_FILE_ATTRIBUTES, which has all bits set, so testing a
// single bit says something only about a file known to be there.
DWORD attributesOf(const std::filesystem::path& path) {
  return GetFileAttributesW(path.wstring().c_str());
}

// Replaces the whole set of attributes instead of adding one bit; setting FILE_ATTRIBUTE_NORMAL
// later undoes it.
void makeReadOnly(const std::filesystem::path& path) {
  SetFileAttributesW(path.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
}

// The folder URI's text followed by more text, parsed anew (so "%3F" stands for "?").
P<IURI> below(const TempFolder& folder, const std::string& rest) {
  // The added text passes through the URI parser, so escapes in it are decoded: "a%3F.txt" ends up
  // as the file name "a?.txt", which could not exist on disk.
  return uriOf(utf8(folder.uri("")->toString()) + rest);
}

// Gives the path in the form the delete errors quote it. A separator at the end of the name is
// kept, as in "full\\".
std::string windowsPath(const TempFolder& folder, const std::string& name) {
  return utf8(String::fromWChar(folder.path(name).wstring().c_str()));
}

}  // namespace

// ---- Copying ----

TEST(FileOperations, CopyReplacesAnExistingFileOnlyWhenAskedTo) {
  TempFolder folder;
  folder.write("source.txt", "new bytes");
  folder.write("existing.txt", "old");
  P<CFileSystem> fs = make<CFileSystem>();
  P<IURI> source = folder.uri("source.txt");
  P<IURI> existing = folder.uri("existing.txt");

  // Nothing stands at the destination yet, so refusing to overwrite does not get in the way.
  fs->copyFile(source, folder.uri("fresh.txt"), false, nullptr);
  EXPECT_EQ("new bytes", folder.read("fresh.txt"));
  try {
    fs->copyFile(source, existing, false, nullptr);
    // ADD_FAILURE records the failure and lets the test go on, so the bytes on disk are still
    // checked below.
    ADD_FAILURE() << "an existing file was overwritten";
  } catch (const CFileError& error) {
    EXPECT_EQ("Error copying file '" + utf8(source->toString()) + "' to '" +
                  utf8(existing->toString()) + "' (" + systemMessage(ERROR_FILE_EXISTS) + ").",
              describe(error));
    // Two URIs take part in a copy: both are in the text, and the error's own URI stays null.
    EXPECT_EQ(nullptr, error.getURI().get());
  }
  // Read before the next copy, which replaces these bytes and would hide an earlier overwrite.
  EXPECT_EQ("old", folder.read("existing.txt"));
  fs->copyFile(source, existing, true, nullptr);
  EXPECT_EQ("new bytes", folder.read("existing.txt"));
}

TEST(FileOperations, CopyOfAMissingFileNamesTheSystemsReason) {
  TempFolder folder;
  P<CFileSystem> fs = make<CFileSystem>();
  P<IURI> source = folder.uri("missing.txt");
  P<IURI> destination = folder.uri("copy.txt");
  try {
    // Overwriting is allowed here, so the missing source is the only reason left to refuse.
    fs->copyFile(source, destination, true, nullptr);
    ADD_FAILURE() << "a missing file was copied";
  } catch (const CFileError& error) {
    EXPECT_EQ("Error copying file '" + utf8(source->toString()) + "' to '" +
                  utf8(destination->toString()) + "' (" + systemMessage(ERROR_FILE_NOT_FOUND) +
                  ").",
              describe(error));
  }
  // A failed copy must not leave an empty destination behind.
  EXPECT_FALSE(folder.exists("copy.txt"));
}

TEST(FileOperations, CopyArgumentsAreCheckedBeforeAnythingIsTouched) {
  TempFolder folder;
  // Gives the pattern "a*.txt" below a real file to match, so a copy that expanded the pattern
  // would succeed and be noticed.
  folder.write("a1.txt", "one");
  folder.write("source.txt", "bytes");
  P<CFileSystem> fs = make<CFileSystem>();
  // Folder, empty, null and wildcard URIs count as invalid arguments; a well-formed URI of a
  // scheme that copyFile does not handle counts as not implemented.
  enum Expected { kInvalidArgument, kNotImplemented };
  struct Case {
    const char* name;
    P<IURI> source;
    P<IURI> destination;
    Expected expected;
  } cases[] = {
      {"folder source", folder.uri(""), folder.uri("copy.txt"), kInvalidArgument},
      {"folder destination", folder.uri("source.txt"), folder.uri("sub/"), kInvalidArgument},
      {"empty source", make<CURI>(), folder.uri("copy.txt"), kInvalidArgument},
      {"no source", nullptr, folder.uri("copy.txt"), kInvalidArgument},
      {"empty destination", folder.uri("source.txt"), make<CURI>(), kInvalidArgument},
      {"shellid source", uriOf(std::string("shellid:/14001f50e04fd020ea3a6910a2d808002b30309d")),
       folder.uri("copy.txt"), kNotImplemented},
      {"http destination", folder.uri("source.txt"), uriOf(std::string("http://host/copy.txt")),
       kNotImplemented},
      {"pattern source", below(folder, "a*.txt"), folder.uri("copy.txt"), kInvalidArgument},
      {"pattern destination", folder.uri("source.txt"), below(folder, "copy%3F.txt"),
       kInvalidArgument},
  };
  for (const Case& c : cases) {
    try {
      // Allowing the overwrite and passing no listener leaves the two URIs as the only possible
      // reason for a refusal.
      fs->copyFile(c.source, c.destination, true, nullptr);
      ADD_FAILURE() << c.name << " was copied";
    } catch (const CMethodNotImplementedError& error) {
      EXPECT_EQ(kNotImplemented, c.expected) << c.name;
      EXPECT_EQ("CFileSystem::copyFile", utf8(error.getMethod())) << c.name;
    } catch (const CInvalidArgError&) {
      EXPECT_EQ(kInvalidArgument, c.expected) << c.name;
    }
  }
  // The cases share one folder, so a single check after the loop shows that none of them made a
  // destination.
  EXPECT_FALSE(folder.exists("copy.txt"));
  EXPECT_FALSE(folder.exists("copy?.txt"));
}

TEST(FileOperations, CopyWithProgressReportsTheBytesCopied) {
  TempFolder folder;
  // 196625 bytes: three full blocks of 65536 and a rest of 17, which is why the stepping copy
  // reports four times below.
  const std::string bytes = filled(3 * 65536 + 17);
  folder.write("source.bin", bytes);
  for (bool stepping : {false, true}) {
    SCOPED_TRACE(stepping ? "a copy that reports its blocks" : "the system's copy");
    P<CFileSystem> fs = stepping ? make<CFileSystem>(&steppingCopy) : make<CFileSystem>();
    // Answering true lets the copy go on; false would cancel it.
    P<ProgressListener> listener = make<ProgressListener>([](int64_t, int64_t) { return true; });
    fs->copyFile(folder.uri("source.bin"), folder.uri("copy.bin"), false, listener);
    EXPECT_EQ(bytes, folder.read("copy.bin"));
    // With a listener an existing destination is refused as well.
    EXPECT_THROW(fs->copyFile(folder.uri("source.bin"), folder.uri("copy.bin"), false, listener),
                 CFileError);
    // Both the finished copy and the refused one must have cleaned up: a working file left beside
    // the destination would appear as a third name.
    EXPECT_EQ(namesIn(folder.path("")), (std::vector<std::string>{"copy.bin", "source.bin"}));
    // The second round copies without overwriting, so the destination has to be gone again.
    std::filesystem::remove(folder.path("copy.bin"));
    // How often the system's own copy reports is up to the system, so the counts are checked only
    // for the copy that steps block by block.
    if (!stepping) continue;
    EXPECT_EQ(4, listener->calls);
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), listener->lastTotal);
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), listener->lastDone);
  }
}

// What a listener does part way through a copy, and a copy that fails part way: an
// existing destination keeps its bytes, a new one is not made, and nothing else is left.
TEST(FileOperations, ACopyEndedPartWayLeavesTheDestinationAsItWas) {
  // An error text is compared only where raises is set; an empty one then stands for the system's
  // disk-full message. A failAfterBlocks of -1 means no failure. The calls follow from the blocks
  // of 65536 bytes: in the third-block case done is 65536, then 131072, and at 196608 the answer
  // turns false, so the listener is called three times.
  struct Case {
    const char* what;
    std::function<bool(int64_t, int64_t)> answer;  // null: no listener
    int failAfterBlocks;
    bool raises;
    const char* error;
    int calls;
  } cases[] = {
      {"cancelled at the first block", [](int64_t, int64_t) { return false; }, -1, false, "", 1},
      {"cancelled at the third block", [](int64_t done, int64_t) { return done < 3 * 65536; }, -1,
       false, "", 3},
      {"a listener error at the second block",
       [](int64_t done, int64_t) -> bool {
         if (done >= 2 * 65536) throw CError(String("listener failed"));
         return true;
       },
       -1, true, "listener failed", 2},
      {"the drive filling up", nullptr, 2, true, "", 0},
      {"the drive filling up under a listener", [](int64_t, int64_t) { return true; }, 2, true, "",
       2},
  };
  for (const Case& c : cases) {
    for (bool overwrite : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (overwrite ? ", over an old file" : ", a new file"));
      TempFolder folder;
      folder.write("source.bin", filled(5 * 65536));
      folder.write("neighbour.txt", "next door");
      if (overwrite) folder.write("copy.bin", "old bytes");
      // Taken once everything is in place, with copy.bin in it only in the overwrite round, so one
      // comparison covers both "kept" and "not made".
      const std::vector<std::string> before = namesIn(folder.path(""));
      P<CFileSystem> fs = make<CFileSystem>(&steppingCopy);
      P<ProgressListener> listener = c.answer ? make<ProgressListener>(c.answer) : nullptr;
      // The failure point is a variable shared by all stepping copies, so it has to be set before
      // each copy.
      steppingCopyFailsAfterBlocks = c.failAfterBlocks;
      // errorTextOf turns what is thrown into text, so the line that resets the failure point runs
      // whether the copy fails or not.
      const std::string error = errorTextOf([&] {
        fs->copyFile(folder.uri("source.bin"), folder.uri("copy.bin"), overwrite, listener);
      });
      steppingCopyFailsAfterBlocks = -1;
      if (!c.raises) {
        // Cancelling is not an error: copyFile returns normally, and only the unchanged folder
        // shows that nothing was copied.
        EXPECT_EQ(error, "<no error>");
      } else if (*c.error) {
        EXPECT_EQ(error, c.error);
      } else {
        EXPECT_NE(error.find(systemMessage(ERROR_DISK_FULL)), std::string::npos) << error;
      }
      // One of the disk-full cases runs without a listener and so has no calls to count.
      if (listener) {
        EXPECT_EQ(listener->calls, c.calls);
      }
      EXPECT_EQ(namesIn(folder.path("")), before) << "nothing made, nothing lost";
      if (overwrite) {
        EXPECT_TRUE(folder.read("copy.bin") == "old bytes") << "the old destination changed";
      }
      EXPECT_TRUE(folder.read("source.bin") == filled(5 * 65536)) << "the source changed";
      EXPECT_EQ(folder.read("neighbour.txt"), "next door");
    }
  }
}

// The last step, the rename, is refused while another holds the destination open: the
// destination keeps its bytes, and the new file goes (a read-only source may give it its
// attribute).
TEST(FileOperations, ACopyWhoseRenameIsRefusedLeavesNothingBehind) {
  TempFolder folder;
  folder.write("source.bin", filled(70000));
  // If the new file takes over this attribute, removing it after the failed rename needs the
  // attribute cleared first; a plain delete would leave it in the folder.
  makeReadOnly(folder.path("source.bin"));
  folder.write("copy.bin", "old bytes");
  folder.write("neighbour.txt", "next door");
  const std::vector<std::string> before = namesIn(folder.path(""));
  P<CFileSystem> fs = make<CFileSystem>();
  {
    // Sharing only reads lets others look at the file but denies them writing and deleting, so the
    // new file cannot take its place. The inner scope closes the handle before the folder is
    // checked.
    win32::WinHandle held(CreateFileW(folder.path("copy.bin").wstring().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_THROW(fs->copyFile(folder.uri("source.bin"), folder.uri("copy.bin"), true, nullptr),
                 CFileError);
  }
  // An equal list means the new file is gone; its own name would otherwise stand beside the three
  // expected ones.
  EXPECT_EQ(namesIn(folder.path("")), before);
  EXPECT_EQ(folder.read("copy.bin"), "old bytes");
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
  SetFileAttributesW(folder.path("source.bin").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows refuses to copy over a read-only file, and Wine would replace it: the copy
// refuses it as Windows does, before anything is copied, with or without a listener.
TEST(FileOperations, ACopyOntoAReadOnlyFileIsRefusedAndTheFileStaysWhole) {
  for (bool listened : {false, true}) {
    SCOPED_TRACE(listened ? "with a listener" : "without a listener");
    TempFolder folder;
    folder.write("source.txt", "new bytes");
    folder.write("copy.txt", "old bytes");
    makeReadOnly(folder.path("copy.txt"));
    folder.write("neighbour.txt", "next door");
    const std::vector<std::string> before = namesIn(folder.path(""));
    P<CFileSystem> fs = make<CFileSystem>();
    P<ProgressListener> listener =
        listened ? make<ProgressListener>([](int64_t, int64_t) { return true; }) : nullptr;
    P<IURI> source = folder.uri("source.txt");
    P<IURI> copy = folder.uri("copy.txt");
    // The reason given is access denied, the same as for a destination that turns read-only during
    // the copy, so callers see one error for both.
    EXPECT_EQ(errorTextOf([&] { fs->copyFile(source, copy, true, listener); }),
              "Error copying file '" + utf8(source->toString()) + "' to '" +
                  utf8(copy->toString()) + "' (" + systemMessage(ERROR_ACCESS_DENIED) + ").");
    EXPECT_EQ(namesIn(folder.path("")), before) << "nothing made, nothing lost";
    EXPECT_EQ(folder.read("copy.txt"), "old bytes");
    // Keeping the bytes is not enough: the copy must not have cleared the attribute on its way to
    // the refusal either.
    EXPECT_TRUE(attributesOf(folder.path("copy.txt")) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(folder.read("neighbour.txt"), "next door");
    SetFileAttributesW(folder.path("copy.txt").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A destination that turns read-only while the copy runs is refused at the last step, the
// rename, as Windows refuses to rename onto a read-only file and Wine does not: it keeps
// its bytes and the new file goes.
TEST(FileOperations, ADestinationTurnedReadOnlyDuringTheCopyIsRefusedAndStaysWhole) {
  TempFolder folder;
  // With blocks of 65536 this makes three full blocks and a rest of 3392, so the listener runs
  // well before the rename.
  folder.write("source.bin", filled(200000));
  folder.write("copy.bin", "old bytes");
  folder.write("neighbour.txt", "next door");
  const std::vector<std::string> before = namesIn(folder.path(""));
  // A copy that reports its progress block by block.
  P<CFileSystem> fs = make<CFileSystem>(&steppingCopy);
  // The destination is still writable when copyFile starts, so a check made at the start passes.
  // The attribute appears with the first report, and setting it again on later reports changes
  // nothing.
  P<ProgressListener> listener = make<ProgressListener>([&](int64_t, int64_t) {
    makeReadOnly(folder.path("copy.bin"));
    return true;
  });
  P<IURI> source = folder.uri("source.bin");
  P<IURI> copy = folder.uri("copy.bin");
  EXPECT_EQ(errorTextOf([&] { fs->copyFile(source, copy, true, listener); }),
            "Error copying file '" + utf8(source->toString()) + "' to '" + utf8(copy->toString()) +
                "' (" + systemMessage(ERROR_ACCESS_DENIED) + ").");
  EXPECT_EQ(namesIn(folder.path("")), before) << "nothing made, nothing lost";
  EXPECT_TRUE(folder.read("copy.bin") == "old bytes") << "the old file changed";
  // The attribute set by the listener must survive: the copy may not clear it to force the rename
  // through.
  EXPECT_TRUE(attributesOf(folder.path("copy.bin")) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
  SetFileAttributesW(folder.path("copy.bin").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The new file beside the destination has a name of its own, which must fit where the
// destination's name is as long as names go: 255 units, or under Wine 255 bytes of UTF-8.
TEST(FileOperations, ACopyTakesADestinationNameOfTheGreatestLength) {
  // 251 letters and the four of ".bin" make 255 units, the greatest length of a name. A working
  // name made by adding to the destination's name would be too long here.
  const std::wstring longest = std::wstring(251, L'x') + L".bin";
  // Each of the 121 letters takes two bytes in UTF-8, so the name has 125 units but 242 + 4 = 246
  // bytes. Where names are limited in bytes, a working name that adds ten or more to it would not
  // fit.
  const std::wstring wide = std::wstring(121, L'\u00e9') + L".bin";
  const std::wstring names[] = {longest, longest.substr(5), wide};
  struct Copy {
    // The same names go through both ways of copying, and each run makes its own file system
    // object, so no state passes from one case to the next.
    const char* what;
    std::function<void(const IURI*, const IURI*, bool)> run;
  } copies[] = {
      {"the file system's copy", [](const IURI* s, const IURI* d,
                                    bool o) { make<CFileSystem>()->copyFile(s, d, o, nullptr); }},
      {"a copy through streams",
       [](const IURI* s, const IURI* d, bool o) {
         make<CFileSystemManager>()->copyFile(s, d, o, nullptr);
       }},
  };
  for (const Copy& copy : copies) {
    for (const std::wstring& name : names) {
      for (bool overwrite : {false, true}) {
        SCOPED_TRACE(std::string(copy.what) + ", " + std::to_string(utf8(name).size()) + " bytes" +
                     (overwrite ? ", over an old file" : ""));
        TempFolder folder;
        folder.write("source.bin", "new bytes");
        folder.write("neighbour.txt", "next door");
        const std::filesystem::path destination = folder.path("") / name;
        if (overwrite) std::ofstream(destination, std::ios::binary) << "old bytes";
        // The expected tree is the one before the copy with a single entry set: a new entry for a
        // fresh copy, a replaced one over an old file. A leftover working file or a changed
        // neighbour breaks the comparison.
        Tree expected = treeOf(folder.path(""));
        expected[utf8(name)] = "new bytes";
        EXPECT_EQ(
            errorTextOf([&] { copy.run(folder.uri("source.bin"), uriOf(destination), overwrite); }),
            "<no error>");
        EXPECT_TRUE(treeOf(folder.path("")) == expected) << "only the destination changed";
      }
    }
  }
}

// ---- Deleting ----

TEST(FileOperations, DeleteFileAnswersWhetherAFileWasDeleted) {
  TempFolder folder;
  folder.write("plain.txt", "x");
  folder.write("readonly.txt", "x");
  // Windows does not delete a read-only file as it stands, so deleteFile has to deal with the
  // attribute itself to answer true for this one.
  makeReadOnly(folder.path("readonly.txt"));
  P<CFileSystem> fs = make<CFileSystem>();
  struct Case {
    const char* name;
    P<IURI> uri;
    bool deleted;
  } cases[] = {
      {"a file", folder.uri("plain.txt"), true},
      {"a read-only file", folder.uri("readonly.txt"), true},
      {"a missing file", folder.uri("missing.txt"), false},
      {"a file in a missing folder", folder.uri("missing/file.txt"), false},
      {"an empty URI", make<CURI>(), false},
      {"no URI", nullptr, false},
      {"another scheme", uriOf(std::string("http://host/plain.txt")), false},
      {"a shellid URI", uriOf(std::string("shellid:/14001f50e04fd020ea3a6910a2d808002b30309d")),
       false},
  };
  // A URI that names no deletable file is answered with false, be it missing, empty, null or of
  // another scheme. An error is kept for a file that is there and cannot be deleted.
  for (const Case& c : cases) EXPECT_EQ(c.deleted, fs->deleteFile(c.uri, false)) << c.name;
  EXPECT_FALSE(folder.exists("plain.txt"));
  EXPECT_FALSE(folder.exists("readonly.txt"));
}

TEST(FileOperations, FileThatCannotBeDeletedKeepsItsReadOnlyAttribute) {
  TempFolder folder;
  folder.write("held.txt", "x");
  makeReadOnly(folder.path("held.txt"));
  // A share mode of 0 denies every other opening, deletion included, for as long as this handle is
  // open.
  HANDLE held = CreateFileW(folder.path("held.txt").wstring().c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  P<CFileSystem> fs = make<CFileSystem>();
  try {
    fs->deleteFile(folder.uri("held.txt"), false);
    ADD_FAILURE() << "a file held open without sharing was deleted";
  } catch (const CError& error) {
    // A general error is expected here, not one of the named file errors, so callers have to tell
    // the reason from the text.
    EXPECT_EQ("Error", utf8(error.getName()));
    EXPECT_EQ("Error deleting the file '" + windowsPath(folder, "held.txt") + "' (" +
                  systemMessage(ERROR_SHARING_VIOLATION) + ").",
              describe(error));
  }
  CloseHandle(held);
  // Deleting a read-only file may mean clearing the attribute first, so a deletion that then fails
  // has to put it back.
  EXPECT_TRUE(attributesOf(folder.path("held.txt")) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(folder.path("held.txt").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileOperations, DeleteFolderRemovesOnlyAnEmptyFolder) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("empty"));
  std::filesystem::create_directories(folder.path("full"));
  folder.write("full/item.txt", "x");
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_TRUE(fs->deleteFolder(folder.uri("empty/"), false));
  EXPECT_FALSE(folder.exists("empty"));
  // The folder was removed just above, so the second call finds nothing and answers false.
  EXPECT_FALSE(fs->deleteFolder(folder.uri("empty/"), false));
  EXPECT_FALSE(fs->deleteFolder(folder.uri("missing/deeper/"), false));
  try {
    fs->deleteFolder(folder.uri("full/"), false);
    ADD_FAILURE() << "a folder with an entry was removed";
  } catch (const CError& error) {
    // The quoted path keeps the separator that the folder URI ends with.
    EXPECT_EQ("Error deleting the folder '" + windowsPath(folder, "full\\") + "' (" +
                  systemMessage(ERROR_DIR_NOT_EMPTY) + ").",
              describe(error));
  }
  // The refusal must come before the content is touched: deleteFolder does not empty a folder to
  // be able to remove it.
  EXPECT_TRUE(folder.exists("full/item.txt"));
}

TEST(FileOperations, DeleteTreeRemovesNestedFoldersAndReadOnlyFiles) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("tree/one/two"));
  std::filesystem::create_directories(folder.path("tree/empty"));
  folder.write("tree/top.txt", "x");
  folder.write("tree/one/middle.txt", "x");
  folder.write("tree/one/two/deep.txt", "x");
  // The read-only file lies at the deepest level, so a tree delete that stumbled over it would
  // leave all the folders above it standing.
  makeReadOnly(folder.path("tree/one/two/deep.txt"));
  folder.write("beside.txt", "x");
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_TRUE(fs->deleteFolderTree(folder.uri("tree/"), false));
  EXPECT_FALSE(folder.exists("tree"));
  EXPECT_TRUE(folder.exists("beside.txt"));
  // Repeating the delete answers false for the missing tree, as deleteFolder does for a missing
  // folder.
  EXPECT_FALSE(fs->deleteFolderTree(folder.uri("tree/"), false));
  // Without the trailing "/" the search still stays inside the folder.
  std::filesystem::create_directories(folder.path("bare/inner"));
  EXPECT_TRUE(fs->deleteFolderTree(folder.uri("bare"), false));
  EXPECT_FALSE(folder.exists("bare"));
  EXPECT_TRUE(folder.exists("beside.txt"));
}

// Entries whose plain path Windows reads as another name are deleted by their own: "a."
// (which a plain path takes for "a"), "b " and "sub." likewise, "..." (the folder above),
// "nul.json" and "aux" (devices). They are made through the long form, as another system
// may have made them. The whole tree goes, and nothing beside it ("x.txt" beside the tree
// is what "...\x.txt" would reach by a plain path), whether the tree is given by its plain
// path, in the long form or in the device form, whose names Windows reads as a plain path's.
TEST(FileOperations, DeleteTreeRemovesEntriesThatAPlainPathReadsAsOthers) {
  for (const wchar_t* form : {L"", L"\\\\?\\", L"\\\\.\\"}) {
    SCOPED_TRACE(utf8(std::wstring(form)));
    TempFolder folder;
    folder.write("beside.txt", "beside");
    folder.write("x.txt", "outside");
    // The long form starts with four characters that make Windows take the rest of the path
    // literally; without them the names below could not be made as written.
    const std::wstring tree = TempFolder::longFormOf(folder.path("tree"));
    // The order matters, as CreateDirectoryW makes one level only: the empty name makes the tree
    // itself, and "... " has to exist before "deeper" is made in it.
    for (const wchar_t* name : {L"", L"\\sub", L"\\sub.", L"\\...", L"\\... ", L"\\... \\deeper"}) {
      ASSERT_TRUE(CreateDirectoryW((tree + name).c_str(), nullptr))
          << GetLastError() << " " << (tree + name);
    }
    for (const wchar_t* name : {L"\\a", L"\\a.", L"\\b ", L"\\nul.json", L"\\aux", L"\\sub\\in.txt",
                                L"\\sub.\\in.txt", L"\\...\\x.txt", L"\\... \\deeper\\y."}) {
      // The handle is closed at the end of each round, since a file still open here would make the
      // deletion fail with a sharing violation.
      win32::WinHandle file(CreateFileW((tree + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(file) << GetLastError();
    }
    // substr(4) drops the prefix of the long form, and the form under test takes its place. The
    // empty form is the plain path and goes through the folder's ordinary URI.
    const P<IURI> root =
        *form ? windowsPathToURI(String::fromWChar((form + tree.substr(4) + L"\\").c_str()))
              : folder.uri("tree/");
    P<CFileSystem> fs = make<CFileSystem>();
    try {
      EXPECT_TRUE(fs->deleteFolderTree(root, false));
    } catch (const CException& error) {
      ADD_FAILURE() << describe(error);
    }
    // Asked by the long form, so the answer is about the tree itself and not about a name Windows
    // made of it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(tree.c_str()));
    EXPECT_EQ("beside", folder.read("beside.txt"));
    EXPECT_EQ("outside", folder.read("x.txt"));
  }
}

// A folder whose name, or a folder's above it, Windows reads as another's ("one." as
// "one") is refused by every folder delete, where a folder of the very name is there
// (made by another system): the plain path would remove the other folder, and the tree
// delete everything in it, and report success. No folder, nor anything beside them,
// changes. A space before a separator Windows keeps: the tree delete, which searches the
// folder with its separator, removes "two " itself.
TEST(FileOperations, FolderDeletesRefuseNamesWindowsReadsAsAnotherFolder) {
  // One way to delete a folder: with its content or only when empty, for good or into the recycle
  // bin.
  struct Road {
    const char* what;
    bool tree;
    bool undoable;
  };
  const Road roads[] = {{"folder", false, false},
                        {"undoable folder", false, true},
                        {"tree", true, false},
                        {"undoable tree", true, true}};
  struct Name {
    const char* uri;    // below the test's folder
    const char* other;  // the folder the plain path reaches
    // True only for the name that ends in a space, and it counts only for the tree delete for
    // good; the undoable one refuses that name as well.
    bool treeReachesIt;
  };
  const Name names[] = {{"one./", "one", false},
                        {"one.", "one", false},
                        {"two%20", "two", true},
                        {"sub./inner/", "sub\\inner", false}};
  // Parents come first: "sub." has to be there before "inner" can be made in it.
  const char* const spelled[] = {"one.", "two ", "sub.", "sub.\\inner"};
  for (const Road& road : roads) {
    for (const Name& name : names) {
      SCOPED_TRACE(std::string(road.what) + " [" + name.uri + "]");
      // For "two%20" this is true on the "tree" road alone. The other three roads refuse it, and
      // names with a dot at the end are refused on all four.
      const bool deletes = road.tree && !road.undoable && name.treeReachesIt;
      TempFolder folder;
      for (const char* plain : {"one", "two", "sub/inner"}) {
        std::filesystem::create_directories(folder.path(plain));
        // Without the tree flag the plain folders stay empty, so a deleteFolder that reached the
        // wrong one would succeed and be noticed. With it they hold a file, whose loss would show
        // that the wrong tree was emptied.
        if (road.tree) folder.write(std::string(plain) + "/keep.txt", "keep");
      }
      for (const char* made : spelled) {
        ASSERT_TRUE(CreateDirectoryW(TempFolder::longFormOf(folder.path(made)).c_str(), nullptr));
      }
      folder.write("beside.txt", "beside");
      P<CFileSystem> fs = make<CFileSystem>();
      const P<IURI> uri = below(folder, name.uri);
      try {
        const bool deleted = road.tree ? fs->deleteFolderTree(uri, road.undoable)
                                       : fs->deleteFolder(uri, road.undoable);
        // Getting here means that nothing was thrown, which is right only for the one combination
        // that deletes.
        EXPECT_TRUE(deletes) << "not refused; deleted: " << deleted;
        EXPECT_TRUE(deleted);
      } catch (const CFileAccessDeniedError& error) {
        const std::string description = describe(error);
        EXPECT_FALSE(deletes) << description;
        EXPECT_EQ(0u, description.find("Error deleting the folder '")) << description;
        // The quoted path is searched without its closing quote, because a separator may follow it
        // when the URI ends in "/".
        EXPECT_NE(std::string::npos,
                  description.find("Windows reads the name as '" + windowsPath(folder, name.other)))
            << description;
        EXPECT_NE(std::string::npos, description.find("', another item.")) << description;
      } catch (const CException& error) {
        ADD_FAILURE() << describe(error);
      }
      // The plain folders have to survive in every case, including the one where "two " is deleted
      // right beside "two".
      for (const char* plain : {"one", "two", "sub/inner"}) {
        EXPECT_TRUE(folder.exists(plain)) << plain;
        if (road.tree) {
          EXPECT_EQ("keep", folder.read(std::string(plain) + "/keep.txt")) << plain;
        }
      }
      for (const char* made : spelled) {
        // Only "two " may disappear. It is looked up by the long form, as the plain path could
        // answer for the folder "two" instead.
        const bool gone = deletes && std::string(made) == "two ";
        EXPECT_EQ(gone, GetFileAttributesW(TempFolder::longFormOf(folder.path(made)).c_str()) ==
                            INVALID_FILE_ATTRIBUTES)
            << made;
      }
      EXPECT_EQ("beside", folder.read("beside.txt"));
    }
  }
}

// The Windows file system with a count of the files deleted through its deleteFile.
class CCountingFileSystem : public CFileSystem {
 public:
  bool deleteFile(const IURI* uri, bool undoable) override {
    // Noted before the deletion itself, so a file whose deletion fails is on the list too.
    deleted.push_back(utf8(uriToWindowsPath(uri, false)));
    return CFileSystem::deleteFile(uri, undoable);
  }
  std::vector<std::string> deleted;
};

// A tree's files whose plain paths name them go through the file system's own deleteFile,
// which a file system made from it may take over; only the others take the long form.
TEST(FileOperations, DeleteTreeDeletesFilesOfPlainNamesThroughDeleteFile) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("tree/sub"));
  folder.write("tree/top.txt", "x");
  folder.write("tree/sub/deep.txt", "x");
  const std::wstring tree = TempFolder::longFormOf(folder.path("tree"));
  // The handle is a temporary and closes at the end of this statement, so the file is free again
  // when the tree is deleted.
  ASSERT_TRUE(win32::WinHandle(CreateFileW((tree + L"\\a.").c_str(), GENERIC_WRITE, 0, nullptr,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
  P<CCountingFileSystem> fs = make<CCountingFileSystem>();
  EXPECT_TRUE(fs->deleteFolderTree(folder.uri("tree/"), false));
  // The order in which a search finds files depends on the drive, so the list is sorted before it
  // is compared.
  std::sort(fs->deleted.begin(), fs->deleted.end());
  // The file "a." is missing from the list on purpose: its plain path would name "a", so it is
  // deleted by the long form and the override never sees it. That it went as well shows in the
  // tree being gone.
  EXPECT_EQ((std::vector<std::string>{windowsPath(folder, "tree\\sub\\deep.txt"),
                                      windowsPath(folder, "tree\\top.txt")}),
            fs->deleted);
  EXPECT_FALSE(folder.exists("tree"));
}

TEST(FileOperations, DeleteTreeStopsAtTheFirstFileThatCannotBeDeleted) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("tree"));
  folder.write("tree/held.txt", "x");
  // Opened without sharing, so the file can be found by the search but not deleted.
  HANDLE held = CreateFileW(folder.path("tree/held.txt").wstring().c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  P<CFileSystem> fs = make<CFileSystem>();
  try {
    fs->deleteFolderTree(folder.uri("tree/"), false);
    ADD_FAILURE() << "the tree was deleted with a file held open";
  } catch (const CError& error) {
    // The file is named by its plain path, as the caller knows it.
    EXPECT_EQ("Error deleting the file '" + windowsPath(folder, "tree\\held.txt") + "' (" +
                  systemMessage(ERROR_SHARING_VIOLATION) + ").",
              describe(error));
  }
  CloseHandle(held);
  // The file and so its folder stay: after the first failure the tree delete does not go on to
  // remove the folder.
  EXPECT_TRUE(folder.exists("tree/held.txt"));
}

// A link inside the tree and a tree that is itself a link: the folder the link points
// to lies outside and must stay whole. Under Wine a link to a folder cannot be removed
// by any Windows call, so the deletion may end with the error about the link.
namespace {

// Accepts two outcomes: the deletion answers true, or it ends with an error that names exactly
// this link. An error about another path fails the test, since it would mean that the deletion
// stopped somewhere else.
void expectLinkRemovedOrRefused(const std::function<bool()>& deletion,
                                const std::string& linkPath) {
  try {
    EXPECT_TRUE(deletion());
  } catch (const CError& error) {
    // A position of 0 means that the description starts with this text. The system's reason after
    // the bracket is left open.
    EXPECT_EQ(0u, describe(error).find("Error deleting the folder '" + linkPath + "' ("))
        << describe(error);
  }
}

}  // namespace

TEST(FileOperations, DeleteTreeRemovesALinkInsideWithoutEnteringIt) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("outside"));
  folder.write("outside/keep.txt", "kept");
  std::filesystem::create_directories(folder.path("tree/sub"));
  folder.write("tree/own.txt", "x");
  FolderLink link(folder.path("tree/sub/link"), folder.path("outside"));
  // Making folder links may need rights or a file system that this machine lacks; skipping keeps
  // that apart from a failure of the deletion.
  if (!link.made()) {
    GTEST_SKIP() << "this system makes no folder links here";
  }
  P<CFileSystem> fs = make<CFileSystem>();
  expectLinkRemovedOrRefused([&] { return fs->deleteFolderTree(folder.uri("tree/"), false); },
                             windowsPath(folder, "tree\\sub\\link"));
  // This file can be reached from the tree only through the link, so its loss would mean that the
  // deletion had entered it.
  EXPECT_EQ("kept", folder.read("outside/keep.txt"));
  // Holds even where the deletion ended at the link, so the files of a folder have to go before
  // its subfolders are entered.
  EXPECT_FALSE(folder.exists("tree/own.txt"));
}

TEST(FileOperations, DeleteTreeOfALinkRemovesOnlyTheLink) {
  TempFolder folder;
  // A file lies directly in the linked folder and another one level deeper, so a deletion that
  // followed the link would show at either depth.
  std::filesystem::create_directories(folder.path("outside/inner"));
  folder.write("outside/keep.txt", "kept");
  folder.write("outside/inner/deep.txt", "kept");
  FolderLink link(folder.path("link"), folder.path("outside"));
  if (!link.made()) {
    GTEST_SKIP() << "this system makes no folder links here";
  }
  P<CFileSystem> fs = make<CFileSystem>();
  for (const char* name : {"link/", "link"}) {
    expectLinkRemovedOrRefused([&] { return fs->deleteFolderTree(folder.uri(name), false); },
                               windowsPath(folder, "link"));
    EXPECT_EQ("kept", folder.read("outside/keep.txt")) << name;
    EXPECT_EQ("kept", folder.read("outside/inner/deep.txt")) << name;
  }
}

// ---- The recycle bin ----

TEST(FileOperations, UndoableDeletionsMoveFilesAndFoldersToTheRecycleBin) {
  TempFolder folder;
  // The recycle bin outlasts the temporary folder and is shared by all runs, so the process number
  // keeps the names apart from those of other runs.
  const std::string tag = std::to_string(GetCurrentProcessId());
  const std::string file = "recycled_file_" + tag + ".txt";
  const std::string tree = "recycled_tree_" + tag;
  folder.write(file, "bytes");
  std::filesystem::create_directories(folder.path(tree + "/inner"));
  folder.write(tree + "/inner/item.txt", "x");
  P<CFileSystem> fs = make<CFileSystem>();

  EXPECT_TRUE(fs->deleteFile(folder.uri(file), true));
  // A folder URI ends with "/"; the shell is handed the path without the separator.
  EXPECT_TRUE(fs->deleteFolderTree(folder.uri(tree + "/"), true));
  EXPECT_FALSE(folder.exists(file));
  EXPECT_FALSE(folder.exists(tree));
  for (const std::string& name : {file, tree}) {
    // Widening letter by letter is enough, as these names are made of ASCII letters, digits, "_"
    // and "." only.
    std::wstring wide(name.begin(), name.end());
    // Read anew in each round, because purging the first name changes the bin.
    std::vector<std::wstring> bin = recycleBinNames();
    EXPECT_NE(bin.end(), std::find(bin.begin(), bin.end(), wide)) << name << " is not in the bin";
    // Takes the item out again, so the test leaves nothing in the user's bin.
    EXPECT_TRUE(purgeFromRecycleBin(wide)) << name;
  }
}

// Paths near the limit are written in the long form, which the shell does not take; up
// to the shell's own limit they still go to the bin, beyond it they stay.
TEST(FileOperations, UndoableDeletionsTakeEveryPathTheShellTakes) {
  TempFolder folder;
  P<CFileSystem> fs = make<CFileSystem>();
  const size_t folderLength = folder.path("").wstring().size();
  // Fills the path up to the wanted length. With a folder path of 60 characters and a wanted
  // length of 259, the name gets 199 letters. The different letters keep the names from clashing.
  auto nameFor = [folderLength](size_t pathLength, char letter) {
    return std::string(pathLength - folderLength, letter);
  };
  // MAX_PATH is 260 and counts the closing null, so 259 characters is the longest path that fits;
  // the next name is one longer.
  const std::string longest = nameFor(MAX_PATH - 1, 'f');
  const std::string tooLong = nameFor(MAX_PATH, 'g');
  // A folder whose one file has the longest path the shell takes.
  const std::string tree = nameFor(MAX_PATH - 10, 't');
  const std::string inTree = tree + "/" + std::string(8, 'i');
  // Confirms the arithmetic, which relies on the folder's path already ending in a separator.
  ASSERT_EQ(folder.path(longest).wstring().size(), size_t(MAX_PATH - 1));
  folder.write(longest, "longest");
  folder.write(tooLong, "too long");
  std::filesystem::create_directories(folder.path(tree));
  folder.write(inTree, "inside");
  ASSERT_EQ(folder.path(inTree).wstring().size(), size_t(MAX_PATH - 1));

  EXPECT_TRUE(fs->deleteFile(folder.uri(longest), true));
  EXPECT_TRUE(fs->deleteFolderTree(folder.uri(tree + "/"), true));
  // The error has to come before anything is deleted: falling back to a deletion for good would
  // lose a file the caller wanted to be able to restore.
  EXPECT_NE(errorTextOf([&] {
              fs->deleteFile(folder.uri(tooLong), true);
            }).find("too long for the recycle bin"),
            std::string::npos);
  EXPECT_FALSE(folder.exists(longest));
  EXPECT_FALSE(folder.exists(tree));
  EXPECT_EQ(folder.read(tooLong), "too long");
  // The third name never reached the bin and goes with the temporary folder.
  for (const std::string& name : {longest, tree}) {
    EXPECT_TRUE(purgeFromRecycleBin(std::wstring(name.begin(), name.end()))) << name;
  }
}

// ---- Paths with wildcards ----

TEST(FileOperations, EveryOperationRefusesAPathWithAWildcard) {
  TempFolder folder;
  // These entries match the patterns below, so an operation that expanded a wildcard would find
  // something to act on.
  folder.write("a1.txt", "one");
  folder.write("a2.txt", "two");
  std::filesystem::create_directories(folder.path("sub1"));
  std::filesystem::create_directories(folder.path("sub2"));
  folder.write("sub1/item.txt", "x");
  P<CFileSystem> fs = make<CFileSystem>();
  // Each pattern is tried for good and undoable deletion, as the shell, which moves items to the
  // bin, expands wildcards of its own. "%3F" is needed for "?", which would otherwise start the
  // query part of the URI.
  struct Case {
    const char* name;
    std::function<void()> operation;
  } cases[] = {
      {"deleteFile *", [&] { fs->deleteFile(below(folder, "a*.txt"), false); }},
      {"deleteFile ?", [&] { fs->deleteFile(below(folder, "a%3F.txt"), false); }},
      {"undoable deleteFile *", [&] { fs->deleteFile(below(folder, "a*.txt"), true); }},
      {"undoable deleteFile ?", [&] { fs->deleteFile(below(folder, "a%3F.txt"), true); }},
      {"deleteFolder *", [&] { fs->deleteFolder(below(folder, "sub*/"), false); }},
      {"undoable deleteFolder ?", [&] { fs->deleteFolder(below(folder, "sub%3F/"), true); }},
      {"deleteFolderTree *", [&] { fs->deleteFolderTree(below(folder, "sub*/"), false); }},
      {"deleteFolderTree ?", [&] { fs->deleteFolderTree(below(folder, "s%3Fb1/"), false); }},
      {"undoable deleteFolderTree *", [&] { fs->deleteFolderTree(below(folder, "*"), true); }},
      {"createFolder *", [&] { fs->createFolder(below(folder, "new*/"), false); }},
      {"createFolder ?", [&] { fs->createFolder(below(folder, "sub1/n%3Fw/"), false); }},
      {"copyFile *",
       [&] { fs->copyFile(below(folder, "a*.txt"), folder.uri("c.txt"), true, nullptr); }},
  };
  for (const Case& c : cases) {
    try {
      c.operation();
      ADD_FAILURE() << c.name << " was carried out";
    } catch (const CInvalidArgError& error) {
      // The error names the file system's own method, so the refusal comes from its argument check
      // and not from a call further down.
      EXPECT_EQ(0u, utf8(error.getMethod()).find("CFileSystem::")) << c.name;
    }
  }
  // Besides the files, the empty folder "sub2" is checked, since a folder delete with "sub*" could
  // have removed it without any error.
  for (const char* name : {"a1.txt", "a2.txt", "sub1/item.txt", "sub2"}) {
    EXPECT_TRUE(folder.exists(name)) << name;
  }
  EXPECT_FALSE(folder.exists("c.txt"));
}

// ---- Creating folders ----

TEST(FileOperations, CreateFolderMakesEveryMissingParent) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("a"));
  P<CFileSystem> fs = make<CFileSystem>();
  P<IURI> deep = folder.uri("a/b/c/");
  // Only "a" exists, so "b" has to be made before "c".
  EXPECT_TRUE(fs->createFolder(deep, false));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("a/b/c")));
  // With false as the second argument a folder that is already there counts as success; with true,
  // as below, it is an error.
  EXPECT_TRUE(fs->createFolder(deep, false));
  try {
    fs->createFolder(deep, true);
    ADD_FAILURE() << "an existing folder was made again";
  } catch (const CError& error) {
    EXPECT_EQ("Error creating the folder '" + utf8(deep->toString()) + "' (" +
                  systemMessage(ERROR_ALREADY_EXISTS) + ").",
              describe(error));
  }
  // Without the trailing "/" the URI still names the folder.
  EXPECT_TRUE(fs->createFolder(folder.uri("a/d/e"), true));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path("a/d/e")));
}

TEST(FileOperations, CreateFolderWhereAFileStandsIsRefused) {
  TempFolder folder;
  folder.write("file.txt", "x");
  P<CFileSystem> fs = make<CFileSystem>();
  P<IURI> file = folder.uri("file.txt");
  try {
    fs->createFolder(file, false);
    ADD_FAILURE() << "a folder was made over a file";
  } catch (const CError& error) {
    EXPECT_EQ(
        "Error creating the folder '" + utf8(file->toString()) + "' - given uri is not a folder.",
        describe(error));
  }
  // Here the file stands where a parent folder would have to be, so the last folder cannot be made
  // either.
  P<IURI> under = folder.uri("file.txt/sub/");
  try {
    fs->createFolder(under, false);
    ADD_FAILURE() << "a folder was made below a file";
  } catch (const CError& error) {
    // Only the start is compared; which reason the system gives for a path through a file is left
    // open.
    EXPECT_EQ(0u,
              describe(error).find("Error creating the folder '" + utf8(under->toString()) + "' ("))
        << describe(error);
  }
  EXPECT_EQ("x", folder.read("file.txt"));
}

// A folder made through a folder Windows reads as another ("sub./new/" as "sub\\new", while
// a folder "sub." is there, made by another system) is refused before any folder is made:
// the plain path would make it in the other folder, or make that folder first, and report
// success. A space before a separator Windows keeps: "two /new/" is made in "two ".
TEST(FileOperations, CreateFolderRefusesAFolderOnTheWayWindowsReadsAsAnother) {
  // The outcome depends on what exists. "sub./new/" is refused once a folder "sub." is there, with
  // or without a "sub" beside it. With "sub" alone there is no other folder to confuse it with,
  // and the plain reading "sub\\new" is made.
  const struct {
    const char* uri;                   // below the test's folder
    std::vector<const char*> plain;    // folders made first
    std::vector<const char*> spelled;  // folders made first through the long form
    const char* made;                  // the folder made, or null where refused
  } cases[] = {
      {"sub./new/", {"sub"}, {"sub."}, nullptr},        {"sub./new/", {}, {"sub."}, nullptr},
      {"sub./deeper/new/", {"sub"}, {"sub."}, nullptr}, {"sub./new/", {"sub"}, {}, "sub\\new"},
      {"two%20/new/", {"two"}, {"two "}, "two \\new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    TempFolder folder;
    for (const char* plain : c.plain) std::filesystem::create_directories(folder.path(plain));
    for (const char* spelled : c.spelled) {
      // A plain call would make "sub" for "sub.", and the case would then no longer test what its
      // row says.
      ASSERT_TRUE(CreateDirectoryW(TempFolder::longFormOf(folder.path(spelled)).c_str(), nullptr));
    }
    folder.write("beside.txt", "beside");
    // Taken after the folders of the case were made, so on refusal any folder added at the top
    // level shows, such as a "sub" made as a parent.
    const std::vector<std::string> before = namesIn(folder.path(""));
    P<CFileSystem> fs = make<CFileSystem>();
    try {
      EXPECT_TRUE(fs->createFolder(below(folder, c.uri), true));
      // made is null in the rows that expect a refusal, so getting here without an exception fails
      // them.
      EXPECT_TRUE(c.made) << "not refused";
    } catch (const CFileAccessDeniedError& error) {
      const std::string description = describe(error);
      EXPECT_FALSE(c.made) << description;
      EXPECT_EQ(0u, description.find("Error creating the folder '")) << description;
      EXPECT_NE(std::string::npos, description.find("', another item.")) << description;
    } catch (const CException& error) {
      ADD_FAILURE() << describe(error);
    }
    if (c.made) {
      // Looked up by the long form, so "two \\new" has to be inside the folder with the space and
      // cannot be answered for by "two".
      EXPECT_NE(INVALID_FILE_ATTRIBUTES,
                GetFileAttributesW(TempFolder::longFormOf(folder.path(c.made)).c_str()));
      continue;
    }
    EXPECT_EQ(before, namesIn(folder.path("")));
    // The comparison above sees only the top level, so the places a folder could have been made
    // one level down are asked for one by one.
    for (const char* made : {"sub\\new", "sub\\deeper", "sub.\\new", "sub.\\deeper"}) {
      EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
                GetFileAttributesW(TempFolder::longFormOf(folder.path(made)).c_str()))
          << made;
    }
    EXPECT_EQ("beside", folder.read("beside.txt"));
  }
}

TEST(FileOperations, DriveRootsAreNeverMadeAndOtherSchemesHaveNoPath) {
  P<CFileSystem> fs = make<CFileSystem>();
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // The drive that holds Windows is sure to exist, which makes its root a folder that is always
  // there.
  P<IURI> systemRoot = uriOf(std::filesystem::path(std::wstring(1, windows[0]) + L":\\"));
  // An existing root follows the same rule as other folders: success when it may exist, an error
  // when a new one is asked for.
  EXPECT_TRUE(fs->createFolder(systemRoot, false));
  EXPECT_THROW(fs->createFolder(systemRoot, true), CError);

  DWORD drives = GetLogicalDrives();
  char unused = 0;
  // Bit 0 of the mask stands for drive A, so the letter D is bit 3. The search runs down from Y
  // and ends at the first free letter; unused stays 0 when all are taken, and the check is then
  // left out.
  for (char letter = 'Y'; letter >= 'D' && !unused; --letter) {
    if (!(drives & (1u << (letter - 'A')))) unused = letter;
  }
  if (unused) {
    // The root of a drive that is not there is answered with false instead of an error.
    EXPECT_FALSE(
        fs->createFolder(uriOf(std::filesystem::path(std::string(1, unused) + ":\\")), false));
  }

  P<IURI> web = uriOf(std::string("http://host/folder/"));
  try {
    fs->createFolder(web, false);
    ADD_FAILURE() << "a folder was made for a web URI";
  } catch (const CError& error) {
    // A web URI has no Windows path, and this is reported as an invalid name with the URI itself
    // quoted in the text.
    EXPECT_EQ("Error creating the folder 'http://host/folder/' (" +
                  systemMessage(ERROR_INVALID_NAME) + ").",
              describe(error));
  }
}
