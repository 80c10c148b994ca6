/*
 * Answers questions about one Windows volume through CVolumeManager, and about the drive a URI
 * lies on. The constructor settles the root once; id, label, space and mount points start from
 * that root. The methods that take a URI leave the root aside and work out a drive path from the
 * URI itself. The volume name links the rest: getId wraps it, getMountPointURIs looks up paths by
 * it and getDeviceName finds the device by it, and each has its own answer for a null name.
 */
#include "vemo/win32/CFileSystemVolume.h"

#include <windows.h>

#include "vemo/CException.h"
#include "vemo/IArray.h"
#include "vemo/ISystem.h"
#include "vemo/NextAs.h"
#include "vemo/UriToPath.h"
#include "vemo/win32/CDeviceManager.h"
#include "vemo/win32/ShellIdURI.h"
#include "vemo/win32/Win32Error.h"

namespace vemo {
namespace win32 {

namespace {

const char kDiskDriveClass[] = "DiskDrive";
// Location texts of three characters or fewer say nothing about the device.
const int kShortestLocation = 4;

// The URI's top-most folder below the root, reached by walking up from the URI; null
// when the walk ends at an empty URI or the root itself.
P<IURI> topMostFolderOf(P<IURI> u) {
  // The null test inside the loop has to come right after the step up, because the loop condition
  // uses u again on the next turn.
  while (!u->isEmpty() && !u->isRootPath() && !u->isInRootFolder()) {
    u = u->getFolderURI();
    if (!u) return P<IURI>();
  }
  if (u->isEmpty() || u->isRootPath()) return P<IURI>();
  return u;
}

String pathOfTopMostFolder(const P<IURI>& fileURI) {
  P<IURI> folder = topMostFolderOf(fileURI);
  return folder ? uriToPath(folder, false) : String(null);
}

// A drive path: a letter and a colon at least.
bool isDrivePath(const String& path) {
  // The length is tested before charAt(1) is read. "C:\" passes, while "\\server\share" has a
  // backslash at index 1 and fails, so a UNC path never reaches the drive queries.
  return !path.isNull() && path.getLength() >= 2 && path.charAt(1) == ':';
}

P<IURI> fileURIOfFolder(const String& path) {
  return getSystem()->pathToURI(CVolumeManager::withTrailingBackslash(path));
}

}  // namespace

CFileSystemVolume::CFileSystemVolume(const String& idOrRoot)
    : CFileSystemVolume(idOrRoot, CVolumeManager::Functions::bind()) {}

// Text that isVolumeId accepts is turned into its root; anything else becomes m_root unchanged,
// and mountPointsOfLogicalDrives later compares the drives with exactly that text.
CFileSystemVolume::CFileSystemVolume(const String& idOrRoot,
                                     const CVolumeManager::Functions& functions)
    : m_root(CVolumeManager::isVolumeId(idOrRoot) ? CVolumeManager::rootOfVolumeId(idOrRoot)
                                                  : idOrRoot),
      m_volumes(functions) {}

String CFileSystemVolume::getVolumeName() const {
  return m_volumes.getVolumeNameForMountPoint(m_root);
}

String CFileSystemVolume::getId() {
  String name(null);
  if (m_volumes.hasVolumeNames()) {
    name = getVolumeName();
    // The error code is read before any further Windows call, since another call could replace the
    // thread's last error.
    if (name.isNull() && GetLastError() == ERROR_PATH_NOT_FOUND) {
      // A root that is gone has no id; one the volume functions merely do not know
      // keeps its root as its id.
      P<IURI> rootURI = getSystem()->pathToURI(m_root);
      if (!getSystem()->folderExists(rootURI)) throwWin32Error(ERROR_PATH_NOT_FOUND);
    }
  }
  if (name.isNull()) name = m_root;
  return CVolumeManager::makeVolumeId(name);
}

String CFileSystemVolume::getLabel() { return m_volumes.getVolumeLabel(m_root); }

// Falls back to scanning the logical drives when the volume name is unknown or the path lookup
// gives null. An enumeration without entries counts as an answer: a volume mounted nowhere gives
// an empty list and no scan.
P<IConstEnum> CFileSystemVolume::getMountPointURIs() {
  String name = getVolumeName();
  if (!name.isNull()) {
    P<IEnum> paths = m_volumes.getVolumePathNamesForVolumeName(name);
    if (paths) {
      P<IArray> uris(10);
      while (paths->hasNext()) {
        P<IString> path = nextAs<IString>(paths.get());
        if (path) uris->add(fileURIOfFolder(String(path)));
      }
      return uris->getConstEnum();
    }
  }
  return mountPointsOfLogicalDrives(name);
}

// Finds drives by comparing volume names, and by comparing the drive text with m_root. With a null
// volumeName the second test alone decides, so root "D:\" yields just the drive listed as "D:\".
P<IConstEnum> CFileSystemVolume::mountPointsOfLogicalDrives(const String& volumeName) const {
  P<IArray> uris(10);
  P<IEnum> drives = m_volumes.getLogicalDrives();
  while (drives->hasNext()) {
    P<IString> driveText = nextAs<IString>(drives.get());
    if (!driveText) continue;
    String drive(driveText);
    String driveVolume(null);
    if (!volumeName.isNull()) {
      // A drive that raises must not end the listing for the others; it can still be added below
      // if it is the root itself.
      try {
        driveVolume = m_volumes.getVolumeNameForMountPoint(drive);
      } catch (const CException&) {
        // The drive's volume stays unknown.
      }
    }
    // Both null tests keep an unknown volume from counting as a match.
    bool sameVolume = !volumeName.isNull() && !driveVolume.isNull() && driveVolume == volumeName;
    if (sameVolume || drive == m_root) uris->add(fileURIOfFolder(drive));
  }
  return uris->getConstEnum();
}

int64_t CFileSystemVolume::getTotalFreeSpace() {
  // Stays 0 as the answer if the query writes nothing.
  int64_t totalFree = 0;
  m_volumes.getDiskSpace(m_root, nullptr, &totalFree);
  return totalFree;
}

int64_t CFileSystemVolume::getFreeSpace() {
  int64_t available = 0;
  m_volumes.getDiskSpace(m_root, &available, nullptr);
  return available;
}

// Climbs the device tree from the volume to its parent and on to that device's parent, whose
// location text is the result. A step that finds nothing ends the climb with the null string.
String CFileSystemVolume::getDeviceName() {
  String name = getVolumeName();
  if (name.isNull()) return String(null);
  CDeviceManager devices(CDeviceManager::kVolumeInterfaceClass);
  SP_DEVINFO_DATA volume, disk, diskParent;
  if (!devices.findDeviceByVolumeName(volume, name)) return String(null);
  if (!devices.getParentDevice(disk, volume)) return String(null);
  // A volume's parent need not be a disk drive. Without this test the location of some unrelated
  // device could be returned.
  String diskClass = devices.getRegistryPropertyString(disk, CDeviceManager::kClassProperty);
  if (diskClass.isNull() || !diskClass.equalsIgnoreCase(kDiskDriveClass)) return String(null);
  if (!devices.getParentDevice(diskParent, disk)) return String(null);
  String location =
      devices.getRegistryPropertyString(diskParent, CDeviceManager::kLocationInformationProperty);
  // "USB" has 3 characters and is dropped; a text of 4 characters passes.
  if (location.isNull() || location.getLength() < kShortestLocation) return String(null);
  return location;
}

String CFileSystemVolume::getSerialNumber(IURI* uri) {
  if (!uri) return String(null);
  // Unlike the drive questions, a URI that is no file URI raises here.
  String path = pathOfTopMostFolder(shellIdURIToFileURI(P<IURI>(uri)));
  if (!isDrivePath(path)) return String(null);
  return m_volumes.getSerialNumber(path);
}

String CFileSystemVolume::driveRootOfURI(IURI* uri) {
  if (!uri) return String(null);
  P<IURI> fileURI;
  try {
    fileURI = shellIdURIToFileURI(P<IURI>(uri));
  } catch (const CException&) {
    // The null string makes isDrivePath fail, so the drive questions answer 0 or false for such a
    // URI instead of raising.
    return String(null);
  }
  return pathOfTopMostFolder(fileURI);
}

int CFileSystemVolume::getDriveType(IURI* uri) {
  String path = driveRootOfURI(uri);
  return isDrivePath(path) ? m_volumes.getDriveType(path) : 0;
}

bool CFileSystemVolume::isCdRom(IURI* uri) {
  String path = driveRootOfURI(uri);
  return isDrivePath(path) && m_volumes.isCdRom(path);
}

bool CFileSystemVolume::isRemovable(IURI* uri) {
  String path = driveRootOfURI(uri);
  return isDrivePath(path) && m_volumes.isRemovable(path);
}

bool CFileSystemVolume::isNetwork(IURI* uri) {
  String host = uri ? uri->getHost() : String(null);
  if (!host.isNull() && !host.isEmpty()) return true;
  String path = driveRootOfURI(uri);
  return isDrivePath(path) && m_volumes.isNetwork(path);
}

}  // namespace win32
}  // namespace vemo
