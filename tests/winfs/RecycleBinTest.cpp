#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "WinFsTestSupport.h"
#include "vemo/CError.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/win32/CFileSystem.h"

using namespace vemo;
using namespace winfstest;
using testsupport::TempFolder;
using vemo::win32::CFileSystem;

namespace {

// Wine keeps the recycle bin in the desktop's trash folder under XDG_DATA_HOME and
// reads its place once per process, so a process without a bin is one started with
// XDG_DATA_HOME at a folder that does not exist. ctest starts this program so, with
// this variable set, for the tests that need it.
const char kNoBinVariable[] = "ZEB2_TEST_NO_RECYCLE_BIN";

bool processHasNoRecycleBin() { return std::getenv(kNoBinVariable) != nullptr; }

// Set where ctest starts this program with its trash folder on another Unix file system
// than the temporary folder: Wine's bin then takes files (it copies them over) but no
// folder.
const char kBinElsewhereVariable[] = "ZEB2_TEST_RECYCLE_BIN_ON_ANOTHER_VOLUME";

}  // namespace

TEST(RecycleBin, WithoutABinAnUndoableDeleteIsRefusedAndTheItemStays) {
  if (!isWine()) {
    GTEST_SKIP() << "only Wine lets a test take the recycle bin away from a process";
  }
  if (!processHasNoRecycleBin()) {
    GTEST_SKIP() << "this process has a recycle bin; ctest runs this test in one without "
                    "(test_winfs_without_recycle_bin)";
  }
  TempFolder folder;
  folder.write("item.txt", "bytes");
  std::filesystem::create_directories(folder.path("tree/inner"));
  folder.write("tree/inner/deep.txt", "deep");
  std::filesystem::create_directories(folder.path("empty"));
  P<CFileSystem> fs = make<CFileSystem>();

  const std::string refused = errorTextOf([&] { fs->deleteFile(folder.uri("item.txt"), true); });
  EXPECT_EQ(refused, "Error deleting the file '" +
                         utf8(String::fromWChar(folder.path("item.txt").wstring().c_str())) +
                         "' (there is no recycle bin for this item).");
  EXPECT_THROW(fs->deleteFolderTree(folder.uri("tree/"), true), CError);
  EXPECT_THROW(fs->deleteFolder(folder.uri("empty/"), true), CError);
  EXPECT_EQ(folder.read("item.txt"), "bytes");
  EXPECT_EQ(folder.read("tree/inner/deep.txt"), "deep");
  EXPECT_TRUE(folder.exists("empty"));

  // A move copies, then cannot put the source in the bin: both stay.
  P<IFileSystemManager> manager;
  createFileSystemManager(&manager);
  EXPECT_THROW(manager->moveFile(folder.uri("item.txt"), folder.uri("moved.txt"), false), CError);
  EXPECT_EQ(folder.read("item.txt"), "bytes");
  EXPECT_EQ(folder.read("moved.txt"), "bytes");
  EXPECT_THROW(manager->moveFolder(folder.uri("tree/"), folder.uri("moved tree/"), false), CError);
  EXPECT_EQ(folder.read("tree/inner/deep.txt"), "deep");
  EXPECT_EQ(folder.read("moved tree/inner/deep.txt"), "deep");
}

// A folder is no file, in the bin or out of it: both deletes refuse it alike.
TEST(RecycleBin, DeleteFileRefusesAFolderWhetherUndoableOrNot) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("folder/inner"));
  folder.write("folder/inner/item.txt", "kept");
  P<CFileSystem> fs = make<CFileSystem>();
  const P<IURI> asFile = folder.uri("folder");
  const std::string permanent = errorTextOf([&] { fs->deleteFile(asFile, false); });
  const std::string undoable = errorTextOf([&] { fs->deleteFile(asFile, true); });
  EXPECT_NE(permanent, "<no error>");
  EXPECT_EQ(undoable, permanent);
  EXPECT_EQ(folder.read("folder/inner/item.txt"), "kept");
}

// The shell deletes for good what the bin cannot take and still reports success; the
// undoable deletes refuse it instead, and the item stays.
TEST(RecycleBin, WhatTheBinCannotTakeIsRefusedAndStaysWhileTheRestGoesToTheBin) {
  if (!isWine() || !std::getenv(kBinElsewhereVariable)) {
    GTEST_SKIP() << "needs a recycle bin on another volume than the temporary folder; ctest "
                    "runs this test so under Wine (test_winfs_with_recycle_bin_elsewhere)";
  }
  TempFolder folder;
  const std::string tag = std::to_string(GetCurrentProcessId());
  const std::string file = "binned_" + tag + ".txt";
  folder.write(file, "goes to the bin");
  std::filesystem::create_directories(folder.path("tree/inner"));
  folder.write("tree/inner/deep.txt", "deep");
  std::filesystem::create_directories(folder.path("empty"));
  folder.write("neighbour.txt", "next door");
  P<CFileSystem> fs = make<CFileSystem>();

  const std::string refused = errorTextOf([&] { fs->deleteFolderTree(folder.uri("tree/"), true); });
  EXPECT_NE(refused.find("there is no recycle bin for this item"), std::string::npos) << refused;
  EXPECT_THROW(fs->deleteFolder(folder.uri("empty/"), true), CError);
  EXPECT_EQ(folder.read("tree/inner/deep.txt"), "deep");
  EXPECT_TRUE(folder.exists("empty"));

  // A move keeps the source beside its complete copy.
  P<IFileSystemManager> manager;
  createFileSystemManager(&manager);
  EXPECT_THROW(manager->moveFolder(folder.uri("tree/"), folder.uri("moved/"), false), CError);
  EXPECT_EQ(folder.read("tree/inner/deep.txt"), "deep");
  EXPECT_EQ(folder.read("moved/inner/deep.txt"), "deep");

  // What the bin takes still goes there.
  EXPECT_TRUE(fs->deleteFile(folder.uri(file), true));
  EXPECT_FALSE(folder.exists(file));
  const std::wstring binned(file.begin(), file.end());
  EXPECT_TRUE(purgeFromRecycleBin(binned)) << file << " is not in the bin";
  EXPECT_EQ(folder.read("neighbour.txt"), "next door");
}
