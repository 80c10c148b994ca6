#pragma once
#include "vemo/ISignal.h"
#include "vemo/IStreamBase.h"

namespace vemo {

class IInStream;

// A byte stream to write to. Once the stream is closed its data operations throw
// CStreamClosedError.
class IOutStream : public virtual IStreamBase {
 public:
  // Copies the rest of in into this stream, bufferSize bytes at a time (a working
  // buffer is allocated when buffer is null). A source that has nothing to read yet but
  // is not at its end is polled about every millisecond. The stop signal, when given,
  // is tested before every read.
  virtual void copyFrom(IInStream* in, void* buffer, int bufferSize, ISignal* stop);
  // Writes all length bytes at the position, extending the data, or throws.
  virtual void write(const void* data, int length) = 0;
  // Writes and returns the number written.
  virtual int writeSome(const void* data, int length) = 0;
  // Hands buffered data on to the medium.
  virtual void flush() = 0;
};

}  // namespace vemo
