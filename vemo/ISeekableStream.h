#pragma once
#include <cstdint>

#include "vemo/IResetableStream.h"

namespace vemo {

// A stream with free positioning.
class ISeekableStream : public virtual IResetableStream {
 public:
  // Position counted from the start.
  virtual void seek(int64_t position) = 0;
  // Position = size + offset.
  virtual void seekFromEnd(int64_t offset) = 0;
  // Position = current position + offset.
  virtual void seekRelative(int64_t offset) = 0;
};

}  // namespace vemo
