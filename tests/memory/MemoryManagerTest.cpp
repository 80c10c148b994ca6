/*
 * Checks the manager that hands out memory blocks by size class and keeps released ones for reuse.
 * A block goes back to the free list of its class when its last reference is dropped, so the tests
 * steer the cache by setting pointers to null and watch it through getCachedSize. That total
 * counts 2^class for a cached block, half of its capacity. A block in use keeps its manager alive,
 * and a block that outgrows its class swaps its buffer for one of a larger class.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "vemo/CCachedMemoryBlock.h"
#include "vemo/CCastError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMemoryManager.h"
#include "vemo/Cast.h"

using namespace vemo;

TEST(MemoryManager, SizeClassesAndCapacities) {
  struct Case {
    const char* what;
    int size;
    int sizeClass;
    int capacity;
  };
  // The class is the position of the highest set bit, with 0 and 1 both in class 0, and the
  // capacity is 2^(class + 1). For 11520, 8192 <= 11520 < 16384 gives class 13 and capacity 16384.
  // An exact power of two therefore gets twice its size.
  const Case cases[] = {
      {"zero", 0, 0, 2},
      {"one", 1, 0, 2},
      {"two, a power of two", 2, 1, 4},
      {"three, just below four", 3, 1, 4},
      {"511, just below 512", 511, 8, 512},
      {"512, at a power of two", 512, 9, 1024},
      {"513, just above", 513, 9, 1024},
      {"1000", 1000, 9, 1024},
      {"1023", 1023, 9, 1024},
      {"1024", 1024, 10, 2048},
      {"11520 (60 ms of mono PCM)", 11520, 13, 16384},
      {"192000", 192000, 17, 262144},
  };
  P<CMemoryManager> manager = make<CMemoryManager>();
  for (const Case& c : cases) {
    EXPECT_EQ(c.sizeClass, CMemoryManager::sizeClassOf(c.size)) << c.what;
    P<IMemoryBlock> block = manager->allocate(c.size);
    EXPECT_EQ(c.size, block->getSize()) << c.what;
    EXPECT_EQ(c.capacity, block->getCapacity()) << c.what;
  }
  // These two are only classified, not allocated, as the blocks would take a gigabyte or more.
  // 2^30 - 1 is the last size of class 29 and 2^30 the first of class 30.
  EXPECT_EQ(29, CMemoryManager::sizeClassOf(1073741823));
  EXPECT_EQ(30, CMemoryManager::sizeClassOf(1073741824));
}

TEST(MemoryManager, NegativeSizesAreRefused) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  // The last value is the smallest int. It is written as a difference because 2147483648 does not
  // fit an int, and the braced list needs one common type.
  for (int size : {-1, -5, -2147483647 - 1}) {
    // Caught by hand instead of with EXPECT_THROW, because the name of the refused argument is
    // checked too.
    try {
      manager->allocate(size);
      ADD_FAILURE() << "no error for " << size;
    } catch (const CInvalidArgError& error) {
      EXPECT_TRUE(error.getArgument().equals("size")) << size;
    }
  }
  EXPECT_EQ(0u, manager->getCachedSize());
  EXPECT_EQ(0, manager->allocate(0)->getSize()) << "zero stays a valid size";
}

TEST(MemoryManager, SizesBeyondTheLastClassGetPlainBlocks) {
  // A manager with 10 classes stands in for the 1 GiB limit of 30 classes.
  P<CMemoryManager> manager = make<CMemoryManager>(10);
  // Classes 0 to 9 end at size 1023, so 1024 is the first size without a class.
  P<IMemoryBlock> block = manager->allocate(1024);
  EXPECT_EQ(1024, block->getCapacity()) << "exactly the size";
  EXPECT_EQ(nullptr, cast<CCachedMemoryBlock>(block));
  // Releasing a plain block must leave the cache total at 0.
  block = nullptr;
  EXPECT_EQ(0u, manager->getCachedSize());
}

TEST(MemoryManager, ReleasedBlockIsCachedAndReusedWithItsBytes) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> block = manager->allocate(600);
  // The 7 bytes include the closing zero, which the string comparison below relies on.
  std::memcpy(block->getData(), "cached", 7);
  const IMemoryBlock* first = block.get();
  block = nullptr;
  EXPECT_EQ(512u, manager->getCachedSize());
  // 600 and 1000 are both in class 9, so the released block serves the new request with its size
  // set to 1000. Its old bytes are not cleared: callers must not expect zeroed memory.
  P<IMemoryBlock> again = manager->allocate(1000);
  EXPECT_EQ(first, again.get());
  EXPECT_EQ(1000, again->getSize());
  EXPECT_STREQ("cached", reinterpret_cast<const char*>(again->getData()));
  EXPECT_EQ(0u, manager->getCachedSize());
}

TEST(MemoryManager, FreeListsAreLastInFirstOut) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> a = manager->allocate(100);
  P<IMemoryBlock> b = manager->allocate(100);
  const IMemoryBlock* rawA = a.get();
  const IMemoryBlock* rawB = b.get();
  // The release order decides the reuse order: b goes in last and comes out first. Both are in
  // class 6, so the total is 2 * 64 = 128.
  a = nullptr;
  b = nullptr;
  EXPECT_EQ(128u, manager->getCachedSize());
  P<IMemoryBlock> first = manager->allocate(70);
  P<IMemoryBlock> second = manager->allocate(70);
  EXPECT_EQ(rawB, first.get());
  EXPECT_EQ(rawA, second.get());
}

TEST(MemoryManager, PurgeFreesTheCacheAndLeavesBlocksInUse) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> kept = manager->allocate(10);
  // The returned block is not kept, so it goes into the cache at the end of the statement: 64 for
  // class 6 here, 4096 for class 12 on the next line.
  manager->allocate(100);
  manager->allocate(5000);
  EXPECT_EQ(64u + 4096u, manager->getCachedSize());
  manager->purge();
  EXPECT_EQ(0u, manager->getCachedSize());
  kept->assign("still works", 12);
  EXPECT_STREQ("still works", reinterpret_cast<const char*>(kept->getData()));
  kept = nullptr;
  EXPECT_EQ(8u, manager->getCachedSize()) << "class 3 of size 10";
}

TEST(MemoryManager, GrowingABlockMovesItToTheLargerClass) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> block = manager->allocate(1000);
  for (int i = 0; i < 1000; ++i) block->getData()[i] = static_cast<uint8_t>(i);
  // 3000 is in class 11, so the buffer is exchanged for one of 4096 bytes. The caller's pointer to
  // the block stays valid, but a data pointer fetched earlier would not follow the move.
  block->setSize(3000);
  EXPECT_EQ(4096, block->getCapacity());
  EXPECT_EQ(3000, block->getSize());
  EXPECT_EQ(512u, manager->getCachedSize()) << "the old buffer is cached under class 9";
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<uint8_t>(i), block->getData()[i]) << i;
  block->append("xyz", 3);
  EXPECT_EQ(3003, block->getSize());
  EXPECT_EQ(0, std::memcmp(block->getData() + 3000, "xyz", 3));
}

TEST(MemoryManager, AssignBeyondTheCapacityMovesToTheLargerClass) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> block = manager->allocate(10);
  std::vector<uint8_t> bytes(100);
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<uint8_t>(200 - i);
  // 100 bytes exceed the capacity of 16 that size 10 got, so the block moves from class 3 to class
  // 6 before the bytes are stored.
  block->assign(bytes.data(), 100);
  EXPECT_EQ(100, block->getSize());
  EXPECT_EQ(128, block->getCapacity());
  EXPECT_EQ(0, std::memcmp(bytes.data(), block->getData(), 100));
  EXPECT_EQ(8u, manager->getCachedSize()) << "the old buffer is cached under class 3";
  block->assign("ab", 2);
  EXPECT_EQ(2, block->getSize());
  EXPECT_EQ(128, block->getCapacity()) << "a cached block never shrinks";
}

TEST(MemoryManager, SetCapacityNeverShrinksACachedBlock) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  P<IMemoryBlock> block = manager->allocate(100);
  // Grows the capacity from 128 to 1024 first, so that the request for 10 below is far under it;
  // that request lowers only the size.
  block->setSize(1000);
  block->setCapacity(10);
  EXPECT_EQ(1024, block->getCapacity());
  EXPECT_EQ(10, block->getSize());
}

TEST(MemoryManager, GrowingPastTheLastClassThrowsCastErrorAndKeepsTheBlock) {
  // Four classes cover sizes 0 to 15. The 5 bytes are in class 2 with capacity 8, while 100 would
  // need class 6.
  P<CMemoryManager> manager = make<CMemoryManager>(4);
  P<IMemoryBlock> block = manager->allocate(5);
  block->assign("abcde", 5);
  EXPECT_THROW(block->setSize(100), CCastError);
  // The failed growth must leave size, capacity and bytes as they were, so the caller can go on
  // using the block.
  EXPECT_EQ(5, block->getSize());
  EXPECT_EQ(8, block->getCapacity());
  EXPECT_EQ(0, std::memcmp(block->getData(), "abcde", 5));
}

namespace {
// Counts its own destruction to show when the manager goes.
class CWatchedManager : public CMemoryManager {
 public:
  // The flag is borrowed and written in the destructor, so it has to outlive the manager.
  explicit CWatchedManager(bool* destroyed) : m_destroyed(destroyed) {}
  ~CWatchedManager() override { *m_destroyed = true; }

 private:
  bool* m_destroyed;
};
}  // namespace

TEST(MemoryManager, ManagerLivesWhileItsBlocksAreInUse) {
  bool destroyed = false;
  P<CWatchedManager> manager = make<CWatchedManager>(&destroyed);
  P<IMemoryBlock> block = manager->allocate(50);
  // Drops the test's own reference; from here on only the block in use keeps the manager alive.
  manager = nullptr;
  EXPECT_FALSE(destroyed);
  block->assign("alive", 6);
  block = nullptr;
  EXPECT_TRUE(destroyed) << "destroyed with its cache when the last block came back";
}

TEST(MemoryManager, ConcurrentAllocateAndReleaseLoseAndDuplicateNothing) {
  P<CMemoryManager> manager = make<CMemoryManager>();
  const int kThreads = 4;
  const int kRounds = 2000;
  const int kHeld = 8;
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so no lock is needed, and the totals are read after the
  // joins.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<P<IMemoryBlock>> held;
      for (int round = 0; round < kRounds; ++round) {
        // Sizes run from 100 to 3099, which is classes 6 to 11, the range drained at the end. The
        // thread number shifts the sequence so that the threads mix their classes.
        int size = 100 + (round * 37 + t * 11) % 3000;
        P<IMemoryBlock> block = manager->allocate(size);
        // Each thread stamps its blocks; a block handed out twice would be overwritten.
        std::memset(block->getData(), t + 1, size);
        held.push_back(block);
        // Holding 8 blocks before checking gives other threads time to overwrite one that was
        // handed out twice. 2000 rounds make 250 full batches, so every block gets checked.
        if (static_cast<int>(held.size()) == kHeld) {
          for (const P<IMemoryBlock>& b : held) {
            for (int i = 0; i < b->getSize(); ++i) {
              if (b->getData()[i] != t + 1) {
                ++failures[t];
                break;
              }
            }
          }
          held.clear();
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(0, failures[t]) << "thread " << t;

  // Every cached block is in exactly one list: taking them all out gives distinct
  // blocks whose half-capacities add up to the cached total.
  uint32_t cached = manager->getCachedSize();
  uint32_t counted = 0;
  std::set<const IMemoryBlock*> seen;
  std::vector<P<IMemoryBlock>> drained;
  for (int k = 6; k <= 11; ++k) {
    while (true) {
      uint32_t before = manager->getCachedSize();
      // 1 << k is the smallest size of class k, so the request looks in exactly that free list. A
      // reused block lowers the cached total by 2^k, while a new one leaves it unchanged and ends
      // the loop.
      P<IMemoryBlock> block = manager->allocate(1 << k);
      drained.push_back(block);  // held, so that nothing returns while draining
      uint32_t after = manager->getCachedSize();
      if (after == before) break;  // a new block: the list was empty
      EXPECT_TRUE(seen.insert(block.get()).second) << "a block cached twice";
      counted += before - after;
    }
  }
  EXPECT_EQ(cached, counted);
  EXPECT_EQ(0u, manager->getCachedSize());
}

TEST(MemoryManager, ProcessWideManagerIsOneObject) {
  // Compares the addresses of the returned references, so it must be the same pointer object on
  // each call and not just the same manager.
  P<CMemoryManager>& first = getMemoryManager();
  EXPECT_EQ(&first, &getMemoryManager());
  EXPECT_EQ(CMemoryManager::kDefaultClassCount, first->getClassCount());
}
