#pragma once
#include "vemo/ISeekableInStream.h"
#include "vemo/IURI.h"
#include "vemo/win32/TDiskStreamWrapper.h"

namespace vemo {
namespace win32 {

// A disk stream opened for reading an existing file; it offers no output.
class CDiskInStream : public TDiskStreamWrapper<ISeekableInStream> {
 public:
  CDiskInStream(const IURI* uri, int shareMode);

  void readFully(void* data, int length) override { m_stream.readFully(data, length); }
  int read(void* data, int length) override { return m_stream.read(data, length); }
  int readSome(void* data, int length) override { return m_stream.readSome(data, length); }
  void skipFully(int count) override { m_stream.skipFully(count); }
  int skip(int count) override { return m_stream.skip(count); }
  int skipSome(int count) override { return m_stream.skipSome(count); }
  bool isEOF() override { return m_stream.isEOF(); }
};

}  // namespace win32
}  // namespace vemo
