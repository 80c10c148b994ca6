#pragma once
#include <cstdint>

#include "vemo/CMemoryIOStream.h"
#include "vemo/CObject.h"
#include "vemo/IInStream.h"
#include "vemo/IMemoryManager.h"
#include "vemo/P.h"

namespace vemo {

// Reads Base64 text (up to a zero byte, or the whole source without one) and delivers
// the decoded bytes: the standard padded text that CBase64OutStream writes, joined texts
// of several flushes, and the unpadded text ended by a zero byte that it wrote before.
// The first read or skip drains and decodes the whole source; later ones are served from
// the decoded bytes. Every character outside the alphabet has the value 128. No
// shortfall is ever reported: readFully and skipFully are read and skip.
class CBase64InStream : public CObject, public IInStream {
 public:
  // The size the decoding buffers start with.
  static constexpr int kInitialCapacity = 1048576;
  // The piece size in which the source is copied.
  static constexpr int kCopyBufferSize = 1024;

  // Without a manager the stream makes one of its own.
  explicit CBase64InStream(IInStream* source, IMemoryManager* manager = nullptr);
  ~CBase64InStream() override;
  CBase64InStream(const CBase64InStream&) = delete;
  CBase64InStream& operator=(const CBase64InStream&) = delete;

  // IStreamBase: the position counts the bytes delivered; no size is known (-1).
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
  // The source is at its end and no decoded byte is left.
  bool isEOF() override;

 private:
  // Reads (data not null) or skips up to length decoded bytes.
  int take(uint8_t* data, int length);
  // Drains the source and decodes its text into m_decoded.
  void fill(int requested);

  P<IInStream> m_source;
  P<IMemoryManager> m_blockManager;
  P<CMemoryIOStream> m_decoded;
  int64_t m_delivered;
};

}  // namespace vemo
