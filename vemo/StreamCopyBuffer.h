#pragma once
#include <cstdlib>

#include "vemo/COutOfmemoryException.h"

namespace vemo {

// The working buffer of the stream copies: the caller's buffer, or one of bufferSize
// bytes from the C runtime heap that is freed again on every way out of the copy. A heap
// buffer that cannot be had raises COutOfmemoryException rather than letting the copy
// read into nothing.
class StreamCopyBuffer {
 public:
  StreamCopyBuffer(void* buffer, int bufferSize)
      : m_owned(buffer ? nullptr : std::malloc(bufferSize > 0 ? bufferSize : 1)),
        m_data(buffer ? buffer : m_owned) {
    if (!m_data) throw COutOfmemoryException(String(null), bufferSize);
  }
  ~StreamCopyBuffer() { std::free(m_owned); }
  StreamCopyBuffer(const StreamCopyBuffer&) = delete;
  StreamCopyBuffer& operator=(const StreamCopyBuffer&) = delete;
  void* get() const { return m_data; }

 private:
  void* m_owned;
  void* m_data;
};

}  // namespace vemo
