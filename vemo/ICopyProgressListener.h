#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {

// Told how far a copy has come.
class ICopyProgressListener : public virtual IBase {
 public:
  // The bytes copied so far and the size of the source; false cancels the copy.
  virtual bool onProgress(int64_t bytesDone, int64_t bytesTotal) = 0;
};

}  // namespace vemo
