#pragma once
#include <cstdint>
#include <memory>

#include "vemo/CObject.h"
#include "vemo/IMemoryManager.h"
#include "vemo/IMutex.h"
#include "vemo/P.h"

namespace vemo {

class CCachedMemoryBlock;

// A memory manager with power-of-two size classes: a size s > 0 falls into class
// floor(log2(s)) (0 and 1 into class 0) and gets a buffer of 2 << class bytes. Sizes of
// a class at or above the class count get plain, uncached blocks. Each class has its
// own mutex and a last-in-first-out free list.
class CMemoryManager : public IMemoryManager, public CObject {
 public:
  static constexpr int kDefaultClassCount = 30;

  explicit CMemoryManager(int classCount = kDefaultClassCount);
  ~CMemoryManager() override;
  CMemoryManager(const CMemoryManager&) = delete;
  CMemoryManager& operator=(const CMemoryManager&) = delete;

  P<IMemoryBlock> allocate(int size) override;
  void purge() override;
  uint32_t getCachedSize() const override;

  // Takes back a block whose count has reached 0; called by the block's release.
  void returnBlock(CCachedMemoryBlock* block);

  static int sizeClassOf(int size);
  int getClassCount() const { return m_classCount; }

 private:
  struct SizeClass {
    P<IMutex> mutex;
    CCachedMemoryBlock* head = nullptr;
  };

  CCachedMemoryBlock* takeCached(int sizeClass, int size);

  // Never changed after construction; 0xFFFFFFFF means no limit.
  uint32_t m_cacheLimit;
  volatile int32_t m_cachedTotal;
  std::unique_ptr<SizeClass[]> m_classes;
  int32_t m_classCount;
};

// The process-wide memory manager (30 size classes), made on first use.
P<CMemoryManager>& getMemoryManager();
P<CMemoryManager>* createMemoryManager(P<CMemoryManager>* out);

}  // namespace vemo
