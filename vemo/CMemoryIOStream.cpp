/*
 * Reads and writes a memory block through one shared position, which both directions advance. The
 * transfer, skip and seek methods reject a closed stream, while queries such as getPosition and
 * isEOF still answer. The Fully variants call the plain ones and throw when these fall short. Some
 * methods call others while holding m_mutex, so the lock must stay re-entrant.
 */
#include "vemo/CMemoryIOStream.h"

#include <cstring>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CStreamClosedError.h"
#include "vemo/Cast.h"

namespace vemo {

CMemoryIOStream::CMemoryIOStream(IMemoryBlock* block, const IURI* uri)
    : m_block(block ? P<IMemoryBlock>(block) : P<IMemoryBlock>(make<CMemoryBlock>())),
      m_uri(uri ? uri->clone() : nullptr),
      m_position(0),
      m_closed(false) {}

CMemoryIOStream::~CMemoryIOStream() {
  m_uri.reset();
  m_block.reset();
}

void CMemoryIOStream::throwIfClosed() const {
  if (m_closed) throw CStreamClosedError();
}

int CMemoryIOStream::available(int count) const {
  int64_t size = m_block->getSize();
  // The sum is made in 64 bits and cannot overflow. With size 10, position 8 and count 5 the
  // result is 2.
  if (m_position + count > size) return static_cast<int>(size - m_position);
  return count;
}

void CMemoryIOStream::clear() {
  MutexLock lock(m_mutex);
  m_block->setSize(0);
  m_position = 0;
}

P<IMemoryBlock> CMemoryIOStream::getBlock() { return m_block; }

int64_t CMemoryIOStream::getPosition() {
  MutexLock lock(m_mutex);
  return m_position;
}

int64_t CMemoryIOStream::getSize() {
  MutexLock lock(m_mutex);
  return m_block->getSize();
}

bool CMemoryIOStream::isClosed() {
  MutexLock lock(m_mutex);
  return m_closed;
}

void CMemoryIOStream::close() {
  MutexLock lock(m_mutex);
  // Only sets the flag; the block and its contents stay available through getBlock.
  m_closed = true;
}

P<IURI> CMemoryIOStream::getURI() {
  MutexLock lock(m_mutex);
  return m_uri;
}

void CMemoryIOStream::readFully(void* data, int length) {
  // A short read has already copied the remaining bytes and moved the position to the end when
  // this throws.
  if (read(data, length) != length) throw CEndOfStreamError();
}

int CMemoryIOStream::read(void* data, int length) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  int n = available(length);
  if (n > 0) std::memcpy(data, m_block->getData() + m_position, n);
  m_position += n;
  // At the end of the data this is 0, not an error.
  return n;
}

int CMemoryIOStream::readSome(void* data, int length) { return read(data, length); }

void CMemoryIOStream::skipFully(int count) {
  if (skip(count) != count) throw CEndOfStreamError();
}

int CMemoryIOStream::skip(int count) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  int n = available(count);
  m_position += n;
  return n;
}

int CMemoryIOStream::skipSome(int count) { return skip(count); }

bool CMemoryIOStream::isEOF() {
  MutexLock lock(m_mutex);
  return m_position == m_block->getSize();
}

void CMemoryIOStream::write(const void* data, int length) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  // Growing at least doubles the capacity, so a run of small writes stays cheap.
  if (m_position + length >= m_block->getCapacity()) m_block->reserve(2 * m_block->getSize());
  // Covers what doubling does not, such as the first write to an empty block, where twice the size
  // is 0. Room must exist before the copy: a reallocation carries over only the bytes within the
  // block's size, so bytes written past it would be lost.
  m_block->reserve(static_cast<int>(m_position + length));
  if (length > 0) std::memcpy(m_block->getData() + m_position, data, length);
  m_position += length;
  // Overwriting in the middle leaves the size alone.
  if (m_position > m_block->getSize()) m_block->setSize(static_cast<int>(m_position));
}

int CMemoryIOStream::writeSome(const void* data, int length) {
  write(data, length);
  return length;
}

// Writes go straight to the block, so nothing is left to flush.
void CMemoryIOStream::flush() { throwIfClosed(); }

P<IStreamMarker> CMemoryIOStream::createMarker() {
  MutexLock lock(m_mutex);
  throwIfClosed();
  return make<CMarker>(m_position);
}

void CMemoryIOStream::reset(IStreamMarker* marker) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  IMarker* own = castOrThrow<IMarker>(marker);
  // seek locks again and checks the range, so a marker beyond the end of a block emptied since
  // then is refused.
  seek(own->getPosition());
}

void CMemoryIOStream::seek(int64_t position) {
  MutexLock lock(m_mutex);
  throwIfClosed();
  // A position equal to the size is valid: it is the end, where writes append.
  if (position < 0 || position > m_block->getSize()) throw CInvalidArgError();
  m_position = position;
}

// The offset is added, so going back takes a negative one: -4 with size 10 gives 6.
void CMemoryIOStream::seekFromEnd(int64_t offset) { seek(getSize() + offset); }

void CMemoryIOStream::seekRelative(int64_t offset) { seek(getPosition() + offset); }

}  // namespace vemo
