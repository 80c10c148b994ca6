#include "vemo/CBufferedIOStream.h"

#include <cstring>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CMemoryBlock.h"

namespace vemo {

CBufferedIOStream::CBufferedIOStream(IMemoryManager* memoryManager)
    : m_isOpen(true), m_available(0), m_frontOffset(0), m_memoryManager(memoryManager) {}

CBufferedIOStream::~CBufferedIOStream() {}

void CBufferedIOStream::appendBlock(IMemoryBlock* block) {
  if (!block || block->getSize() == 0) return;
  m_blocks.push_back(block);
  m_available += block->getSize();
}

void CBufferedIOStream::clear() {
  m_blocks.clear();
  m_available = 0;
  m_frontOffset = 0;
}

int64_t CBufferedIOStream::getPosition() { return 0; }

int64_t CBufferedIOStream::getSize() { return m_available; }

bool CBufferedIOStream::isClosed() { return !m_isOpen; }

void CBufferedIOStream::close() { m_isOpen = false; }

P<IURI> CBufferedIOStream::getURI() { return nullptr; }

void CBufferedIOStream::readFully(void* data, int length) {
  if (length > m_available) throw CEndOfStreamError();
  consume(static_cast<uint8_t*>(data), length);
}

int CBufferedIOStream::read(void* data, int length) {
  const int count = queuedAtMost(length);
  consume(static_cast<uint8_t*>(data), count);
  return count;
}

int CBufferedIOStream::readSome(void* data, int length) { return read(data, length); }

void CBufferedIOStream::skipFully(int count) {
  if (count > m_available) throw CEndOfStreamError();
  consume(nullptr, count);
}

int CBufferedIOStream::skip(int count) {
  const int skipped = queuedAtMost(count);
  consume(nullptr, skipped);
  return skipped;
}

int CBufferedIOStream::skipSome(int count) { return skip(count); }

bool CBufferedIOStream::isEOF() { return isClosed(); }

void CBufferedIOStream::write(const void* data, int length) {
  if (length <= 0) return;
  // The block is made and filled before anything is counted, so a failed allocation
  // leaves the queue as it was.
  P<IMemoryBlock> block = m_memoryManager ? m_memoryManager->allocate(length)
                                          : P<IMemoryBlock>(make<CMemoryBlock>(length));
  std::memcpy(block->getData(), data, length);
  m_blocks.push_back(block);
  m_available += length;
}

int CBufferedIOStream::writeSome(const void* data, int length) {
  write(data, length);
  return length;
}

void CBufferedIOStream::flush() {}

void CBufferedIOStream::consume(uint8_t* data, int length) {
  while (length > 0 && !m_blocks.empty()) {
    P<IMemoryBlock> front = m_blocks.front();
    const int blockSize = front->getSize();
    const int count = length < blockSize - m_frontOffset ? length : blockSize - m_frontOffset;
    if (count <= 0) {
      // An appended block that its owner has cut since: nothing of it is left to take.
      m_blocks.pop_front();
      m_frontOffset = 0;
      continue;
    }
    if (data) {
      std::memcpy(data, front->getData() + m_frontOffset, count);
      data += count;
    }
    m_frontOffset += count;
    if (m_frontOffset == blockSize) {
      m_blocks.pop_front();
      m_frontOffset = 0;
    }
    m_available -= count;
    length -= count;
  }
}

int CBufferedIOStream::queuedAtMost(int length) const {
  if (length <= 0) return 0;
  return length < m_available ? length : m_available;
}

}  // namespace vemo
