#pragma once
#include <cstdint>

#include "vemo/IResetableDataOutStream.h"

namespace vemo {

// A typed data stream whose target can be positioned freely.
class ISeekableDataOutStream : public virtual IResetableDataOutStream {
 public:
  // Position counted from the start.
  virtual void seek(int64_t position) = 0;
  // Position = size + offset.
  virtual void seekFromEnd(int64_t offset) = 0;
  // Position = current position + offset.
  virtual void seekRelative(int64_t offset) = 0;
};

}  // namespace vemo
