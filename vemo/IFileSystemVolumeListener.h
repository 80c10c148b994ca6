#pragma once
#include "vemo/IBase.h"
#include "vemo/IURI.h"

namespace vemo {

class IFileSystem;

// Told when a volume of a file system comes or goes; root is the URI of the volume's
// root folder.
class IFileSystemVolumeListener : public virtual IBase {
 public:
  virtual void onVolumeArrived(IFileSystem* source, const IURI* root) = 0;
  virtual void onVolumeRemoved(IFileSystem* source, const IURI* root) = 0;
};

}  // namespace vemo
