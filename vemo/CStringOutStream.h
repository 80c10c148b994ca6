#pragma once
#include <cstdint>

#include "vemo/CMemoryIOStream.h"
#include "vemo/CObject.h"
#include "vemo/IOutStream.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// An output stream that collects the bytes written to it and hands them back as a
// code-page String. Closing only sets the flag; later writes are still collected.
class CStringOutStream : public CObject, public IOutStream {
 public:
  // The buffer's initial size when the constructor is given 0.
  static constexpr int kDefaultCapacity = 0xffff;

  // A negative capacity raises CInvalidArgError.
  explicit CStringOutStream(int capacity = 0);
  ~CStringOutStream() override;
  CStringOutStream(const CStringOutStream&) = delete;
  CStringOutStream& operator=(const CStringOutStream&) = delete;

  // Every byte written so far, zero bytes included, as a code-page String.
  virtual String getString();

  // IStreamBase; the size is the number of bytes written, and there is no URI.
  int64_t getPosition() override;
  int64_t getSize() override;
  bool isClosed() override;
  void close() override;
  P<IURI> getURI() override;

  // IOutStream
  void write(const void* data, int length) override;
  int writeSome(const void* data, int length) override;
  void flush() override;

 private:
  P<CMemoryIOStream> m_buffer;
  bool m_closed;
  int32_t m_written;
};

}  // namespace vemo
