#pragma once
#include "vemo/ISeekableOutStream.h"
#include "vemo/IURI.h"
#include "vemo/win32/TDiskStreamWrapper.h"

namespace vemo {
namespace win32 {

// A disk stream opened for writing; it offers no input.
class CDiskOutStream : public TDiskStreamWrapper<ISeekableOutStream> {
 public:
  CDiskOutStream(const IURI* uri, int shareMode, int creationMode, bool deleteOnClose);

  void write(const void* data, int length) override { m_stream.write(data, length); }
  int writeSome(const void* data, int length) override { return m_stream.writeSome(data, length); }
  void flush() override { m_stream.flush(); }
};

}  // namespace win32
}  // namespace vemo
