#include "vemo/CCachedMemoryBlock.h"

#include <cstring>

#include "vemo/CMemoryManager.h"
#include "vemo/Cast.h"

namespace vemo {

CCachedMemoryBlock::CCachedMemoryBlock(CMemoryManager* manager, int size, int sizeClass)
    : m_sizeClass(sizeClass), m_manager(manager), m_next(nullptr) {
  m_capacity = capacityOfClass(sizeClass);
  m_data = new uint8_t[m_capacity];
  m_size = size;
}

CCachedMemoryBlock::~CCachedMemoryBlock() {
  delete[] m_data;
  m_manager = nullptr;
}

void CCachedMemoryBlock::release() const {
  if (decrementRefCount()) return;
  if (m_manager) {
    // Back to the cache, not destroyed: the count stays at 0 while it lies there.
    m_manager->returnBlock(const_cast<CCachedMemoryBlock*>(this));
    return;
  }
  markDead();
  deleteThis();
}

void CCachedMemoryBlock::setBuffer(uint8_t* data, int capacity, int sizeClass) {
  m_data = data;
  m_capacity = capacity;
  m_sizeClass = sizeClass;
}

void CCachedMemoryBlock::setManager(CMemoryManager* manager) { m_manager = manager; }

void CCachedMemoryBlock::setCapacity(int capacity) {
  if (capacity > m_capacity) {
    // Swap buffers with a block of the larger class; the old buffer goes back to the
    // cache with that block.
    P<IMemoryBlock> grown = m_manager->allocate(capacity);
    CCachedMemoryBlock* other = castOrThrow<CCachedMemoryBlock>(grown);
    uint8_t* newData = other->getData();
    int newCapacity = other->getCapacity();
    int newClass = other->getSizeClass();
    other->setBuffer(m_data, m_capacity, m_sizeClass);
    other->setSize(m_size);
    if (m_size > 0) std::memcpy(newData, m_data, m_size);
    setBuffer(newData, newCapacity, newClass);
  }
  if (capacity < m_size) m_size = capacity;
}

void CCachedMemoryBlock::assign(const void* bytes, int count) {
  reserve(count);
  if (count > 0) std::memcpy(m_data, bytes, count);
  m_size = count;
}

}  // namespace vemo
