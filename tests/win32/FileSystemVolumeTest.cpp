/*
 * Checks how CFileSystemVolume turns ids, roots and URIs into volume names, mount points, drive
 * types and serial numbers, partly against the running system and partly against fake volume
 * functions. The fakes are plain function pointers without a context argument, so they read their
 * answers from globals, which a test sets before it asks the volume and which the fixture resets
 * between tests. Where the machine lacks what a test needs, the test skips or compares two routes
 * to the same answer.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "TestSystem.h"
#include "Win32TestSupport.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CURI.h"
#include "vemo/IPathes.h"
#include "vemo/win32/CFileSystemVolume.h"
#include "vemo/win32/CItemIDList.h"
#include "vemo/win32/CVolumeManager.h"
#include "vemo/win32/ShellIdURI.h"

using namespace vemo;
using testsupport::systemDrive;
using testsupport::text;
using testsupport::utf8;
using vemo::win32::CFileSystemVolume;
using vemo::win32::CItemIDList;
using vemo::win32::CVolumeManager;
using vemo::win32::itemIDListToShellIdURI;
using vemo::win32::IWin32FileSystemVolume;

namespace {

typedef CVolumeManager::Functions Functions;

const wchar_t kTestVolume[] = L"\\\\?\\Volume{7e57e57e-0000-4000-8000-000000000001}\\";
// The paths the fake volume-name function names kTestVolume for; any other path fails
// with the error the fake is told to give.
std::vector<std::wstring> gPathsOfTestVolume;
DWORD gVolumeNameError = ERROR_PATH_NOT_FOUND;

BOOL WINAPI fakeVolumeNameForMountPoint(LPCWSTR path, LPWSTR name, DWORD size) {
  for (const std::wstring& known : gPathsOfTestVolume) {
    // The strict comparison leaves room for the terminating null that wcscpy writes. A buffer too
    // small for it falls through to gVolumeNameError, just like an unknown path.
    if (known == path && size > wcslen(kTestVolume)) {
      wcscpy(name, kTestVolume);
      return TRUE;
    }
  }
  SetLastError(gVolumeNameError);
  return FALSE;
}

// kTestVolume is mounted as the system drive and as a folder on it.
std::wstring gMountFolder;
// Answers in the layout of GetVolumePathNamesForVolumeNameW: null-terminated paths one after
// another, closed by an extra null. With "C:\mnt\data" as the folder that is 3 + 1 + 11 + 1 + 1 =
// 17 characters. The nulls are appended as single characters, because a string literal would end
// at its first null and add nothing.
BOOL WINAPI fakeVolumePathNames(LPCWSTR name, LPWCH list, DWORD size, PDWORD needed) {
  std::wstring drive = L"C:\\";
  std::wstring all = drive + L'\0' + gMountFolder + L'\0' + L'\0';
  *needed = static_cast<DWORD>(all.size());
  if (std::wstring(name) != kTestVolume) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (size < all.size()) {
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::copy(all.begin(), all.end(), list);
  return TRUE;
}

// Starts from the bound functions and replaces just the two that deal with volume names. Null for
// the path-names function stands for a system that lacks it, which makes getMountPointURIs look
// through the drives instead.
Functions withFakeVolumeNames(bool withPathNames) {
  Functions functions = Functions::bind();
  functions.getVolumeNameForVolumeMountPoint = &fakeVolumeNameForMountPoint;
  functions.getVolumePathNamesForVolumeName = withPathNames ? &fakeVolumePathNames : nullptr;
  return functions;
}

P<IURI> uri(const std::string& uriText) { return make<CURI>(text(uriText)); }

std::vector<std::string> uriTexts(IConstEnum* uris) {
  std::vector<std::string> result;
  while (uris->hasNext()) {
    PC<IBase> element;
    uris->next(element);
    const IURI* u = dynamic_cast<const IURI*>(element.get());
    result.push_back(u ? utf8(u->toString()) : std::string("<not a URI>"));
  }
  return result;
}

class FileSystemVolume : public ::testing::Test {
 protected:
  // The globals outlive a test, so without this reset one test would steer the fakes of the next.
  // A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    system = testsupport::TestSystem::install();
    ASSERT_NE(nullptr, system);
    gPathsOfTestVolume.clear();
    gVolumeNameError = ERROR_PATH_NOT_FOUND;
    gMountFolder.clear();
  }
  testsupport::TestSystem* system = nullptr;
};

}  // namespace

TEST_F(FileSystemVolume, RootComesFromAVolumeIdOrStandsAsGiven) {
  struct RootCase {
    const char* what;
    const char* idOrRoot;
    const char* root;
  };
  // The "osfs:" prefix is cut off only in exactly this spelling, and a bare drive gains its
  // backslash only as part of an id: "osfs:C:" becomes "C:\", while "D:" and "OSFS:C:" stay
  // untouched.
  const RootCase cases[] = {
      {"an id of a drive root", "osfs:C:\\", "C:\\"},
      {"an id of a drive gets the backslash", "osfs:C:", "C:\\"},
      {"an id of a volume GUID path", "osfs:\\\\?\\Volume{1}\\", "\\\\?\\Volume{1}\\"},
      {"the prefix is case-sensitive", "OSFS:C:", "OSFS:C:"},
      {"a root stands as given", "D:", "D:"},
      {"a share stands as given", "\\\\server\\share\\", "\\\\server\\share\\"},
  };
  for (const RootCase& c : cases) {
    EXPECT_EQ(c.root, utf8(make<CFileSystemVolume>(text(c.idOrRoot))->getRoot())) << c.what;
  }
}

TEST_F(FileSystemVolume, IdsOfEveryVolumeRoundTrip) {
  CVolumeManager volumes;
  P<IEnum> ids = volumes.getVolumeIds();
  std::vector<std::string> texts = testsupport::textsOf(ids);
  ASSERT_FALSE(texts.empty());
  for (const std::string& id : texts) {
    EXPECT_EQ(id, utf8(make<CFileSystemVolume>(text(id))->getId()));
  }
}

TEST_F(FileSystemVolume, IdOfADriveIsItsVolumeGUIDPathWhereTheSystemNamesIt) {
  std::string drive = systemDrive();
  P<CFileSystemVolume> volume = make<CFileSystemVolume>(text(drive));
  String name = CVolumeManager().getVolumeNameForMountPoint(text(drive));
  if (name.isNull()) GTEST_SKIP() << "the system names no volumes";
  EXPECT_EQ("osfs:" + utf8(name), utf8(volume->getId()));
  EXPECT_EQ(utf8(name), utf8(volume->getVolumeName()));

  // A default-made Functions table offers no volume-name lookup, so the id falls back to the
  // prefix and the root, such as "osfs:C:\" for drive C, and the volume name is null instead of an
  // error.
  P<CFileSystemVolume> older = make<CFileSystemVolume>(text(drive), Functions());
  EXPECT_EQ("osfs:" + drive, utf8(older->getId())) << "without volume names the root is the id";
  EXPECT_TRUE(older->getVolumeName().isNull());
}

TEST_F(FileSystemVolume, IdOfARootThatIsGoneRaisesFileNotFound) {
  testsupport::TempFolder folder;
  std::string existing = folder.path("").string();
  std::string gone = folder.path("gone\\").string();
  // gPathsOfTestVolume is empty after SetUp, so every name lookup here fails with
  // gVolumeNameError. On ERROR_PATH_NOT_FOUND getId asks the system whether the root folder
  // exists, and folderExistsCalls counts those questions.
  Functions functions = withFakeVolumeNames(true);

  P<CFileSystemVolume> present = make<CFileSystemVolume>(text(existing), functions);
  EXPECT_EQ("osfs:" + existing, utf8(present->getId())) << "a folder that is there keeps its id";
  EXPECT_EQ(1, system->folderExistsCalls);

  P<CFileSystemVolume> missing = make<CFileSystemVolume>(text(gone), functions);
  try {
    missing->getId();
    FAIL() << "a root that is gone has an id";
  } catch (const CFileNotFoundError& error) {
    EXPECT_EQ("The file was not found.", utf8(error.getDescription()));
  }

  // This error does not say that the path is missing, so the root still serves as the id although
  // the folder is gone. The count stays at 2, one for each getId call above, which shows that
  // nothing more was asked.
  gVolumeNameError = ERROR_NOT_A_REPARSE_POINT;
  EXPECT_EQ("osfs:" + gone, utf8(missing->getId())) << "only a missing path is asked about";
  EXPECT_EQ(2, system->folderExistsCalls);
}

TEST_F(FileSystemVolume, MountPointsOfAVolumeMountedAsDriveAndFolder) {
  gPathsOfTestVolume = {L"C:\\"};
  gMountFolder = L"C:\\mnt\\data";
  P<CFileSystemVolume> volume = make<CFileSystemVolume>(text("C:\\"), withFakeVolumeNames(true));
  EXPECT_EQ((std::vector<std::string>{"file:///C:/", "file:///C:/mnt/data/"}),
            uriTexts(volume->getMountPointURIs()));
}

TEST_F(FileSystemVolume, WithoutThePathNamesFunctionTheDrivesOfTheVolumeAreItsMountPoints) {
  std::string drive = systemDrive();
  std::wstring wideDrive(drive.begin(), drive.end());
  // Drive and folder share one volume name, so the folder's volume finds the drive by comparing
  // names. The folder itself is not in the result, because this route looks at drives alone.
  gPathsOfTestVolume = {wideDrive, L"C:\\mnt\\data\\"};
  P<CFileSystemVolume> byName =
      make<CFileSystemVolume>(text("C:\\mnt\\data\\"), withFakeVolumeNames(false));
  std::string driveURI = utf8(windowsPathToURI(text(drive))->toString());
  EXPECT_EQ((std::vector<std::string>{driveURI}), uriTexts(byName->getMountPointURIs()))
      << "the drive whose volume has the same name";

  P<CFileSystemVolume> byRoot = make<CFileSystemVolume>(text(drive), Functions());
  EXPECT_EQ((std::vector<std::string>{driveURI}), uriTexts(byRoot->getMountPointURIs()))
      << "without volume names, the drive that is the root";

  // With no path known, the volume has no name to compare, and its root is not a drive either, so
  // neither route finds a mount point.
  gPathsOfTestVolume.clear();
  P<CFileSystemVolume> unknown =
      make<CFileSystemVolume>(text("C:\\nowhere\\"), withFakeVolumeNames(false));
  EXPECT_TRUE(uriTexts(unknown->getMountPointURIs()).empty());
}

TEST_F(FileSystemVolume, SystemDriveMountPointsAndSpace) {
  std::string drive = systemDrive();
  P<CFileSystemVolume> volume = make<CFileSystemVolume>(text(drive));
  std::vector<std::string> mountPoints = uriTexts(volume->getMountPointURIs());
  std::string driveURI = utf8(windowsPathToURI(text(drive))->toString());
  // The order and number of mount points depend on the machine, so the drive is searched for
  // instead of comparing the whole list.
  EXPECT_NE(mountPoints.end(), std::find(mountPoints.begin(), mountPoints.end(), driveURI));
  for (const std::string& mountPoint : mountPoints) EXPECT_EQ('/', mountPoint.back());

  // Two calls: the figures may move in between, so each is only checked on its own.
  EXPECT_GE(volume->getFreeSpace(), 0);
  EXPECT_GE(volume->getTotalFreeSpace(), 0);
  EXPECT_NO_THROW(volume->getLabel());
}

TEST_F(FileSystemVolume, VolumeOfAMissingDriveRaisesItsWindowsErrors) {
  char letter = testsupport::unusedDriveLetter();
  if (!letter) GTEST_SKIP() << "every drive letter is taken";
  P<CFileSystemVolume> volume = make<CFileSystemVolume>(text(std::string(1, letter) + ":\\"));
  EXPECT_THROW(volume->getLabel(), CError);
  EXPECT_THROW(volume->getFreeSpace(), CError);
  EXPECT_THROW(volume->getTotalFreeSpace(), CError);
  EXPECT_TRUE(volume->getDeviceName().isNull());
}

TEST_F(FileSystemVolume, UriQuestionsAnswerForTheDriveOfTheTopMostFolder) {
  std::string drive = systemDrive();
  std::string driveLetterURI = "file:///" + drive.substr(0, 2);
  struct DriveCase {
    const char* what;
    std::string uri;
    const char* topMostFolder;  // null: none
    int driveType;
    bool network;
  };
  // The table stores drive.c_str(), so drive must stay alive and unchanged while the cases run.
  // The drive rows need a system drive that Windows reports as fixed. A share has a root but drive
  // type 0, and an http URI has neither root nor drive, yet both count as network.
  const DriveCase cases[] = {
      {"a folder deep on the drive", driveLetterURI + "/Windows/System32/", drive.c_str(),
       DRIVE_FIXED, false},
      {"a file on the drive", driveLetterURI + "/Windows/notepad.exe", drive.c_str(), DRIVE_FIXED,
       false},
      {"the drive itself", driveLetterURI + "/", drive.c_str(), DRIVE_FIXED, false},
      {"the root path", "file:///", nullptr, 0, false},
      {"a share is a root, not a drive", "file://server/share/folder/x.txt", "\\\\server\\share\\",
       0, true},
      {"another scheme", "http://example.org/a/b", nullptr, 0, true},
  };
  P<CFileSystemVolume> volume = make<CFileSystemVolume>(text(drive));
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.what);
    P<IURI> u = uri(c.uri);
    String root = CFileSystemVolume::driveRootOfURI(u);
    EXPECT_EQ(c.topMostFolder ? std::string(c.topMostFolder) : "<null>", utf8(root));
    EXPECT_EQ(c.driveType, volume->getDriveType(u));
    EXPECT_EQ(c.network, volume->isNetwork(u));
    EXPECT_FALSE(volume->isCdRom(u));
    if (c.driveType == 0) {
      EXPECT_FALSE(volume->isRemovable(u)) << "no drive, not removable";
    }
  }
  EXPECT_TRUE(CFileSystemVolume::driveRootOfURI(nullptr).isNull());
  EXPECT_EQ(0, volume->getDriveType(nullptr));
}

TEST_F(FileSystemVolume, SerialNumberOfAUriIsThatOfItsDrive) {
  std::string drive = systemDrive();
  P<CFileSystemVolume> volume = make<CFileSystemVolume>(text(drive));
  EXPECT_TRUE(volume->getSerialNumber(uri("file://server/share/x")).isNull()) << "no drive";
  EXPECT_TRUE(volume->getSerialNumber(uri("file:///")).isNull());
  // driveRootOfURI and getDriveType answer null and 0 for an http URI, but getSerialNumber throws,
  // so a caller has to be ready for that.
  EXPECT_THROW(volume->getSerialNumber(uri("http://example.org/a")), CException)
      << "a URI that is no file URI is refused here";

  P<IURI> deep = uri("file:///" + drive.substr(0, 2) + "/Windows/System32/");
  // Both routes are reduced to text, an error becoming "error: " and its description. The
  // comparison therefore also holds where the serial number cannot be read, as long as both routes
  // fail in the same way.
  std::string direct, viaURI;
  try {
    direct = utf8(CVolumeManager().getSerialNumber(text(drive)));
  } catch (const CError& error) {
    direct = "error: " + utf8(error.getDescription());
  }
  try {
    viaURI = utf8(volume->getSerialNumber(deep));
  } catch (const CError& error) {
    viaURI = "error: " + utf8(error.getDescription());
  }
  EXPECT_EQ(direct, viaURI);
}

TEST_F(FileSystemVolume, DeviceNameIsNullWhereNoDeviceLeadsToIt) {
  std::string drive = systemDrive();
  String name = make<CFileSystemVolume>(text(drive))->getDeviceName();
  // Prints a note instead of skipping, because GTEST_SKIP would leave the function before the
  // check of the share below.
  if (name.isNull()) {
    std::printf("no device name for %s: the system exposes no volume device interfaces\n",
                drive.c_str());
  } else {
    EXPECT_GT(name.getLength(), 3) << "short location texts are not names";
  }
  EXPECT_TRUE(make<CFileSystemVolume>(text("\\\\server\\share\\"))->getDeviceName().isNull())
      << "a volume without a name";
}

TEST_F(FileSystemVolume, ShellIdUrisAnswerForTheDriveOfTheirItem) {
  std::string drive = systemDrive();
  std::wstring folder = std::wstring(drive.begin(), drive.end()) + L"Windows\\System32";
  ITEMIDLIST* list = ILCreateFromPathW(folder.c_str());
  if (!list) GTEST_SKIP() << "the shell has no item-id list for the system folder";
  CItemIDList items(list, true);
  // ILCreateFromPathW leaves the list for the caller to free with ILFree. items is still used
  // after that, so it must not lean on the list's memory.
  ILFree(list);
  P<IURI> shellId = itemIDListToShellIdURI(items, true);
  ASSERT_TRUE(shellId->isScheme(String("shellid")));
  P<CFileSystemVolume> volume = make<CFileSystemVolume>(text(drive));
  EXPECT_EQ(drive, utf8(CFileSystemVolume::driveRootOfURI(shellId)));
  EXPECT_EQ(DRIVE_FIXED, volume->getDriveType(shellId));
  EXPECT_FALSE(volume->isNetwork(shellId));
}
