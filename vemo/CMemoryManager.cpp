/*
 * Recycles memory blocks through one free list per size class. allocate takes a block from the
 * list of its class or makes a new one; when its last reference goes, returnBlock puts it back
 * with a count of 0. Blocks in use refer to the manager and listed ones do not, so the lists
 * cannot keep the manager alive. m_cachedTotal is shared by the classes and therefore changed
 * atomically, outside the protection of any single class mutex.
 */
#include "vemo/CMemoryManager.h"

#include "vemo/Atomic.h"
#include "vemo/CCachedMemoryBlock.h"
#include "vemo/CGlobalObjFactory.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/IMutexFactory.h"
#include "vemo/Mutex.h"

namespace vemo {

namespace {
// The cached total is counted in these halves: a class 3 block has a 16-byte buffer but adds 8.
int32_t halfCapacityOfClass(int sizeClass) { return int32_t(1) << sizeClass; }
}  // namespace

CMemoryManager::CMemoryManager(int classCount)
    : m_cacheLimit(0xFFFFFFFFu),
      m_cachedTotal(0),
      m_classes(new SizeClass[classCount]),
      m_classCount(classCount) {
  for (int k = 0; k < classCount; ++k) createMutex(m_classes[k].mutex);
}

CMemoryManager::~CMemoryManager() { purge(); }

int CMemoryManager::sizeClassOf(int size) {
  // Handled apart because __builtin_clz is undefined for 0.
  if (size <= 1) return 0;
  // For size 5 there are 29 leading zeros, so the class is 2 and the buffer 8 bytes.
  return 31 - __builtin_clz(static_cast<unsigned>(size));
}

CCachedMemoryBlock* CMemoryManager::takeCached(int sizeClass, int size) {
  SizeClass& entry = m_classes[sizeClass];
  MutexLock lock(entry.mutex);
  CCachedMemoryBlock* block = entry.head;
  if (!block) return nullptr;
  // Raises the count from 0 to 1. allocate adopts this reference instead of adding another.
  block->addRef();
  entry.head = block->getNext();
  block->setNext(nullptr);
  block->setSize(size);
  block->setManager(this);
  atomicSubtract(&m_cachedTotal, halfCapacityOfClass(sizeClass));
  return block;
}

P<IMemoryBlock> CMemoryManager::allocate(int size) {
  // A negative size would land in the smallest class and read back as given.
  if (size < 0) throw CInvalidArgError("size", "CMemoryManager::allocate", this);
  int sizeClass = sizeClassOf(size);
  // With 30 classes this takes sizes from 2^30 up.
  if (sizeClass >= m_classCount) return make<CMemoryBlock>(size);
  if (CCachedMemoryBlock* cached = takeCached(sizeClass, size)) {
    return P<IMemoryBlock>(cached, AdoptTag());
  }
  // A new buffer is made outside the class lock.
  return make<CCachedMemoryBlock>(this, size, sizeClass);
}

void CMemoryManager::returnBlock(CCachedMemoryBlock* block) {
  // Dropping the block's reference to this manager may be the last one: keep the
  // manager, and with it the held mutex, alive until the end.
  P<CMemoryManager> self(this);
  int sizeClass = block->getSizeClass();
  {
    SizeClass& entry = m_classes[sizeClass];
    MutexLock lock(entry.mutex);
    block->setNext(entry.head);
    entry.head = block;
    block->setManager(nullptr);
  }
  int32_t before = atomicExchangeAdd(&m_cachedTotal, halfCapacityOfClass(sizeClass));
  // The exchange returned the old total, so the share is added again, unsigned so that a large sum
  // does not turn negative.
  uint32_t total =
      static_cast<uint32_t>(before) + static_cast<uint32_t>(halfCapacityOfClass(sizeClass));
  // Runs after the class lock is released, since purge locks the classes one by one.
  if (total > m_cacheLimit) purge();
}

void CMemoryManager::purge() {
  for (int k = 0; k < m_classCount; ++k) {
    SizeClass& entry = m_classes[k];
    MutexLock lock(entry.mutex);
    while (CCachedMemoryBlock* block = entry.head) {
      // The head moves on first, as the next pointer is gone once the block is deleted.
      entry.head = block->getNext();
      // Its count is already 0: deleted directly.
      delete block;
      atomicSubtract(&m_cachedTotal, halfCapacityOfClass(k));
    }
  }
}

uint32_t CMemoryManager::getCachedSize() const { return static_cast<uint32_t>(m_cachedTotal); }

P<CMemoryManager>* createMemoryManager(P<CMemoryManager>* out) {
  *out = make<CMemoryManager>();
  return out;
}

P<CMemoryManager>& getMemoryManager() {
  static std::atomic<P<CMemoryManager>*> cache{nullptr};
  return cachedRegistryEntry<CMemoryManager>(cache, &createMemoryManager);
}

}  // namespace vemo
