/*
 * Allocates and frees the buffer for the plain block. Growth in the base class ends in
 * setCapacity, which swaps the buffer.
 */
#include "vemo/CMemoryBlock.h"

#include <cstring>

namespace vemo {

CMemoryBlock::CMemoryBlock(int size, const void* bytes) : m_ownsData(true) {
  if (size == 0) return;
  setSize(size);
  if (bytes) std::memcpy(m_data, bytes, size);
}

CMemoryBlock::~CMemoryBlock() {
  if (m_ownsData) delete[] m_data;
  m_keepAlive = nullptr;
}

// Makes a new buffer even when the capacity is unchanged, which ensureOwnData relies on to copy
// borrowed bytes. A capacity below the size cuts the contents.
void CMemoryBlock::setCapacity(int capacity) {
  // Allocate first: a failed allocation leaves the block unchanged.
  uint8_t* buffer = capacity > 0 ? new uint8_t[capacity] : nullptr;
  if (capacity < m_size) m_size = capacity;
  if (m_size > 0) std::memcpy(buffer, m_data, m_size);
  if (m_ownsData) delete[] m_data;
  m_data = buffer;
  m_capacity = capacity;
  m_ownsData = true;
  m_keepAlive = nullptr;
}

void CMemoryBlock::assign(const void* bytes, int count) {
  setSize(count);
  if (count > 0) std::memcpy(m_data, bytes, count);
}

void CMemoryBlock::ensureOwnData() {
  if (!m_ownsData) setCapacity(m_capacity);
}

}  // namespace vemo
