#include "vemo/IOutStream.h"

#include "vemo/CInvalidArgError.h"
#include "vemo/IInStream.h"
#include "vemo/IThreadManager.h"
#include "vemo/StreamCopyBuffer.h"

namespace vemo {

// A source that is not at its end but has nothing yet (a FIFO fed by another thread)
// is polled about once a millisecond.
void IOutStream::copyFrom(IInStream* in, void* buffer, int bufferSize, ISignal* stop) {
  // A buffer of no bytes would never move the copy on.
  if (bufferSize < 1)
    throw CInvalidArgError(String("bufferSize"), String("IOutStream::copyFrom"), this);
  StreamCopyBuffer work(buffer, bufferSize);
  while (!in->isEOF()) {
    if (stop && stop->isSet()) break;
    int n = in->read(work.get(), bufferSize);
    if (n > 0) {
      write(work.get(), n);
    } else {
      getThreadManager()->yield(true);
    }
  }
}

}  // namespace vemo
