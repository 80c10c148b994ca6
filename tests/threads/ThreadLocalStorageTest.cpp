#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vemo/CObject.h"
#include "vemo/CThreadLocalStorage.h"
#include "vemo/CThreadLocalStorageManager.h"
#include "vemo/IThreadManager.h"

using namespace vemo;

namespace {
class CCounted : public CObject {
 public:
  explicit CCounted(int* destroyed) : m_destroyed(destroyed) {}
  ~CCounted() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

// Each test works on a manager of its own, so slot numbers start at 0.
class ThreadLocalStorageManagerTest : public ::testing::Test {
 protected:
  ~ThreadLocalStorageManagerTest() override { manager->removeThread(kSelf); }
  static const uint64_t kSelf = CThreadLocalStorageManager::kCallingThread;
  P<CThreadLocalStorageManager> manager = make<CThreadLocalStorageManager>();
};
}  // namespace

TEST_F(ThreadLocalStorageManagerTest, UnsetSlotsReadZeroAndNothing) {
  int slot = manager->allocateSlot();
  EXPECT_EQ(0, manager->getValue(slot));
  EXPECT_EQ(nullptr, manager->getObject(slot));
  EXPECT_EQ(0, manager->getValue(slot + 5)) << "reading past the cells makes no entry";
}

TEST_F(ThreadLocalStorageManagerTest, ValuesArePerThread) {
  int slot = manager->allocateSlot();
  manager->setValue(slot, 42);
  int seenByOther = -1;
  int otherOwn = -1;
  std::thread([&] {
    seenByOther = manager->getValue(slot);
    manager->setValue(slot, 7);
    otherOwn = manager->getValue(slot);
    manager->removeThread(kSelf);
  }).join();
  EXPECT_EQ(0, seenByOther);
  EXPECT_EQ(7, otherOwn);
  EXPECT_EQ(42, manager->getValue(slot));
}

TEST_F(ThreadLocalStorageManagerTest, FreedSlotsComeBackOnlyFromTheTop) {
  struct Case {
    const char* what;
    int allocate;
    std::vector<int> freeOrder;
    int nextSlot;
  };
  const Case cases[] = {
      {"free 1 then 2 of 0..2: the mark falls over 1", 3, {1, 2}, 1},
      {"free 0 then 1 of 0..1: back to 0", 2, {0, 1}, 0},
      {"free 0 only of 0..1: not reused while 1 is held", 2, {0}, 2},
      {"free the top: reused at once", 3, {2}, 2},
  };
  for (const Case& c : cases) {
    P<CThreadLocalStorageManager> own = make<CThreadLocalStorageManager>();
    for (int i = 0; i < c.allocate; ++i) own->allocateSlot();
    for (int slot : c.freeOrder) own->freeSlot(slot);
    EXPECT_EQ(c.nextSlot, own->allocateSlot()) << c.what;
  }
}

TEST_F(ThreadLocalStorageManagerTest, ObjectsAreReleasedWhenReplacedFreedOrRemoved) {
  int destroyed = 0;
  int slot = manager->allocateSlot();
  int other = manager->allocateSlot();
  manager->setObject(slot, make<CCounted>(&destroyed).get());
  EXPECT_EQ(0, destroyed) << "the slot holds the object";
  manager->setObject(slot, make<CCounted>(&destroyed).get());
  EXPECT_EQ(1, destroyed) << "replaced";
  manager->freeSlot(slot);
  EXPECT_EQ(2, destroyed) << "freed";
  manager->setObject(other, make<CCounted>(&destroyed).get());
  manager->removeThread(kSelf);
  EXPECT_EQ(3, destroyed) << "entry removed";
}

TEST_F(ThreadLocalStorageManagerTest, RemovingTheCallingThreadClearsItsRawSlot) {
  int slot = manager->allocateSlot();
  manager->setValue(slot, 5);
  manager->removeThread(kSelf);
  // The thread's raw slot must not point at the freed entry any more.
  EXPECT_EQ(0, manager->getValue(slot));
  manager->setValue(slot, 6);
  EXPECT_EQ(6, manager->getValue(slot));
}

TEST_F(ThreadLocalStorageManagerTest, CellsWidenToTheSlotCount) {
  for (int i = 0; i < 3; ++i) manager->allocateSlot();
  manager->setValue(2, 3);
  for (int i = 0; i < 3; ++i) manager->allocateSlot();
  manager->setValue(5, 9);
  EXPECT_EQ(9, manager->getValue(5));
  EXPECT_EQ(3, manager->getValue(2));
  EXPECT_EQ(0, manager->getValue(4)) << "new cells are empty";
}

TEST_F(ThreadLocalStorageManagerTest, EntryOfAnEndedThreadWithTheSameIdIsDropped) {
  // An entry whose thread ended without removing it: its id is reused by a new thread.
  int destroyed = 0;
  int slot = manager->allocateSlot();
  uint64_t endedId = 0;
  std::thread([&] {
    endedId = getThreadManager()->getCurrentThreadId();
    manager->setObject(slot, make<CCounted>(&destroyed).get());
  }).join();
  EXPECT_EQ(0, destroyed) << "left behind";
  // Removing by id stands in for the system handing the id out again.
  manager->removeThread(endedId);
  EXPECT_EQ(1, destroyed);
}

TEST(ThreadLocalStorage, SharedSlotForwardsToTheManager) {
  CThreadLocalStorage* storage = getThreadLocalStorage();
  ASSERT_NE(nullptr, storage);
  EXPECT_EQ(storage, getThreadLocalStorage());
  int before = storage->getValue();
  storage->setValue(before + 1);
  EXPECT_EQ(before + 1, getThreadLocalStorageManager()->getValue(storage->getSlotIndex()));
  storage->setValue(before);
}

TEST(ThreadLocalStorage, SlotObjectFreesItsIndex) {
  P<CThreadLocalStorage> slot = make<CThreadLocalStorage>();
  int index = slot->getSlotIndex();
  slot->setValue(11);
  EXPECT_EQ(11, slot->getValue());
  slot = nullptr;
  P<CThreadLocalStorage> again = make<CThreadLocalStorage>();
  EXPECT_EQ(index, again->getSlotIndex()) << "the top slot is reused";
  EXPECT_EQ(0, again->getValue()) << "freeing cleared the cell";
}
