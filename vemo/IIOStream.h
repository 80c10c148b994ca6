#pragma once
#include "vemo/IInStream.h"

namespace vemo {

// A stream to read and write. It derives only the input side and declares the output
// operations once more; a class that is also an IOutStream serves both with one body.
class IIOStream : public virtual IInStream {
 public:
  virtual void write(const void* data, int length) = 0;
  virtual int writeSome(const void* data, int length) = 0;
  virtual void flush() = 0;
};

}  // namespace vemo
