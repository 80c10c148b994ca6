#include "vemo/IInStream.h"

#include "vemo/IOutStream.h"
#include "vemo/StreamCopyBuffer.h"

namespace vemo {

// A tight loop: an empty read is passed on as a zero-length write.
void IInStream::copyTo(IOutStream* out, void* buffer, int bufferSize, ISignal* stop) {
  StreamCopyBuffer work(buffer, bufferSize);
  while (!isEOF()) {
    if (stop && stop->isSet()) break;
    int n = read(work.get(), bufferSize);
    out->write(work.get(), n);
  }
}

}  // namespace vemo
