/*
 * Checks how the Windows file system object answers for URIs, volume ids, folder chains and its
 * icon, and how it refuses what it cannot serve. The helpers turn enumerations and volumes into
 * plain strings, so expectations compare text and failures stay readable. Each test makes its own
 * CFileSystem. Some hand it an altered table of Windows volume functions, so mount points and
 * fallbacks are tested without needing such disks, while others work on real files in a temporary
 * folder. The last test runs one table of calls against both the Windows file system and the file
 * system manager.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WinFsTestSupport.h"
#include "vemo/Base64.h"
#include "vemo/CError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidVolumeIDError.h"
#include "vemo/CURI.h"
#include "vemo/CURITypeNotSupportedError.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/IIconFactory.h"
#include "vemo/IString.h"
#include "vemo/NextAs.h"
#include "vemo/win32/CFileSystem.h"
#include "vemo/win32/CFileSystemVolume.h"

using namespace vemo;
using namespace winfstest;
using testsupport::TempFolder;
using vemo::win32::CFileSystem;
using vemo::win32::CFileSystemVolume;
using vemo::win32::CVolumeManager;

namespace {

// Reads the enumeration to its end, so it can be used once per enumeration. A null enumeration
// gives an empty list, and an item that is no IString becomes a marker text, which then fails the
// comparison visibly.
std::vector<std::string> textsOf(IConstEnum* texts) {
  std::vector<std::string> result;
  while (texts && texts->hasNext()) {
    P<IString> item = nextAs<IString>(texts);
    result.push_back(item ? utf8(String(item)) : std::string("<not a text>"));
  }
  return result;
}

// The cast gives null both for a null volume and for a volume of another class, so either case
// yields the marker text and not a crash.
std::string rootOf(const P<IFileSystemVolume>& volume) {
  CFileSystemVolume* windowsVolume = dynamic_cast<CFileSystemVolume*>(volume.get());
  return windowsVolume ? utf8(windowsVolume->getRoot()) : std::string("<not a Windows volume>");
}

// The volume functions of a system that cannot name the volume of a path.
CVolumeManager::Functions withoutVolumePathName() {
  CVolumeManager::Functions functions = CVolumeManager::Functions::bind();
  // Only this entry is cleared and the others keep what bind() gave. With no function to ask, the
  // file system has to work the root out from the path text.
  functions.getVolumePathName = nullptr;
  return functions;
}

// Stands in for the Windows call and ignores the path it is given. The size counts characters and
// must leave room for the terminator: the name has 7 characters, so a size of 7 is refused and 8
// is enough.
BOOL WINAPI mountFolderForEveryPath(LPCWSTR, LPWSTR name, DWORD size) {
  const wchar_t kMount[] = L"Q:\\mnt\\";
  if (size <= wcslen(kMount)) return FALSE;
  wcscpy(name, kMount);
  return TRUE;
}

}  // namespace

TEST(WindowsFileSystem, HandlesFileAndShellIdURIsInAnyCase) {
  struct Case {
    const char* uri;
    bool supported;
    bool nonFile;
  } cases[] = {
      {"file:///C:/a.txt", true, false},
      {"FILE:///C:/a.txt", true, false},
      {"File:///C:/a.txt", true, false},
      {"shellid:/", true, true},
      {"ShellID:/14001f50e04fd020ea3a6910a2d808002b30309d/", true, true},
      {"http://host/a.txt", false, true},
      {"registry:HKCU/Software", false, true},
  };
  P<CFileSystem> fs = make<CFileSystem>();
  for (const Case& c : cases) {
    P<IURI> uri = uriOf(std::string(c.uri));
    // The two answers are independent: an http URI is not supported and still counts as a non-file
    // URI, while shellid is supported and non-file. Scheme case changes neither answer.
    EXPECT_EQ(c.supported, fs->supportsURI(uri)) << c.uri;
    EXPECT_EQ(c.nonFile, fs->isNonFileURI(uri)) << c.uri;
  }
}

TEST(WindowsFileSystem, OwnsOnlyVolumeIdsWithTheLowerCasePrefix) {
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_TRUE(fs->ownsVolumeId(String("osfs:C:\\")));
  EXPECT_TRUE(fs->ownsVolumeId(String("osfs:\\\\?\\Volume{0}\\")));
  EXPECT_FALSE(fs->ownsVolumeId(String("OSFS:C:\\")));
  EXPECT_FALSE(fs->ownsVolumeId(String("Osfs:C:\\")));
  EXPECT_FALSE(fs->ownsVolumeId(String("C:\\")));
  EXPECT_FALSE(fs->ownsVolumeId(String("")));
}

TEST(WindowsFileSystem, VolumeOfAnIdNamesItsRootAndOtherIdsAreRefused) {
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_EQ("C:\\", rootOf(fs->getVolume(String("osfs:C:\\"))));
  for (const char* id : {"OSFS:C:\\", "C:\\", "volume:C:\\"}) {
    // A plain try block is used because the message is compared as well as the type: it must
    // repeat the refused id unchanged. ADD_FAILURE records a missing exception and lets the
    // remaining ids run.
    try {
      fs->getVolume(String(id));
      ADD_FAILURE() << id << " gave a volume";
    } catch (const CInvalidVolumeIDError& error) {
      EXPECT_EQ(std::string("Invalid volume id: ") + id, describe(error));
    }
  }
}

TEST(WindowsFileSystem, VolumeIdsServeOnlyTheFileSchemeWrittenInLowerCase) {
  P<CFileSystem> fs = make<CFileSystem>();
  std::vector<std::string> any = textsOf(fs->getVolumeIds(String(null)));
  // A null scheme means no filter, and it lists the same ids in the same order as asking for file.
  EXPECT_EQ(any, textsOf(fs->getVolumeIds(String("file"))));
  for (const std::string& id : any) EXPECT_EQ(0u, id.find("osfs:")) << id;
  // Unlike supportsURI, this comparison is case-sensitive, so File finds nothing. An unserved
  // scheme gives an empty enumeration and no exception.
  EXPECT_TRUE(textsOf(fs->getVolumeIds(String("File"))).empty());
  EXPECT_TRUE(textsOf(fs->getVolumeIds(String("shellid"))).empty());
  EXPECT_TRUE(textsOf(fs->getVolumeIds(String("http"))).empty());
}

TEST(WindowsFileSystem, VolumeOfAURIIsTheMountPointWindowsNames) {
  CVolumeManager::Functions functions = CVolumeManager::Functions::bind();
  functions.getVolumePathName = &mountFolderForEveryPath;
  P<CFileSystem> fs = make<CFileSystem>(functions);
  // The URI lies on C: but the expected root is on Q:, so the answer can only have come from the
  // function table and not from the path text.
  EXPECT_EQ("Q:\\mnt\\", rootOf(fs->getVolumeForURI(uriOf(std::string("file:///C:/a/b.txt")))));

  TempFolder folder;
  folder.write("held.txt", "x");
  P<CFileSystem> real = make<CFileSystem>();
  std::string root = rootOf(real->getVolumeForURI(folder.uri("held.txt")));
  std::string path = folder.path("held.txt").string();
  ASSERT_FALSE(root.empty());
  // The real mount point depends on the machine, so the test asks only that the root be a leading
  // part of the file's path. The comparison covers just the root's length and ignores case.
  EXPECT_EQ(0, _strnicmp(root.c_str(), path.c_str(), root.size())) << root << " for " << path;
  // Free space changes while the test runs, so only its sign can be checked.
  EXPECT_GE(real->getFreeSpace(folder.uri("held.txt")), 0);
}

TEST(WindowsFileSystem, VolumeRootFallsBackToTheDriveOrTheShareWhenWindowsCannotNameIt) {
  struct Case {
    const char* uri;
    const char* root;
  } cases[] = {
      {"file:///C:/dir/file.txt", "C:\\"},
      {"file:///d:/", "d:\\"},
      {"file://server/share/a/b/file.txt", "\\\\server\\share\\"},
      {"file://server/share/", "\\\\server\\share\\"},
      // Without a share the whole path is the root.
      {"file://server/share", "\\\\server\\share\\"},
  };
  P<CFileSystem> fs = make<CFileSystem>(withoutVolumePathName());
  for (const Case& c : cases) {
    EXPECT_EQ(c.root, rootOf(fs->getVolumeForURI(uriOf(std::string(c.uri))))) << c.uri;
  }
}

TEST(WindowsFileSystem, URIsThatNameNoDiskPathHaveNoVolume) {
  P<CFileSystem> fs = make<CFileSystem>(withoutVolumePathName());
  // A URI without a scheme is refused even though its path looks like a file path. It raises
  // CURITypeNotSupportedError, whereas a null URI passed to the same methods raises
  // CInvalidArgError.
  P<IURI> relative = make<CURI>(String(null), String("dir/file.txt"));
  EXPECT_THROW(fs->getVolumeForURI(relative), CURITypeNotSupportedError);
  EXPECT_THROW(fs->getFreeSpace(relative), CURITypeNotSupportedError);
  EXPECT_THROW(fs->getVolumeForURI(uriOf(std::string("http://host/a"))), CURITypeNotSupportedError);
}

TEST(WindowsFileSystem, TheDesktopIsTheOnlyRoot) {
  P<CFileSystem> fs = make<CFileSystem>();
  // Comparing whole lists also proves that nothing follows the desktop.
  EXPECT_EQ(std::vector<std::string>{"shellid:/"}, uriTexts(fs->getRootURIs()));
}

TEST(WindowsFileSystem, ChainOfTheDesktopIsTheDesktopAlone) {
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_EQ(std::vector<std::string>{"shellid:/"},
            uriTexts(fs->getURIChain(uriOf(std::string("shellid:/")))));
}

TEST(WindowsFileSystem, ChainOfAFileRunsFromTheDesktopDownToTheFile) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path("one/two/three"));
  folder.write("one/two/three/item.txt", "x");
  P<CFileSystem> fs = make<CFileSystem>();
  std::vector<std::string> chain = uriTexts(fs->getURIChain(folder.uri("one/two/three/item.txt")));
  // The shortest chain that can pass is desktop, computer, one, two, three and the file. This must
  // stop the test on failure, because the code below indexes from both ends and subtracts from the
  // unsigned size.
  ASSERT_GE(chain.size(), 6u);
  EXPECT_EQ("shellid:/", chain.front());
  // Every level is a folder URI that holds the next one.
  for (size_t i = 1; i + 1 < chain.size(); ++i) {
    EXPECT_EQ('/', chain[i].back()) << chain[i];
    // Only file URIs extend the text of the level above. A shellid level can be followed by a file
    // URI, which shares no prefix with it.
    if (chain[i].rfind("file:", 0) == 0) {
      EXPECT_EQ(0u, chain[i + 1].find(chain[i])) << chain[i] << " above " << chain[i + 1];
    }
  }
  // The computer folder has no path and stays a shellid URI.
  EXPECT_EQ(0u, chain[1].find("shellid:/")) << chain[1];
  std::string top = utf8(folder.uri("one/")->toString());
  // The last four entries are one, two, three and the file, so in a chain of 9 the folder one must
  // stand at index 5. If it is not found, the search gives the chain's size and the assertion
  // fails.
  ASSERT_EQ(chain.size() - 4,
            static_cast<size_t>(std::find(chain.begin(), chain.end(), top) - chain.begin()));
  EXPECT_EQ(top + "two/", chain[chain.size() - 3]);
  EXPECT_EQ(top + "two/three/", chain[chain.size() - 2]);
  // The last entry ends in a slash too, although it names a file.
  EXPECT_EQ(top + "two/three/item.txt/", chain.back());
}

TEST(WindowsFileSystem, ChainOfAnotherSchemeIsRefused) {
  P<CFileSystem> fs = make<CFileSystem>();
  EXPECT_THROW(fs->getURIChain(uriOf(std::string("http://host/a/"))), CURITypeNotSupportedError);
}

TEST(WindowsFileSystem, EmptyReferenceIsAlwaysEmpty) {
  P<CFileSystem> fs = make<CFileSystem>();
  // The argument makes no difference: the file system itself and null both give a null reference.
  EXPECT_EQ(nullptr, fs->getEmptyReference(fs.get()).get());
  EXPECT_EQ(nullptr, fs->getEmptyReference(nullptr).get());
}

TEST(WindowsFileSystem, IconIsTheStoredDriveWithRedAndBlueExchanged) {
  P<CFileSystem> fs = make<CFileSystem>();
  P<IURI> icon = fs->getIconURI();
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->isScheme(String("embeddedresourceicon")));
  // Standard Base64: whole groups of four characters, nothing after the text.
  const std::string encoded = utf8(icon->getPath());
  EXPECT_EQ(0u, encoded.size() % 4);
  EXPECT_EQ(std::string::npos, encoded.find('\0'));
  // A percent sign would mean that some Base64 character had been escaped in the URI text.
  EXPECT_EQ(std::string::npos, utf8(icon->toString()).find('%'));
  P<IMemoryBlock> decoded = base64Decode(encoded.data(), static_cast<int>(encoded.size()));
  const std::vector<uint8_t> data(decoded->getData(), decoded->getData() + decoded->getSize());
  const size_t pixelBytes = sizeof(CFileSystem::kIconPixels);
  // The decoded data is two 32-bit sides, 8 bytes together, followed directly by the pixels. The
  // exact size must hold before the loop below reads from it.
  ASSERT_EQ(8 + pixelBytes, data.size());
  int32_t side[2];
  memcpy(side, data.data(), sizeof(side));
  EXPECT_EQ(16, side[0]);
  EXPECT_EQ(16, side[1]);
  const uint8_t* stored = CFileSystem::kIconPixels;
  const uint8_t* given = data.data() + 8;
  int opaque = 0, colourful = 0;
  for (size_t i = 0; i < pixelBytes; i += 4) {
    // Each pixel takes four bytes, of which the first and third trade places: stored 10 20 30 FF
    // is given as 30 20 10 FF.
    ASSERT_EQ(stored[i], given[i + 2]) << "pixel " << i / 4;
    ASSERT_EQ(stored[i + 1], given[i + 1]) << "pixel " << i / 4;
    ASSERT_EQ(stored[i + 2], given[i]) << "pixel " << i / 4;
    ASSERT_EQ(stored[i + 3], given[i + 3]) << "pixel " << i / 4;
    opaque += stored[i + 3] == 0xFF;
    // Counts pixels whose first and third bytes differ. Were there none, the loop would pass even
    // if the bytes were never exchanged.
    colourful += stored[i] != stored[i + 2];
  }
  // The artwork shows something, with colours the exchange changes.
  EXPECT_GT(opaque, 0);
  EXPECT_GT(colourful, 0);
  // The icon factory must also accept the URI, which ties the encoding to the code that reads it.
  EXPECT_TRUE(getIconFactory()->createIcon(icon, 16, 16));
}

// ---- A null URI ----

enum class NullAnswer { kFalse, kInvalidArg, kNotSupported };

// One row holds a label for failure messages, the answer expected from each of the two objects,
// and the call. The call reduces every result to a bool, so methods with different return types
// fit one table; the bool matters only where kFalse is expected.
struct NullURICase {
  const char* slot;
  NullAnswer fileSystem;
  NullAnswer manager;
  std::function<bool(IFileSystem&)> call;
};

// Each operation refuses a null URI as it refuses a URI it cannot serve: the tests and
// deletes answer false, the Windows file system raises CInvalidArgError like its copy,
// the manager finds no file system for it.
TEST(WindowsFileSystem, EveryOperationRefusesANullURIWithoutACrash) {
  const IURI* none = nullptr;
  // A valid partner for the copyFile rows, so that the null URI is the only thing wrong there. The
  // calls capture it and the null pointer by reference, so both must outlive the table.
  P<IURI> file = uriOf(std::string("file:///C:/windows/"));
  const NullURICase cases[] = {
      {"supportsURI", NullAnswer::kFalse, NullAnswer::kFalse,
       [&](IFileSystem& fs) { return fs.supportsURI(none); }},
      {"getVolumeForURI", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return static_cast<bool>(fs.getVolumeForURI(none)); }},
      {"getFreeSpace", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return fs.getFreeSpace(none) != 0; }},
      {"getURIChain", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return static_cast<bool>(fs.getURIChain(none)); }},
      {"getFolderCursor", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return static_cast<bool>(fs.getFolderCursor(none, String(null))); }},
      {"getShellFolderCursor", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return static_cast<bool>(fs.getShellFolderCursor(none)); }},
      {"isNonFileURI", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return fs.isNonFileURI(none); }},
      {"getFileObject", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return static_cast<bool>(fs.getFileObject(none)); }},
      {"getFileInformation", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return static_cast<bool>(fs.getFileInformation(none)); }},
      {"copyFile from none", NullAnswer::kInvalidArg, NullAnswer::kInvalidArg,
       [&](IFileSystem& fs) { return fs.copyFile(none, file, false, nullptr), true; }},
      {"copyFile to none", NullAnswer::kInvalidArg, NullAnswer::kInvalidArg,
       [&](IFileSystem& fs) { return fs.copyFile(file, none, false, nullptr), true; }},
      {"deleteFile", NullAnswer::kFalse, NullAnswer::kFalse,
       [&](IFileSystem& fs) { return fs.deleteFile(none, false) || fs.deleteFile(none, true); }},
      {"deleteFolder", NullAnswer::kFalse, NullAnswer::kFalse,
       [&](IFileSystem& fs) {
         // Both flag values must answer false for the row to pass. If the first call answers true,
         // the second is not run.
         return fs.deleteFolder(none, false) || fs.deleteFolder(none, true);
       }},
      {"deleteFolderTree", NullAnswer::kFalse, NullAnswer::kFalse,
       [&](IFileSystem& fs) {
         return fs.deleteFolderTree(none, false) || fs.deleteFolderTree(none, true);
       }},
      {"createFolder", NullAnswer::kInvalidArg, NullAnswer::kNotSupported,
       [&](IFileSystem& fs) { return fs.createFolder(none, false); }},
  };
  P<IFileSystemManager> manager;
  createFileSystemManager(&manager);
  P<CFileSystem> windows = make<CFileSystem>();
  for (const NullURICase& c : cases) {
    for (bool viaManager : {false, true}) {
      // All rows share the same few expectation lines, so without this trace a failure would not
      // show which operation or which object it came from.
      SCOPED_TRACE(std::string(c.slot) + (viaManager ? " of the manager" : ""));
      // The manager and the Windows file system have different types, so one arm is cast to the
      // common interface to give the conditional a single type.
      IFileSystem& fs = viaManager ? static_cast<IFileSystem&>(*manager) : *windows;
      switch (viaManager ? c.manager : c.fileSystem) {
        case NullAnswer::kFalse:
          // Nothing here catches an exception, so one thrown by a row that should answer false
          // ends the test and the later rows do not run.
          EXPECT_FALSE(c.call(fs));
          break;
        case NullAnswer::kInvalidArg:
          // For the manager only the two copyFile rows lead here; its other throwing rows expect
          // CURITypeNotSupportedError.
          EXPECT_THROW(c.call(fs), CInvalidArgError);
          break;
        case NullAnswer::kNotSupported:
          EXPECT_THROW(c.call(fs), CURITypeNotSupportedError);
          break;
      }
    }
  }
}
