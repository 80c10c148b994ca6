#include "vemo/IInStream.h"

#include "vemo/CInvalidArgError.h"
#include "vemo/IOutStream.h"
#include "vemo/StreamCopyBuffer.h"

namespace vemo {

// A tight loop: an empty read is passed on as a zero-length write.
void IInStream::copyTo(IOutStream* out, void* buffer, int bufferSize, ISignal* stop) {
  // A buffer of no bytes would never move the copy on.
  if (bufferSize < 1)
    throw CInvalidArgError(String("bufferSize"), String("IInStream::copyTo"), this);
  StreamCopyBuffer work(buffer, bufferSize);
  while (!isEOF()) {
    if (stop && stop->isSet()) break;
    int n = read(work.get(), bufferSize);
    out->write(work.get(), n);
  }
}

}  // namespace vemo
