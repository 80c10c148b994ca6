#include "vemo/SmallBlocks.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace vemo {

namespace {

// A block of the headed form starts with a header that holds its class and keeps the
// caller's bytes aligned for any 8-byte unit; the sized form has none. The lists hold
// whole blocks by their size, in steps of 8 bytes, so both forms share them.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kGranule = 8;
constexpr std::size_t kLargestKept = 256 + kHeader;
// Class 0 marks a block larger than any kept one.
constexpr std::size_t kClasses = kLargestKept / kGranule + 1;
constexpr std::size_t kKeptBytesPerClass = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  FreeBlock* kept = nullptr;
  // Written under the lock; read without it only as a hint whether the lock is worth
  // taking: an empty list serves no request, a full one keeps no block.
  std::atomic<std::size_t> keptCount{0};
};

// Plain static data, valid before any constructor and after every destructor: objects
// come and go during the module's start and teardown too.
SizeClass g_classes[kClasses];
std::atomic<bool> g_closed{false};

// How often a list's lock is asked for before the caller does without the list. A holder
// keeps it for a few instructions only; one still taken after that many yields belongs
// to a thread that was stopped holding it (the process's end stops every other thread
// before a module's static objects are destroyed), and waiting for it would never end.
const int kLockTries = 1000;

// A list's lock, when it could be had: a caller that did not get it (held() false) takes
// its block from the heap or gives it back there instead.
class ClassLock {
 public:
  explicit ClassLock(SizeClass& sizeClass) : m_class(sizeClass), m_held(take(sizeClass)) {}
  ~ClassLock() {
    if (m_held) m_class.busy.clear(std::memory_order_release);
  }
  ClassLock(const ClassLock&) = delete;
  ClassLock& operator=(const ClassLock&) = delete;

  bool held() const { return m_held; }

 private:
  static bool take(SizeClass& sizeClass) {
    for (int tries = 1; sizeClass.busy.test_and_set(std::memory_order_acquire); ++tries) {
      if (tries == kLockTries) return false;
      SwitchToThread();
    }
    return true;
  }

  SizeClass& m_class;
  const bool m_held;
};

// The class of a whole block of the size: its size in steps of 8 bytes, or 0 for a size
// larger than any kept block.
std::size_t classOf(std::size_t blockBytes) {
  if (blockBytes > kLargestKept) return 0;
  const std::size_t index = (blockBytes + kGranule - 1) / kGranule;
  return index ? index : 1;
}

std::size_t blockBytesOf(std::size_t index) { return index * kGranule; }

std::size_t mostKept(std::size_t index) { return kKeptBytesPerClass / blockBytesOf(index); }

FreeBlock* takeKept(SizeClass& sizeClass) {
  if (sizeClass.keptCount.load(std::memory_order_relaxed) == 0) return nullptr;
  ClassLock lock(sizeClass);
  if (!lock.held()) return nullptr;
  FreeBlock* block = sizeClass.kept;
  if (block) {
    sizeClass.kept = block->next;
    sizeClass.keptCount.store(sizeClass.keptCount.load(std::memory_order_relaxed) - 1,
                              std::memory_order_relaxed);
  }
  return block;
}

// False when the list is full or closed: the block then goes back to the heap. Closed is
// asked again under the lock: a free that began before the lists were given back and
// takes the lock after them must not keep its block in a list no one gives back again.
bool keep(SizeClass& sizeClass, std::size_t index, FreeBlock* block) {
  if (g_closed.load(std::memory_order_relaxed)) return false;
  if (sizeClass.keptCount.load(std::memory_order_relaxed) >= mostKept(index)) return false;
  ClassLock lock(sizeClass);
  if (!lock.held() || g_closed.load(std::memory_order_relaxed)) return false;
  if (sizeClass.keptCount.load(std::memory_order_relaxed) >= mostKept(index)) return false;
  block->next = sizeClass.kept;
  sizeClass.kept = block;
  sizeClass.keptCount.store(sizeClass.keptCount.load(std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
  return true;
}

// Gives the kept blocks back to the heap when the module goes; blocks freed later go
// straight back too. A list whose lock stays taken keeps its blocks (see kLockTries).
struct KeptBlocksReleaser {
  ~KeptBlocksReleaser() {
    g_closed.store(true);
    for (SizeClass& sizeClass : g_classes) {
      ClassLock lock(sizeClass);
      if (!lock.held()) continue;
      while (FreeBlock* block = sizeClass.kept) {
        sizeClass.kept = block->next;
        ::operator delete(block);
      }
      sizeClass.keptCount.store(0, std::memory_order_relaxed);
    }
  }
} g_releaser;

// A block of bytes bytes: of its class from the list when there is one, or from the heap.
void* takeBlock(std::size_t index, std::size_t bytes) {
  // Given back, the lists stay empty: their locks are not asked for again.
  const bool listed = index && !g_closed.load(std::memory_order_relaxed);
  void* block = listed ? takeKept(g_classes[index]) : nullptr;
  return block ? block : ::operator new(index ? blockBytesOf(index) : bytes);
}

// The block into its class's list, or back to the heap.
void giveBlock(std::size_t index, void* block) {
  if (!index || !keep(g_classes[index], index, static_cast<FreeBlock*>(block))) {
    ::operator delete(block);
  }
}

}  // namespace

void* allocateSmallBlock(std::size_t size) {
  // A size the header would carry past the largest one has no block, as on the heap.
  if (size > SIZE_MAX - kHeader) throw std::bad_alloc();
  const std::size_t index = classOf(kHeader + size);
  void* block = takeBlock(index, kHeader + size);
  *static_cast<std::uint32_t*>(block) = static_cast<std::uint32_t>(index);
  return static_cast<char*>(block) + kHeader;
}

void freeSmallBlock(void* pointer) noexcept {
  if (!pointer) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  giveBlock(*static_cast<std::uint32_t*>(block), block);
}

void* allocateSizedBlock(std::size_t size) { return takeBlock(classOf(size), size); }

void freeSizedBlock(void* block, std::size_t size) noexcept {
  if (block) giveBlock(classOf(size), block);
}

std::size_t keptSmallBlocks(std::size_t size) {
  const std::size_t index = size > kLargestKept ? 0 : classOf(kHeader + size);
  if (!index) return 0;
  // The count is read whole with or without the lock.
  ClassLock lock(g_classes[index]);
  return g_classes[index].keptCount.load();
}

}  // namespace vemo
