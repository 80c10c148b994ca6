#pragma once
#include "vemo/IFileType.h"

namespace vemo {

// A file type as Windows registers it.
class IWin32FileType : public virtual IFileType {
 public:
  // True for the types that gather every extension of one perceived type.
  virtual bool isGroup() = 0;
  // The Windows perceived type (1 text, 2 image, 3 audio, 4 video, 5 compressed, 7 system).
  virtual int getPerceivedType() = 0;
};

}  // namespace vemo
