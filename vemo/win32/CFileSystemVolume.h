#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IConstEnum.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CVolumeManager.h"
#include "vemo/win32/IWin32FileSystemVolume.h"

namespace vemo {
namespace win32 {

// One Windows volume, named by its root: a drive root, a mount folder, a volume GUID
// path or a UNC server and share. Every question asks Windows anew; nothing is cached
// and nothing changes after construction.
class CFileSystemVolume : public CObject, public virtual IWin32FileSystemVolume {
 public:
  // An "osfs:" volume id (its root gets a trailing backslash) or a root as it stands.
  explicit CFileSystemVolume(const String& idOrRoot);
  // With a chosen set of kernel functions, as on a system that lacks some.
  CFileSystemVolume(const String& idOrRoot, const CVolumeManager::Functions& functions);

  String getId() override;
  String getLabel() override;
  P<IConstEnum> getMountPointURIs() override;
  int64_t getTotalFreeSpace() override;
  String getDeviceName() override;
  String getSerialNumber(IURI* uri) override;

  int64_t getFreeSpace() override;
  bool isRemovable(IURI* uri) override;
  bool isNetwork(IURI* uri) override;
  bool isCdRom(IURI* uri) override;
  int getDriveType(IURI* uri) override;

  String getRoot() const { return m_root; }
  // The volume GUID path of the root; the null string when unknown.
  String getVolumeName() const;
  // The local path of the URI's top-most folder ("C:\" for a path on drive C); the
  // null string when there is none or the URI cannot be read as a file URI.
  static String driveRootOfURI(IURI* uri);

 private:
  P<IConstEnum> mountPointsOfLogicalDrives(const String& volumeName) const;

  String m_root;
  CVolumeManager m_volumes;
};

}  // namespace win32
}  // namespace vemo
