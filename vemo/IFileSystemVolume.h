#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// One mounted storage volume as the file system layer shows it.
class IFileSystemVolume : public virtual IBase {
 public:
  // The volume id ("osfs:" form for Windows volumes).
  virtual String getId() = 0;
  virtual String getLabel() = 0;
  // The "file" URIs (IURI elements) of the folders where the volume is mounted.
  virtual P<IConstEnum> getMountPointURIs() = 0;
  virtual int64_t getTotalFreeSpace() = 0;
  // The null string when unknown.
  virtual String getDeviceName() = 0;
  // The null string when uri has no drive, the empty string when the device reports no
  // serial number.
  virtual String getSerialNumber(IURI* uri) = 0;
};

}  // namespace vemo
