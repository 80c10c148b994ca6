#pragma once
#include <cstdint>

#include "vemo/CMemoryIOStream.h"
#include "vemo/CObject.h"
#include "vemo/IInStream.h"
#include "vemo/P.h"

namespace vemo {

// An input stream over a copy of a zero-terminated text: its code units as they lie in
// memory (bytes for narrow text, little-endian pairs for UTF-16), without the
// terminator. Only IInStream is offered: no output, markers or seeking.
class CStringInStream : public virtual IInStream, public CObject {
 public:
  explicit CStringInStream(const char* text);
  explicit CStringInStream(const wchar_t* text);
  ~CStringInStream() override;
  CStringInStream(const CStringInStream&) = delete;
  CStringInStream& operator=(const CStringInStream&) = delete;

  // IStreamBase; there is never a URI.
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

 private:
  P<CMemoryIOStream> m_inner;
};

}  // namespace vemo
