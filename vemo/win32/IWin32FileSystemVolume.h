#pragma once
#include <cstdint>

#include "vemo/IFileSystemVolume.h"
#include "vemo/IURI.h"

namespace vemo {
namespace win32 {

// The Windows questions about a volume. Those that take a URI answer for the drive of
// the URI's top-most folder.
class IWin32FileSystemVolume : public virtual IFileSystemVolume {
 public:
  // The free bytes available to the calling user.
  virtual int64_t getFreeSpace() = 0;
  virtual bool isRemovable(IURI* uri) = 0;
  virtual bool isNetwork(IURI* uri) = 0;
  virtual bool isCdRom(IURI* uri) = 0;
  // The GetDriveTypeW code, 0 when the URI has no drive.
  virtual int getDriveType(IURI* uri) = 0;
};

}  // namespace win32
}  // namespace vemo
