#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/ISeekableIOStream.h"
#include "vemo/ISeekableInStream.h"
#include "vemo/ISeekableOutStream.h"
#include "vemo/ISeekableStream.h"
#include "vemo/IStreamMarker.h"
#include "vemo/IURI.h"
#include "vemo/Mutex.h"
#include "vemo/P.h"

namespace vemo {

// A read-write, resettable and seekable stream over a memory block, usable through
// every interface of the stream family. It works on the block itself: a caller's block
// is shared, writes land in it and grow it. Each operation is locked on its own.
class CMemoryIOStream : public CObject,
                        public virtual ISeekableIOStream,
                        public virtual ISeekableInStream,
                        public virtual ISeekableOutStream,
                        public virtual ISeekableStream {
 public:
  // The markers this stream class accepts.
  class IMarker : public virtual IStreamMarker {
   public:
    virtual int64_t getPosition() = 0;
  };
  class CMarker : public CObject, public IMarker {
   public:
    explicit CMarker(int64_t position) : m_position(position) {}
    void reserved() override {}
    int64_t getPosition() override { return m_position; }

   private:
    int64_t m_position;
  };

  // Without a block the stream makes a new empty one; the URI is kept as a clone.
  explicit CMemoryIOStream(IMemoryBlock* block = nullptr, const IURI* uri = nullptr);
  ~CMemoryIOStream() override;
  CMemoryIOStream(const CMemoryIOStream&) = delete;
  CMemoryIOStream& operator=(const CMemoryIOStream&) = delete;

  // Empties the block and moves to 0; works on a closed stream too.
  void clear();
  // The stream's block (no lock, no closed test).
  P<IMemoryBlock> getBlock();

  // IStreamBase
  int64_t getPosition() override;
  int64_t getSize() override;
  bool isClosed() override;
  void close() override;
  P<IURI> getURI() override;
  // IInStream
  void readFully(void* data, int length) override;
  int read(void* data, int length) override;
  int readSome(void* data, int length) override;
  void skipFully(int count) override;
  int skip(int count) override;
  int skipSome(int count) override;
  bool isEOF() override;
  // IOutStream and IIOStream
  void write(const void* data, int length) override;
  int writeSome(const void* data, int length) override;
  void flush() override;
  // The resettable and seekable interfaces
  P<IStreamMarker> createMarker() override;
  void reset(IStreamMarker* marker) override;
  // A position outside 0..size raises CInvalidArgError and keeps the position.
  void seek(int64_t position) override;
  void seekFromEnd(int64_t offset) override;
  void seekRelative(int64_t offset) override;

 private:
  void throwIfClosed() const;
  // The number of bytes from the position, at most count, up to the end of the data.
  int available(int count) const;

  Mutex m_mutex;
  P<IMemoryBlock> m_block;
  P<IURI> m_uri;
  int64_t m_position;
  bool m_closed;
};

}  // namespace vemo
