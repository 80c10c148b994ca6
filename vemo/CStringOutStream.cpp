#include "vemo/CStringOutStream.h"

#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"

namespace vemo {

namespace {

// The block starts with its whole capacity as size; writes overwrite it from the start.
P<CMemoryIOStream> makeBuffer(int capacity) {
  if (capacity < 0) throw CInvalidArgError("capacity", "CStringOutStream::CStringOutStream");
  P<CMemoryBlock> block =
      make<CMemoryBlock>(capacity == 0 ? CStringOutStream::kDefaultCapacity : capacity);
  return make<CMemoryIOStream>(block.get());
}

}  // namespace

CStringOutStream::CStringOutStream(int capacity)
    : m_buffer(makeBuffer(capacity)), m_closed(false), m_written(0) {}

CStringOutStream::~CStringOutStream() {}

String CStringOutStream::getString() {
  P<IMemoryBlock> block = m_buffer->getBlock();
  return String::fromCodePage(reinterpret_cast<const char*>(block->getData()), m_written);
}

int64_t CStringOutStream::getPosition() { return m_buffer->getPosition(); }

int64_t CStringOutStream::getSize() { return m_written; }

bool CStringOutStream::isClosed() { return m_closed; }

void CStringOutStream::close() { m_closed = true; }

P<IURI> CStringOutStream::getURI() { return nullptr; }

// Counted once the bytes are in, so that a failed write is not counted.
void CStringOutStream::write(const void* data, int length) {
  m_buffer->write(data, length);
  m_written += length;
}

int CStringOutStream::writeSome(const void* data, int length) {
  const int count = m_buffer->writeSome(data, length);
  m_written += length;
  return count;
}

void CStringOutStream::flush() { m_buffer->flush(); }

}  // namespace vemo
