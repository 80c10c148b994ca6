#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/ISignal.h"

namespace vemo {

// Look-ahead on an input stream: peeked bytes are not consumed and are delivered again
// by the next read. Offered beside IInStream; not a stream interface itself.
class IPeekableInStream : public virtual IBase {
 public:
  // The next bytes from the look-ahead cursor, which moves on: successive peeks return
  // successive bytes, and the next consuming operation goes back to where they began.
  virtual int peek(void* data, int length) = 0;
  // The stream offset of the look-ahead cursor (no pending rewind applied).
  virtual int64_t getReadPosition() = 0;
  // The offset from the cursor of the first occurrence of the pattern lying wholly within
  // the next maxBytes bytes; -1 when there is none or the stop signal was set. The
  // position does not change.
  virtual int64_t find(IMemoryBlock* pattern, int maxBytes, ISignal* stop) = 0;
  // Returns the cursor to the read position, if a peek moved it ahead.
  virtual void applyPendingRewind() = 0;
  // Discards the look-ahead buffer with every byte peeked and not yet read.
  virtual void dropPeekBuffer() = 0;
};

}  // namespace vemo
