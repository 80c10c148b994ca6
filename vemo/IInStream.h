#pragma once
#include "vemo/ISignal.h"
#include "vemo/IStreamBase.h"

namespace vemo {

class IOutStream;

// A byte stream to read from. Once the stream is closed its data operations throw
// CStreamClosedError.
class IInStream : public virtual IStreamBase {
 public:
  // Copies the rest of this stream into out, bufferSize bytes at a time (a working
  // buffer is allocated when buffer is null). The stop signal, when given, is tested
  // before every read; what was copied stays written.
  virtual void copyTo(IOutStream* out, void* buffer, int bufferSize, ISignal* stop);
  // Reads exactly length bytes, else throws CEndOfStreamError (the bytes read stay
  // consumed).
  virtual void readFully(void* data, int length) = 0;
  // Reads up to length bytes; 0 at the end of the data.
  virtual int read(void* data, int length) = 0;
  virtual int readSome(void* data, int length) = 0;
  virtual void skipFully(int count) = 0;
  virtual int skip(int count) = 0;
  virtual int skipSome(int count) = 0;
  virtual bool isEOF() = 0;
};

}  // namespace vemo
