/*
 * Implements the block operations on top of a few virtual ones. Growth runs from setSize through
 * reserve to the derived setCapacity, which may replace m_data, so pointers taken earlier must be
 * fetched again.
 */
#include "vemo/CMemoryBlockBase.h"

#include <cstring>
#include <string>

#include "vemo/CError.h"
#include "vemo/IDataInStream.h"
#include "vemo/IDataOutStream.h"
#include "vemo/String.h"

namespace vemo {

void CMemoryBlockBase::reserve(int capacity) {
  if (m_capacity < capacity) setCapacity(capacity);
}

// Shrinking keeps the buffer, and growing does not clear the added bytes.
void CMemoryBlockBase::setSize(int size) {
  reserve(size);
  m_size = size;
}

void CMemoryBlockBase::fill(uint8_t value) {
  ensureOwnData();
  if (m_size > 0) std::memset(m_data, value, m_size);
}

int CMemoryBlockBase::compare(const IMemoryBlock* other) const {
  int otherSize = other->getSize();
  // Length decides before content, so this is not dictionary order: the single byte 9 sorts before
  // the two bytes 1, 1.
  if (m_size != otherSize) return m_size - otherSize;
  const uint8_t* otherData = other->getData();
  for (int i = 0; i < m_size; ++i) {
    if (m_data[i] != otherData[i]) return m_data[i] < otherData[i] ? -1 : 1;
  }
  return 0;
}

bool CMemoryBlockBase::startsWith(const IMemoryBlock* other) const {
  int otherSize = other->getSize();
  if (otherSize > m_size) return false;
  // An empty prefix matches without touching the data pointers, which may be null.
  return otherSize == 0 || std::memcmp(m_data, other->getData(), otherSize) == 0;
}

void CMemoryBlockBase::remove(int offset, int count) {
  ensureOwnData();
  int tail = m_size - offset - count;
  // The ranges can overlap, hence memmove. Removing 3 bytes at offset 2 from 10 moves the 5 bytes
  // at 5..9 down to 2..6.
  if (tail > 0) std::memmove(m_data + offset, m_data + offset + count, tail);
  setSize(m_size - count);
}

void CMemoryBlockBase::appendBlock(const IMemoryBlock* other) {
  append(other->getData(), other->getSize());
}

void CMemoryBlockBase::append(const void* bytes, int count) {
  int oldSize = m_size;
  setSize(oldSize + count);
  // After setSize: the buffer may have moved.
  if (count > 0) std::memcpy(m_data + oldSize, bytes, count);
}

void CMemoryBlockBase::serialize(IDataOutStream* out) {
  out->writeInt32(m_size);
  out->write(m_data, m_size);
}

bool CMemoryBlockBase::deserialize(IDataInStream* in) {
  int32_t size = in->readInt32();
  // Corrupt data must not reach setSize, which trusts its caller.
  if (size < 0) {
    throw CError(String("Invalid serialised memory block: negative size ") +
                 std::to_string(size).c_str() + ".");
  }
  // Makes room before the read, which writes straight into the buffer.
  setSize(size);
  in->readFully(m_data, size);
  return true;
}

}  // namespace vemo
