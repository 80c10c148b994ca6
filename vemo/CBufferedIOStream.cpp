/*
 * Holds bytes as a queue of memory blocks, where writing adds at the back and reading takes from
 * the front. m_available is the number of counted bytes not yet taken, and m_frontOffset says how
 * far reading has come in the first block. Reads and skips share consume, which drops a block once
 * it is used up; a skip is a read with a null target. Nothing waits for data: read on an empty
 * queue returns 0 at once.
 */
#include "vemo/CBufferedIOStream.h"

#include <algorithm>
#include <cstring>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CMemoryBlock.h"

namespace vemo {

CBufferedIOStream::CBufferedIOStream(IMemoryManager* memoryManager)
    : m_isOpen(true), m_available(0), m_frontOffset(0), m_memoryManager(memoryManager) {}

CBufferedIOStream::~CBufferedIOStream() {}

void CBufferedIOStream::appendBlock(IMemoryBlock* block) {
  if (!block || block->getSize() == 0) return;
  const int32_t size = block->getSize();
  m_blocks.push_back({block, size});
  m_available += size;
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
  consumeFully(static_cast<uint8_t*>(data), length);
}

int CBufferedIOStream::read(void* data, int length) {
  return consume(static_cast<uint8_t*>(data), queuedAtMost(length));
}

int CBufferedIOStream::readSome(void* data, int length) { return read(data, length); }

void CBufferedIOStream::skipFully(int count) { consumeFully(nullptr, count); }

int CBufferedIOStream::skip(int count) { return consume(nullptr, queuedAtMost(count)); }

int CBufferedIOStream::skipSome(int count) { return skip(count); }

bool CBufferedIOStream::isEOF() { return isClosed(); }

void CBufferedIOStream::write(const void* data, int length) {
  if (length <= 0) return;
  // The block is made and filled before anything is counted, so a failed allocation
  // leaves the queue as it was.
  P<IMemoryBlock> block = m_memoryManager ? m_memoryManager->allocate(length)
                                          : P<IMemoryBlock>(make<CMemoryBlock>(length));
  std::memcpy(block->getData(), data, length);
  m_blocks.push_back({block, length});
  m_available += length;
}

int CBufferedIOStream::writeSome(const void* data, int length) {
  write(data, length);
  return length;
}

void CBufferedIOStream::flush() {}

// With blocks of 4 and 6 bytes queued, a request for 7 takes 4, drops the first block, takes 3
// from the second and leaves both m_frontOffset and m_available at 3.
int CBufferedIOStream::consume(uint8_t* data, int length) {
  int taken = 0;
  while (length > 0 && !m_blocks.empty()) {
    const QueuedBlock front = m_blocks.front();
    // An appended block may have been cut by its owner since it was counted.
    const int32_t present = std::min(front.size, front.block->getSize());
    const int count = std::min(length, present - m_frontOffset);
    if (count > 0) {
      if (data) {
        std::memcpy(data, front.block->getData() + m_frontOffset, count);
        data += count;
      }
      m_frontOffset += count;
      m_available -= count;
      length -= count;
      taken += count;
    }
    // Tested even when nothing was taken, because a block cut to m_frontOffset or below would
    // otherwise stay in front and the loop would never end. A block counted as 10 bytes, read up
    // to 4 and then cut to 6 gives 2 more bytes, and its missing 4 leave m_available here.
    if (m_frontOffset >= present) {
      // Whatever of the block was counted and is no longer there goes with it.
      m_available -= front.size - m_frontOffset;
      m_blocks.pop_front();
      m_frontOffset = 0;
    }
  }
  return taken;
}

void CBufferedIOStream::consumeFully(uint8_t* data, int length) {
  if (length > m_available) throw CEndOfStreamError();
  // The count may include bytes since cut from an appended block, so the amount really taken is
  // checked too.
  if (consume(data, length) < length) throw CEndOfStreamError();
}

int CBufferedIOStream::queuedAtMost(int length) const {
  if (length <= 0) return 0;
  return length < m_available ? length : m_available;
}

}  // namespace vemo
