#pragma once
#include <cstdint>

#include "vemo/CMemoryIOStream.h"
#include "vemo/CObject.h"
#include "vemo/IInStream.h"
#include "vemo/IMemoryManager.h"
#include "vemo/IPeekableInStream.h"
#include "vemo/P.h"

namespace vemo {

// An input stream over another with look-ahead. Peeked bytes wait in a look-ahead
// buffer (a memory stream whose position is the look-ahead cursor) until reads drain
// it; the buffer exists only while it holds bytes ahead. The first peek after a
// consuming operation records where the cursor was, and the next consuming operation
// returns there, so peeked bytes are read again. Takes no lock.
class CPeekableInStream : public CObject, public IInStream, public IPeekableInStream {
 public:
  explicit CPeekableInStream(IInStream* inner);
  ~CPeekableInStream() override;
  CPeekableInStream(const CPeekableInStream&) = delete;
  CPeekableInStream& operator=(const CPeekableInStream&) = delete;

  // IPeekableInStream
  int peek(void* data, int length) override;
  int64_t getReadPosition() override;
  int64_t find(IMemoryBlock* pattern, int maxBytes, ISignal* stop) override;
  void applyPendingRewind() override;
  void dropPeekBuffer() override;

  // IStreamBase: the position is the read position; the rest is the inner stream's.
  int64_t getPosition() override;
  int64_t getSize() override;
  bool isClosed() override;
  void close() override;
  P<IURI> getURI() override;

  // IInStream: the look-ahead buffer first, then the inner stream for the rest.
  void readFully(void* data, int length) override;
  int read(void* data, int length) override;
  int readSome(void* data, int length) override;
  void skipFully(int count) override;
  int skip(int count) override;
  int skipSome(int count) override;
  bool isEOF() override;

 private:
  // Makes the buffer (initial capacity bytes) if needed and starts a pending rewind.
  void prepareLookAhead(int capacity);
  // Takes up to length bytes from the buffer; releases it once reads have drained it.
  int readFromBuffer(void* data, int length);
  int skipInBuffer(int count);

  P<IInStream> m_inner;
  P<CMemoryIOStream> m_peekBuffer;
  P<IMemoryManager> m_blockManager;
  int64_t m_pendingRewind;
};

}  // namespace vemo
