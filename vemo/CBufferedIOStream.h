#pragma once
#include <cstdint>
#include <deque>

#include "vemo/CObject.h"
#include "vemo/IInStream.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/IMemoryManager.h"
#include "vemo/IOutStream.h"
#include "vemo/P.h"

namespace vemo {

// An in-memory first-in, first-out byte queue with a stream interface on both ends:
// what is written (or appended as a whole block) is read back in the same order, and
// what is read is gone. It has no position, no size limit and no URI, and takes no lock.
// Closing only changes what isClosed and isEOF report: queued bytes stay readable and
// writes are still queued.
class CBufferedIOStream : public CObject, public IInStream, public IOutStream {
 public:
  // The manager supplies the blocks of write; without one, write makes plain blocks.
  explicit CBufferedIOStream(IMemoryManager* memoryManager);
  ~CBufferedIOStream() override;
  CBufferedIOStream(const CBufferedIOStream&) = delete;
  CBufferedIOStream& operator=(const CBufferedIOStream&) = delete;

  // Queues the block itself (shared, not copied); an empty block is ignored.
  virtual void appendBlock(IMemoryBlock* block);
  // Drops every queued byte.
  virtual void clear();

  // IStreamBase
  int64_t getPosition() override;
  int64_t getSize() override;
  bool isClosed() override;
  void close() override;
  P<IURI> getURI() override;

  // IInStream. The Fully forms throw CEndOfStreamError, consuming nothing, when asked
  // for more than is queued. An appended block that its owner cuts while it is queued
  // loses its cut bytes: they are dropped from the count when the reading reaches
  // them, read and skip return what they really took, and a Fully form that comes
  // short of them throws CEndOfStreamError after taking what was there.
  void readFully(void* data, int length) override;
  int read(void* data, int length) override;
  int readSome(void* data, int length) override;
  void skipFully(int count) override;
  int skip(int count) override;
  int skipSome(int count) override;
  // True once the stream has been closed, whatever is still queued.
  bool isEOF() override;

  // IOutStream
  void write(const void* data, int length) override;
  int writeSome(const void* data, int length) override;
  void flush() override;

 private:
  // A queued block with the size it was counted with.
  struct QueuedBlock {
    P<IMemoryBlock> block;
    int32_t size;
  };

  // Takes up to length bytes from the front, copying them to data unless it is null;
  // returns how many it took.
  int consume(uint8_t* data, int length);
  void consumeFully(uint8_t* data, int length);
  int queuedAtMost(int length) const;

  bool m_isOpen;
  int32_t m_available;
  int32_t m_frontOffset;
  std::deque<QueuedBlock> m_blocks;
  P<IMemoryManager> m_memoryManager;
};

}  // namespace vemo
