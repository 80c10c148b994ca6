#pragma once
#include <cstdint>

#include "vemo/CMemoryBlockBase.h"
#include "vemo/P.h"

namespace vemo {

class CMemoryManager;

// A block of a memory manager: its buffer is always its own and 2 << sizeClass bytes.
// When its last reference goes it returns, buffer and all, to its manager's free list
// of its class instead of being destroyed.
class CCachedMemoryBlock : public CMemoryBlockBase {
 public:
  CCachedMemoryBlock(CMemoryManager* manager, int size, int sizeClass);
  ~CCachedMemoryBlock() override;
  CCachedMemoryBlock(const CCachedMemoryBlock&) = delete;
  CCachedMemoryBlock& operator=(const CCachedMemoryBlock&) = delete;

  void release() const override;
  // Replaces buffer, capacity and class; frees nothing.
  virtual void setBuffer(uint8_t* data, int capacity, int sizeClass);

  void setCapacity(int capacity) override;
  void assign(const void* bytes, int count) override;
  void ensureOwnData() override {}

  CCachedMemoryBlock* getNext() const { return m_next; }
  void setNext(CCachedMemoryBlock* next) { m_next = next; }
  int getSizeClass() const { return m_sizeClass; }
  void setManager(CMemoryManager* manager);

  static int capacityOfClass(int sizeClass) { return 2 << sizeClass; }

 private:
  int32_t m_sizeClass;
  // Set while the block is handed out; null while it lies in a free list, so the
  // cache holds no counted reference and forms no cycle.
  P<CMemoryManager> m_manager;
  CCachedMemoryBlock* m_next;
};

}  // namespace vemo
