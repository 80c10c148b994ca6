#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <functional>
#include <string>
#include <utility>

#include "tests/fileobjects/FileObjectsTestSupport.h"
#include "tests/support/RegisteredFileTypes.h"
#include "tests/support/TempFolder.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/IFileType.h"
#include "vemo/IFileTypesManager.h"
#include "vemo/IPathes.h"
#include "vemo/ITimeManager.h"
#include "vemo/win32/CFileSystemFileObject.h"
#include "vemo/win32/CFileSystemFolderCursor.h"
#include "vemo/win32/CShellFolderCursor.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using namespace vemo::win32;
using namespace fotest;

namespace {

// A Windows file time of 0, 1601-01-01, lies 109207 days before 1900-01-01.
const int64_t kZeroFileTime = -109207LL * 86400 * 1000000;

class FileSystemFileObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.fillCommon(); }

  P<CFileSystemFileObject> object(const std::wstring& relative) {
    return make<CFileSystemFileObject>(tree.uri(relative).get());
  }

  TestTree tree;
};

TEST_F(FileSystemFileObjectTest, ReadsFilesAndFoldersFromTheirPaths) {
  struct Case {
    const char* what;
    P<IURI> uri;
    std::string name;
    bool folder;
    uint64_t size;
    int attributes;
  };
  const Case cases[] = {
      {"file", tree.uri(L"a.opus"), "a.opus", false, 5, 0},
      {"hidden file", tree.uri(L"hidden.txt"), "hidden.txt", false, 2,
       IFileObject::kAttributeHidden},
      {"read-only file", tree.uri(L"readonly.opus"), "readonly.opus", false, 3,
       IFileObject::kAttributeReadOnly},
      {"name beyond ASCII", tree.uri(kNonASCIIName), utf8(kNonASCIIName), false, 7, 0},
      {"folder", tree.uri(L"sub"), "sub", true, 0, 0},
      {"folder with its slash", tree.folderURI(L"sub"), "sub", true, 0, 0},
      {"file written with a trailing slash", tree.folderURI(L"a.opus"), "a.opus", false, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    P<CFileSystemFileObject> file = make<CFileSystemFileObject>(c.uri.get());
    EXPECT_EQ(c.name, text(file->getName()));
    EXPECT_EQ(c.folder ? 1 : 0, file->getKind());
    EXPECT_EQ(!c.folder, file->isFile());
    EXPECT_EQ(c.folder, file->isFolder());
    EXPECT_EQ(c.folder, file->isContainer());
    EXPECT_EQ(c.folder, file->isFileSystemAncestor());
    if (!c.folder) {
      EXPECT_EQ(c.size, file->getSize());
    }
    EXPECT_EQ(c.attributes, file->getAttributes());
    // The object keeps a copy of the URI it was made for.
    EXPECT_EQ(text(c.uri), text(file->getURI()));
    EXPECT_NE(c.uri.get(), file->getURI().get());
  }
}

TEST_F(FileSystemFileObjectTest, ReadsTheTimesOnceWhenMade) {
  FILETIME a = fileTimeOf(kTimeA);
  FILETIME b = fileTimeOf(kTimeB);
  tree.setTimes(L"a.opus", nullptr, &b, &a);
  P<CFileSystemFileObject> file = object(L"a.opus");
  EXPECT_EQ(kTimeB.microseconds, file->getLastAccessTime());
  EXPECT_EQ(kTimeA.microseconds, file->getLastWriteTime());
  tree.setTimes(L"a.opus", nullptr, &a, &b);
  EXPECT_EQ(kTimeA.microseconds, file->getLastWriteTime());
  EXPECT_EQ(kTimeB.microseconds, object(L"a.opus")->getLastWriteTime());
}

TEST_F(FileSystemFileObjectTest, MissingPathsAndPathsWithWildcardsDoNotExist) {
  // Without the wildcard guard the directory search would report a.opus or sub for
  // some of these.
  const wchar_t* const paths[] = {
      L"missing.opus", L"missing\\deeper.opus", L"a*", L"?.opus", L"s?b", L"*"};
  for (const wchar_t* path : paths) {
    SCOPED_TRACE(utf8(path));
    P<IURI> uri = tree.uri(path);
    try {
      make<CFileSystemFileObject>(uri.get());
      FAIL() << "an object was made";
    } catch (const CFileNotFoundError& error) {
      ASSERT_TRUE(error.getURI());
      EXPECT_EQ(text(uri), text(error.getURI()));
    }
  }
}

// A name Windows takes for a device is refused with an error that names the device: the
// directory search would answer with the device, a file of size 0 under the device's
// name, and the changes would go to the device and report success.
TEST_F(FileSystemFileObjectTest, NamesWindowsTakesForDevicesAreRefused) {
  const struct {
    const wchar_t* path;
    const char* device;
  } cases[] = {{L"nul.opus", "nul"}, {L"COM1.x.opus", "COM1"}, {L"sub\\aux .opus", "aux"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.path));
    try {
      make<CFileSystemFileObject>(tree.uri(c.path).get());
      ADD_FAILURE() << "an object was made";
    } catch (const CFileAccessDeniedError& error) {
      const std::string description = text(error.getDescription());
      EXPECT_NE(description.find(std::string("its device ") + c.device + "."), std::string::npos)
          << description;
    }
  }
}

TEST_F(FileSystemFileObjectTest, ADriveRootIsAFolderNamedByItsLabel) {
  std::wstring drive = tree.path().substr(0, 2);
  P<IURI> root = vemo::windowsPathToURI(String::fromWChar((drive + L"\\").c_str()));
  P<CFileSystemFileObject> volume = make<CFileSystemFileObject>(root.get());
  EXPECT_EQ(1, volume->getKind());
  EXPECT_TRUE(volume->isContainer());

  wchar_t label[MAX_PATH] = L"";
  GetVolumeInformationW((drive + L"\\").c_str(), label, MAX_PATH, nullptr, nullptr, nullptr,
                        nullptr, 0);
  std::wstring name = label[0] ? std::wstring(label) + L" (" + drive + L")" : drive;
  EXPECT_EQ(utf8(name), text(volume->getName()));

  // The times come from the volume device; where it gives none they stay 0.
  WinHandle device(CreateFileW((L"\\\\.\\" + drive).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr));
  FILETIME creation, access, write;
  if (!device || !GetFileTime(device.get(), &creation, &access, &write)) {
    EXPECT_EQ(kZeroFileTime, volume->getCreationTime());
    EXPECT_EQ(kZeroFileTime, volume->getLastAccessTime());
    EXPECT_EQ(kZeroFileTime, volume->getLastWriteTime());
  }
}

TEST_F(FileSystemFileObjectTest, SettingAttributesChangesOnlyHiddenAndReadOnly) {
  tree.file(L"flags.txt", "f",
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE |
                FILE_ATTRIBUTE_SYSTEM);
  const DWORD kept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_EQ(kept, tree.attributes(L"flags.txt") & kept) << "the file system keeps no such bits";
  P<CFileSystemFileObject> file = object(L"flags.txt");
  // The object reports only its two flags, whatever else the file carries.
  EXPECT_EQ(IFileObject::kAttributeHidden | IFileObject::kAttributeReadOnly, file->getAttributes());

  file->setAttributes(0);
  EXPECT_EQ(0, file->getAttributes());
  DWORD word = tree.attributes(L"flags.txt");
  EXPECT_EQ(kept, word & (kept | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

  // Bits beyond the two flags are ignored.
  file->setAttributes(~0);
  EXPECT_EQ(IFileObject::kAttributeHidden | IFileObject::kAttributeReadOnly, file->getAttributes());
  word = tree.attributes(L"flags.txt");
  EXPECT_EQ(kept | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY,
            word & (kept | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(IFileObject::kAttributeHidden | IFileObject::kAttributeReadOnly,
            object(L"flags.txt")->getAttributes());

  file->setAttributes(IFileObject::kAttributeReadOnly);
  EXPECT_EQ(IFileObject::kAttributeReadOnly, object(L"flags.txt")->getAttributes());
}

TEST_F(FileSystemFileObjectTest, ASetCreationTimeReadsBackExactly) {
  const int64_t times[] = {kTimeA.microseconds, kTimeB.microseconds + 1, 0, -1234567};
  for (const wchar_t* path : {L"a.opus", L"sub"}) {
    P<CFileSystemFileObject> file = object(path);
    for (int64_t time : times) {
      SCOPED_TRACE(utf8(path) + " at " + std::to_string(time));
      file->setCreationTime(time);
      EXPECT_EQ(time, file->getCreationTime());
    }
  }
}

// A time before 1601 or beyond the last date of a file time, the no-time marker among
// them, is refused, and the object keeps the time it had: the arithmetic would wrap it
// round to another date. (Under Wine the disk keeps no creation time of its own.)
TEST_F(FileSystemFileObjectTest, ACreationTimeNoFileCanHoldIsRefusedAndTheOldOneKept) {
  const int64_t kBeyond[] = {kNoTime, INT64_MAX, kEarliestTime - 1, kLatestTime + 1};
  P<CFileSystemFileObject> file = object(L"a.opus");
  file->setCreationTime(kTimeA.microseconds);
  for (int64_t time : kBeyond) {
    SCOPED_TRACE(time);
    EXPECT_THROW(file->setCreationTime(time), CInvalidArgError);
    EXPECT_EQ(kTimeA.microseconds, file->getCreationTime());
  }
  for (int64_t time : {kEarliestTime, kLatestTime}) {
    file->setCreationTime(time);
    EXPECT_EQ(time, file->getCreationTime());
  }
}

TEST_F(FileSystemFileObjectTest, ChangesOfAVanishedFileRaiseAndKeepTheValues) {
  tree.file(L"gone.txt", "g", FILE_ATTRIBUTE_HIDDEN);
  P<CFileSystemFileObject> file = object(L"gone.txt");
  int64_t creation = file->getCreationTime();
  ASSERT_TRUE(DeleteFileW(tree.path(L"gone.txt").c_str()));
  EXPECT_THROW(file->setAttributes(0), CFileNotFoundError);
  EXPECT_EQ(IFileObject::kAttributeHidden, file->getAttributes());
  EXPECT_THROW(file->setCreationTime(kTimeA.microseconds), CFileNotFoundError);
  EXPECT_EQ(creation, file->getCreationTime());
}

// "a.txt." and "a.txt " (made as any program on the Unix side may make them) are read by
// their plain paths as "a.txt", the folder "sub." as "sub". Changing one through its file
// object, made from its URI or met in a listing on disk or through the shell, is refused,
// and nothing changes; the plain name itself is still changed. (Under Wine the disk keeps
// no creation time, so only the refusal shows for that change.)
TEST_F(FileSystemFileObjectTest, ChangesByANameWindowsReadsAsAnotherFileAreRefused) {
  using Change = std::function<void(IFileObject&)>;
  struct Road {
    const char* what;
    std::string action;
    Change change;
  };
  const Road roads[] = {
      {"attributes", "Error changing the attributes of '",
       [](IFileObject& file) { file.setAttributes(IFileObject::kAttributeHidden); }},
      {"creation time", "Error changing the creation time of '",
       [](IFileObject& file) { file.setCreationTime(kTimeA.microseconds); }},
  };
  struct Name {
    const wchar_t* name;
    const wchar_t* plain;  // what the plain path reaches
    bool folder;
  };
  const Name names[] = {
      {L"a.txt.", L"a.txt", false}, {L"a.txt ", L"a.txt", false}, {L"sub.", L"sub", true}};
  // The entry of the name in a listing of the tree, changed.
  const auto changeListed = [&](IFileObjectCursor& entries, const Name& name,
                                const Change& change) {
    const std::string uri = text(name.folder ? tree.folderURI(name.name) : tree.uri(name.name));
    while (entries.next()) {
      if (text(entries.getURI()) == uri) return change(entries);
    }
    ADD_FAILURE() << "not listed";
  };
  using Reach = std::function<void(const Name&, const Change&)>;
  const std::pair<const char*, Reach> reaches[] = {
      {"object of the URI",
       [&](const Name& name, const Change& change) { change(*object(name.name)); }},
      {"entry of a listing",
       [&](const Name& name, const Change& change) {
         changeListed(*make<CFileSystemFolderCursor>(tree.folderURI().get()), name, change);
       }},
      {"entry of the shell's listing",
       [&](const Name& name, const Change& change) {
         changeListed(*make<CShellFolderCursor>(tree.folderURI().get()), name, change);
       }},
  };
  tree.file(L"a.txt", "plain");
  for (const wchar_t* name : {L"a.txt.", L"a.txt "}) {
    WinHandle made(CreateFileW(testsupport::TempFolder::longFormOf(tree.path(name)).c_str(),
                               GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
    ASSERT_TRUE(made.isValid()) << utf8(name);
  }
  ASSERT_TRUE(
      CreateDirectoryW(testsupport::TempFolder::longFormOf(tree.path(L"sub.")).c_str(), nullptr));
  for (const auto& reach : reaches) {
    for (const Road& road : roads) {
      for (const Name& name : names) {
        SCOPED_TRACE(std::string(reach.first) + ", " + road.what + ", '" + utf8(name.name) + "'");
        try {
          reach.second(name, road.change);
          ADD_FAILURE() << "not refused";
        } catch (const CFileAccessDeniedError& error) {
          const std::string description = text(error.getDescription());
          EXPECT_EQ(0u, description.find(road.action)) << description;
          EXPECT_NE(std::string::npos,
                    description.find("Windows reads the name as '" + utf8(tree.path(name.plain))))
              << description;
          EXPECT_NE(std::string::npos, description.find("', another item.")) << description;
        }
        EXPECT_FALSE(tree.attributes(name.plain) & FILE_ATTRIBUTE_HIDDEN);
      }
    }
  }
  for (const Road& road : roads) road.change(*object(L"a.txt"));
  EXPECT_TRUE(tree.attributes(L"a.txt") & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(FileSystemFileObjectTest, TheTypeTextIsTheFileTypeOfTheExtension) {
  testsupport::RegisteredFileTypes registered;
  registered.add(L".zebfileobjtest", L"zebfileobjtest.file", L"Zeb File Object Test");
  tree.file(L"notes.zebfileobjtest", "n");
  tree.file(L"odd.zqx7unknown", "o");
  EXPECT_EQ("Zeb File Object Test", text(object(L"notes.zebfileobjtest")->getTypeDescription()));
  EXPECT_TRUE(object(L"odd.zqx7unknown")->getTypeDescription().isNull());
}

TEST_F(FileSystemFileObjectTest, IconsAreAskedOnceForEachState) {
  P<CFileSystemFileObject> folder = object(L"sub");
  P<IURI> icon = folder->getIconURI(false);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon.get(), folder->getIconURI(false).get());
  P<IURI> open = folder->getIconURI(true);
  ASSERT_TRUE(open);
  EXPECT_EQ(open.get(), folder->getIconURI(true).get());
  EXPECT_NE(icon.get(), open.get());
}

TEST_F(FileSystemFileObjectTest, SizesBeyondFourGigabytesKeepTheirHighWord) {
  const uint64_t size = (6ull << 30) + 7;
  if (!tree.sparseFile(L"big.bin", size)) GTEST_SKIP() << "the file system refuses large files";
  EXPECT_EQ(size, object(L"big.bin")->getSize());
}

}  // namespace
