#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IOutStream.h"
#include "vemo/IResetableOutStream.h"
#include "vemo/ISeekableDataOutStream.h"
#include "vemo/ISeekableOutStream.h"
#include "vemo/ISeekableStream.h"
#include "vemo/P.h"

namespace vemo {

// The typed data stream over any output stream: every byte goes to the target through
// this stream's own write. The resettable and seekable operations work only when the
// target has those forms; otherwise the stream also refuses to be cast to them.
// Destroying the stream neither flushes nor closes the target.
class CDataOutStream : public CObject,
                       public ISeekableDataOutStream,
                       public ISeekableOutStream,
                       public ISeekableStream {
 public:
  // The end marker written after every serialised object.
  static constexpr int32_t kObjectEndMarker = 123456;

  // A null target raises CInvalidArgError.
  explicit CDataOutStream(IOutStream* target);
  ~CDataOutStream() override;
  CDataOutStream(const CDataOutStream&) = delete;
  CDataOutStream& operator=(const CDataOutStream&) = delete;

  bool supportsInterface(const std::type_info& type, IBase** delegate,
                         CastCandidate** candidates) const override;

  // IStreamBase, forwarded to the target.
  int64_t getPosition() override;
  int64_t getSize() override;
  bool isClosed() override;
  void close() override;
  P<IURI> getURI() override;

  // IOutStream, forwarded to the target.
  void write(const void* data, int length) override;
  int writeSome(const void* data, int length) override;
  void flush() override;

  // The resettable and seekable forms; CMethodNotImplementedError without them.
  P<IStreamMarker> createMarker() override;
  void reset(IStreamMarker* marker) override;
  void seek(int64_t position) override;
  void seekFromEnd(int64_t offset) override;
  void seekRelative(int64_t offset) override;

  // IDataOutStream
  void writeInt8(int8_t value) override;
  void writeInt16(int16_t value) override;
  void writeInt32(int32_t value) override;
  void writeInt64(int64_t value) override;
  void writeUInt8(uint8_t value) override;
  void writeUInt16(uint16_t value) override;
  void writeUInt32(uint32_t value) override;
  void writeUInt64(uint64_t value) override;
  void writeLong(int32_t value) override;
  void writeULong(uint32_t value) override;
  void writeString(const String& text) override;
  void writeWString(const String& text) override;
  void writeFloat(float value) override;
  void writeDouble(double value) override;
  void writeBool(bool value) override;
  void writeObject(ISerializable* object) override;
  void writeURI(IURI* uri) override;

 private:
  // The low byteCount bytes of value, least significant first, in one write.
  void writeLittleEndian(uint64_t value, int byteCount);
  ISeekableOutStream* seekableTargetOrThrow() const;
  IResetableOutStream* resetableTargetOrThrow() const;

  P<IOutStream> m_target;
  P<ISeekableOutStream> m_seekableTarget;
  P<IResetableOutStream> m_resetableTarget;
};

}  // namespace vemo
