#pragma once
#include <cstdint>

#include "vemo/CMemoryIOStream.h"
#include "vemo/CObject.h"
#include "vemo/IMemoryManager.h"
#include "vemo/IOutStream.h"
#include "vemo/P.h"

namespace vemo {

// Collects the bytes written to it and, when flushed, writes their standard Base64 text
// to the target: padded with "=" to whole groups of four characters, with nothing after
// it. The status operations are the target's; closing closes only the target and
// writes nothing, so flush (or destroy) the stream while the target is open.
class CBase64OutStream : public CObject, public IOutStream {
 public:
  // The size the collection buffer starts with.
  static constexpr int kInitialCapacity = 1048576;

  // Without a manager the stream makes one of its own.
  explicit CBase64OutStream(IOutStream* target, IMemoryManager* manager = nullptr);
  // Flushes; an error of the target ends that flush and is not passed on.
  ~CBase64OutStream() override;
  CBase64OutStream(const CBase64OutStream&) = delete;
  CBase64OutStream& operator=(const CBase64OutStream&) = delete;

  // IStreamBase, forwarded to the target.
  int64_t getPosition() override;
  int64_t getSize() override;
  bool isClosed() override;
  void close() override;
  P<IURI> getURI() override;

  // IOutStream
  void write(const void* data, int length) override;
  int writeSome(const void* data, int length) override;
  // Writes the text of the bytes collected since the last flush and flushes the target.
  // A flush with nothing new writes no text, so a text is never written twice.
  void flush() override;

 private:
  // The padded text of the bytes, in one write to the target.
  void writeText(const uint8_t* bytes, int count);

  P<IOutStream> m_target;
  P<IMemoryManager> m_blockManager;
  P<CMemoryIOStream> m_collected;
  // How many collected bytes have been written as text.
  int32_t m_encodedCount;
};

}  // namespace vemo
