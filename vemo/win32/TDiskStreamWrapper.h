#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/ISeekableStream.h"
#include "vemo/IURI.h"
#include "vemo/win32/CDiskIOStream.h"

namespace vemo {
namespace win32 {

// What the read-only and the write-only disk streams share: a CDiskIOStream held by
// value, to which every operation of the stream, resettable and seekable interfaces
// is forwarded. Kind is the seekable interface of the wrapper's one direction.
template <class Kind>
class TDiskStreamWrapper : public CObject, public virtual Kind, public virtual ISeekableStream {
 public:
  TDiskStreamWrapper(const IURI* uri, int shareMode, int creationMode, int access,
                     bool deleteOnClose)
      : m_stream(uri, shareMode, creationMode, access, deleteOnClose) {}

  int64_t getPosition() override { return m_stream.getPosition(); }
  int64_t getSize() override { return m_stream.getSize(); }
  bool isClosed() override { return m_stream.isClosed(); }
  void close() override { m_stream.close(); }
  P<IURI> getURI() override { return m_stream.getURI(); }
  P<IStreamMarker> createMarker() override { return m_stream.createMarker(); }
  void reset(IStreamMarker* marker) override { m_stream.reset(marker); }
  void seek(int64_t position) override { m_stream.seek(position); }
  void seekFromEnd(int64_t offset) override { m_stream.seekFromEnd(offset); }
  void seekRelative(int64_t offset) override { m_stream.seekRelative(offset); }

 protected:
  CDiskIOStream m_stream;
};

}  // namespace win32
}  // namespace vemo
