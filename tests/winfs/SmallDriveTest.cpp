#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "WinFsTestSupport.h"
#include "vemo/CException.h"
#include "vemo/CFileSystemManager.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/ISystem.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using namespace winfstest;
using testsupport::TempFolder;

namespace fs = std::filesystem;

namespace {

// Set by with-small-drives.sh, which ctest runs this program under as
// test_winfs_small_drives: the letter of a small drive that fills up, and two folders on
// two small Unix file systems of their own.
const char kDriveVariable[] = "ZEB2_TEST_SMALL_DRIVE";
const char kOtherFileSystemA[] = "ZEB2_TEST_OTHER_FS_A";
const char kOtherFileSystemB[] = "ZEB2_TEST_OTHER_FS_B";
const char kOnlyUnderTheScript[] =
    "needs the small drives that ctest mounts for test_winfs_small_drives";

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// The trees differ: says which entries, without their bytes.
std::string differences(const Tree& actual, const Tree& expected) {
  std::string text;
  for (const auto& entry : actual) {
    auto other = expected.find(entry.first);
    if (other == expected.end()) {
      text += " made: " + entry.first + " (" + std::to_string(entry.second.size()) + " bytes);";
    } else if (other->second != entry.second) {
      text += " changed: " + entry.first + ";";
    }
  }
  for (const auto& entry : expected) {
    if (!actual.count(entry.first)) text += " lost: " + entry.first + ";";
  }
  return text;
}

std::string filled(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + seed);
  return bytes;
}

P<IFileSystemManager> wiredManager() {
  P<IFileSystemManager> manager;
  createFileSystemManager(&manager);
  return manager;
}

// The URI of a folder: its path with a backslash at the end.
P<IURI> folderURI(const fs::path& folder) { return uriOf(folder.wstring() + L"\\"); }

// A folder of the test's own on the small drive, beside a neighbour file that belongs to
// nobody the test calls; both are checked and removed when the test ends.
class SmallDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* drive = std::getenv(kDriveVariable);
    if (!drive) GTEST_SKIP() << kOnlyUnderTheScript;
    m_root = fs::path(std::string(drive) + "\\");
    ASSERT_NE(GetFileAttributesW(m_root.wstring().c_str()), INVALID_FILE_ATTRIBUTES)
        << "the small drive " << drive << " is not there";
    m_folder = m_root / ("t" + std::to_string(GetCurrentProcessId()));
    m_neighbour = m_root / "neighbour.txt";
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
    fs::create_directories(m_folder);
    writeFile(m_neighbour, "next door");
  }
  void TearDown() override {
    if (m_root.empty()) return;
    EXPECT_EQ(bytesOf(m_neighbour), "next door");
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
    fs::remove(m_neighbour, ignored);
  }

  // The bytes free on the small drive now.
  uint64_t freeBytes() const {
    ULARGE_INTEGER available = {};
    GetDiskFreeSpaceExW(m_root.wstring().c_str(), &available, nullptr, nullptr);
    return available.QuadPart;
  }

  fs::path m_root;
  fs::path m_folder;
  fs::path m_neighbour;
  TempFolder m_temp;
};

struct FileOperation {
  const char* what;
  bool moves;  // the source goes once the file is in place
  std::function<void(const IURI* source, const IURI* destination, bool overwrite)> run;
};

// The copies and moves of one file, each as the callers reach it.
std::vector<FileOperation> fileOperations() {
  return {
      {"the file system's copy", false,
       [](const IURI* s, const IURI* d, bool o) {
         make<win32::CFileSystem>()->copyFile(s, d, o, nullptr);
       }},
      {"the manager's copy", false,
       [](const IURI* s, const IURI* d, bool o) { wiredManager()->copyFile(s, d, o, nullptr); }},
      {"the manager's move", true,
       [](const IURI* s, const IURI* d, bool o) { wiredManager()->moveFile(s, d, o); }},
      // The system facade moves a file to another volume itself.
      {"the system's move", true,
       [](const IURI* s, const IURI* d, bool o) {
         getSystem()->moveFile(const_cast<IURI*>(s), const_cast<IURI*>(d), o);
       }},
      // No file system serves "file" URIs here: the bytes go through the disk streams.
      {"a copy through streams", false,
       [](const IURI* s, const IURI* d, bool o) {
         make<CFileSystemManager>()->copyFile(s, d, o, nullptr);
       }},
  };
}

}  // namespace

TEST_F(SmallDrive, ACopyOrMoveThatFillsTheDriveLeavesTheOldDestinationAndNoPartOfTheNew) {
  for (const FileOperation& operation : fileOperations()) {
    for (bool overwrite : {true, false}) {
      SCOPED_TRACE(std::string(operation.what) + (overwrite ? ", over an old file" : ", new"));
      writeFile(m_folder / "old.bin", "old bytes");
      const std::string bytes = filled(static_cast<size_t>(freeBytes() + 128 * 1024), 'a');
      m_temp.write("source.bin", bytes);
      const Tree before = treeOf(m_folder);
      const fs::path destination = m_folder / (overwrite ? "old.bin" : "new.bin");
      const std::string error = errorTextOf(
          [&] { operation.run(m_temp.uri("source.bin"), uriOf(destination), overwrite); });
      EXPECT_NE(error, "<no error>");
      const Tree after = treeOf(m_folder);
      EXPECT_TRUE(after == before) << differences(after, before) << " " << error;
      EXPECT_TRUE(m_temp.read("source.bin") == bytes) << "the source changed";
    }
  }
}

TEST_F(SmallDrive, AReplacedFileNeedsRoomForOneCopyOnly) {
  const std::vector<FileOperation> operations = fileOperations();
  for (const FileOperation& operation : operations) {
    SCOPED_TRACE(operation.what);
    writeFile(m_folder / "old.bin", "old bytes");
    const std::string bytes = filled(static_cast<size_t>(freeBytes() * 6 / 10), 'b');
    m_temp.write("source.bin", bytes);
    const std::string error = errorTextOf(
        [&] { operation.run(m_temp.uri("source.bin"), uriOf(m_folder / "old.bin"), true); });
    // The move's source goes to the recycle bin, where this process may have none.
    if (error.find("recycle bin") == std::string::npos) {
      EXPECT_EQ(error, "<no error>");
      EXPECT_EQ(fs::exists(m_temp.path("source.bin")), !operation.moves);
    }
    Tree after = treeOf(m_folder);
    EXPECT_EQ(after.size(), 1u) << differences(after, Tree{{"old.bin", bytes}});
    EXPECT_TRUE(after["old.bin"] == bytes) << "the new content is not in place";
    fs::remove(m_folder / "old.bin");
  }
}

TEST_F(SmallDrive, AFolderMoveThatFillsTheDriveRemovesWhatItMadeAndKeepsTheSource) {
  struct Case {
    const char* what;
    const char* destination;
    bool overwrite;
  } cases[] = {
      {"into a new folder whose parents are missing", "new/deeper/moved", false},
      {"into a new folder, with overwrite", "fresh", true},
      {"over an old folder", "old", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(m_folder / "old" / "inner");
    writeFile(m_folder / "old" / "inner" / "kept.txt", "old content");
    const size_t fileSize = static_cast<size_t>(freeBytes() / 4);
    fs::create_directories(m_temp.path("tree/sub"));
    for (const char* name : {"a.bin", "b.bin", "c.bin", "sub/d.bin", "sub/e.bin", "f.bin"}) {
      m_temp.write(std::string("tree/") + name, filled(fileSize, name[0]));
    }
    const Tree source = treeOf(m_temp.path("tree"));
    const Tree before = treeOf(m_folder);
    const std::string error = errorTextOf([&] {
      wiredManager()->moveFolder(folderURI(m_temp.path("tree")),
                                 folderURI(m_folder / c.destination), c.overwrite);
    });
    EXPECT_NE(error, "<no error>");
    const Tree after = treeOf(m_folder);
    EXPECT_TRUE(after == before) << differences(after, before) << " " << error;
    EXPECT_TRUE(treeOf(m_temp.path("tree")) == source) << "the source changed";
  }
}

// Two Unix file systems number their files alike: the first file made on each has the
// same inode number, and Wine gives both the same volume serial.
TEST(SmallDriveIdentity, FilesOfTwoUnixFileSystemsWithOneInodeNumberAreTwoFiles) {
  const char* a = std::getenv(kOtherFileSystemA);
  const char* b = std::getenv(kOtherFileSystemB);
  if (!a || !b) GTEST_SKIP() << kOnlyUnderTheScript;
  const fs::path first(a);
  const fs::path second(b);
  fs::create_directories(first / "d");
  writeFile(first / "d" / "f", "from the first");
  // Later, so that the two are not made in the same tick of the system's clock.
  Sleep(50);
  fs::create_directories(second / "d");
  writeFile(second / "d" / "f", "from the second");
  auto infoOf = [](const fs::path& path) {
    BY_HANDLE_FILE_INFORMATION info = {};
    win32::WinHandle item(CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    GetFileInformationByHandle(item.get(), &info);
    return info;
  };
  for (const char* name : {"d", "d/f"}) {
    const BY_HANDLE_FILE_INFORMATION one = infoOf(first / name);
    const BY_HANDLE_FILE_INFORMATION other = infoOf(second / name);
    ASSERT_TRUE(one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
                one.nFileIndexLow == other.nFileIndexLow &&
                one.nFileIndexHigh == other.nFileIndexHigh)
        << name << ": the two file systems gave different numbers; the case cannot be made";
  }
  P<IFileSystemManager> manager = wiredManager();
  EXPECT_EQ(errorTextOf([&] {
              manager->copyFile(uriOf(first / "d" / "f"), uriOf(second / "d" / "f"), true, nullptr);
            }),
            "<no error>");
  EXPECT_EQ(bytesOf(second / "d" / "f"), "from the first");
  const std::string moved = errorTextOf([&] {
    manager->moveFolder(folderURI(first / "d"), folderURI(second / "d" / "moved"), false);
  });
  if (moved.find("recycle bin") == std::string::npos) {
    EXPECT_EQ(moved, "<no error>");
  }
  EXPECT_EQ(bytesOf(second / "d" / "moved" / "f"), "from the first");
  std::error_code ignored;
  fs::remove_all(first / "d", ignored);
  fs::remove_all(second / "d", ignored);
}
