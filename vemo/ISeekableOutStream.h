#pragma once
#include <cstdint>

#include "vemo/IResetableOutStream.h"

namespace vemo {

// An output stream with free positioning.
class ISeekableOutStream : public virtual IResetableOutStream {
 public:
  // Position counted from the start.
  virtual void seek(int64_t position) = 0;
  // Position = size + offset.
  virtual void seekFromEnd(int64_t offset) = 0;
  // Position = current position + offset.
  virtual void seekRelative(int64_t offset) = 0;
};

}  // namespace vemo
