/*
 * Checks storage kept separately for each thread, first in the manager that files values and
 * objects by slot number and thread, then in the slot object that owns one slot number. The
 * fixture gives its tests a fresh manager and removes the calling thread's entry afterwards.
 * Stored objects add to a counter when they die, which shows the moment a slot lets go of them.
 * One test builds its manager while a substitute thread manager is registered, so that two threads
 * in turn appear under one id.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vemo/CInvalidArgError.h"
#include "vemo/CObject.h"
#include "vemo/CThreadLocalStorage.h"
#include "vemo/CThreadLocalStorageManager.h"
#include "vemo/IThreadManager.h"

using namespace vemo;

namespace {
// The counter is a local of the test, while the fixture's manager outlives the test body. A test
// must therefore have its stored objects released before it returns, or a destructor would write
// to a dead local.
class CCounted : public CObject {
 public:
  explicit CCounted(int* destroyed) : m_destroyed(destroyed) {}
  ~CCounted() override { ++*m_destroyed; }

 private:
  // A plain int is enough, because threads that touch the counter are joined before another thread
  // reads it.
  int* m_destroyed;
};

// Each test works on a manager of its own, so slot numbers start at 0.
class ThreadLocalStorageManagerTest : public ::testing::Test {
 protected:
  // Runs on the thread that ran the test body, with the manager still alive since members go after
  // this body. Some tests leave that thread without an entry, so removing a missing entry has to
  // be harmless.
  ~ThreadLocalStorageManagerTest() override { manager->removeThread(kSelf); }
  static const uint64_t kSelf = CThreadLocalStorageManager::kCallingThread;
  P<CThreadLocalStorageManager> manager = make<CThreadLocalStorageManager>();
};
}  // namespace

TEST_F(ThreadLocalStorageManagerTest, UnsetSlotsReadZeroAndNothing) {
  int slot = manager->allocateSlot();
  EXPECT_EQ(0, manager->getValue(slot));
  EXPECT_EQ(nullptr, manager->getObject(slot));
  // The slot is 0 here, so this asks for index 5, which was never allocated. Reading such an index
  // gives 0, whereas freeing one throws.
  EXPECT_EQ(0, manager->getValue(slot + 5)) << "reading past the cells makes no entry";
}

TEST_F(ThreadLocalStorageManagerTest, ValuesArePerThread) {
  int slot = manager->allocateSlot();
  manager->setValue(slot, 42);
  // -1 differs from both expected results, so a read that never happened cannot pass for one.
  int seenByOther = -1;
  int otherOwn = -1;
  std::thread([&] {
    seenByOther = manager->getValue(slot);
    manager->setValue(slot, 7);
    otherOwn = manager->getValue(slot);
    // Nothing removes the entry when a plain std::thread ends, so the thread has to do it while it
    // still runs.
    manager->removeThread(kSelf);
  }).join();
  EXPECT_EQ(0, seenByOther);
  EXPECT_EQ(7, otherOwn);
  EXPECT_EQ(42, manager->getValue(slot));
}

// New slots come from a mark just above the highest slot in use, and freeing lowers the mark past
// the free slots at the top. With 0..2 allocated, freeing 1 leaves the mark at 3; freeing 2 then
// drops it to 2 and on over the free 1, so the next slot is 1. With 0..1 allocated, freeing 0
// moves nothing, because 1 is still held, and the next slot is 2.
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
  // The temporary reference ends with this statement, which leaves the slot as the sole holder.
  // The counter therefore moves exactly when the slot gives the object up.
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
  // A write after the removal has to make the thread a new entry.
  manager->setValue(slot, 6);
  EXPECT_EQ(6, manager->getValue(slot));
}

TEST_F(ThreadLocalStorageManagerTest, CellsWidenToTheSlotCount) {
  for (int i = 0; i < 3; ++i) manager->allocateSlot();
  manager->setValue(2, 3);
  for (int i = 0; i < 3; ++i) manager->allocateSlot();
  // The first write made cells when three slots existed. This one needs index 5, so the cells must
  // grow and still keep the 3 stored at index 2.
  manager->setValue(5, 9);
  EXPECT_EQ(9, manager->getValue(5));
  EXPECT_EQ(3, manager->getValue(2));
  EXPECT_EQ(0, manager->getValue(4)) << "new cells are empty";
}

TEST_F(ThreadLocalStorageManagerTest, RemovingAnEndedThreadByIdReleasesItsObjects) {
  int destroyed = 0;
  int slot = manager->allocateSlot();
  uint64_t endedId = 0;
  std::thread([&] {
    // The id has to be read on the thread itself; the main thread uses it later to remove the
    // entry from outside.
    endedId = getThreadManager()->getCurrentThreadId();
    manager->setObject(slot, make<CCounted>(&destroyed).get());
  }).join();
  EXPECT_EQ(0, destroyed) << "left behind";
  manager->removeThread(endedId);
  EXPECT_EQ(1, destroyed);
}

namespace {

// The process's thread manager, except that every thread gets the same id: the
// system handing the id of an ended thread to the next one.
class CReusedIdThreadManager : public CObject, public IThreadManager {
 public:
  explicit CReusedIdThreadManager(IThreadManager* real) : m_real(real) {}
  P<IThread> createThread(const ThreadRoutine& routine) override {
    return m_real->createThread(routine);
  }
  void yield(bool longer) override { m_real->yield(longer); }
  void sleep(int milliseconds) override { m_real->sleep(milliseconds); }
  // One constant for all callers makes a later thread look like the ended one, which real ids
  // would do just by chance.
  uint64_t getCurrentThreadId() override { return 4242; }
  bool isMainThread() override { return m_real->isMainThread(); }

 private:
  P<IThreadManager> m_real;
};

// A manager made while the registry hands out the thread manager above.
P<CThreadLocalStorageManager> managerWithReusedIds() {
  // A reference to the registered pointer itself, so the assignments below change what the whole
  // process gets.
  P<IThreadManager>& registered = getThreadManager();
  P<IThreadManager> real = registered;
  registered = make<CReusedIdThreadManager>(real.get());
  // Has to happen between the two assignments: the test relies on this manager going on with the
  // thread manager it found while being built.
  P<CThreadLocalStorageManager> manager = make<CThreadLocalStorageManager>();
  registered = real;
  return manager;
}

}  // namespace

TEST(ThreadLocalStorageReuseTest, EntryOfAnEndedThreadWithTheSameIdIsDropped) {
  P<CThreadLocalStorageManager> manager = managerWithReusedIds();
  int destroyed = 0;
  const int slot = manager->allocateSlot();
  // The first thread ends without removing its entry.
  std::thread([&] { manager->setObject(slot, make<CCounted>(&destroyed).get()); }).join();
  EXPECT_EQ(0, destroyed) << "left behind";
  // The next thread with that id makes its own entry and drops the old one.
  int seen = -1;
  std::thread([&] {
    manager->setValue(slot, 3);
    // Read before removeThread, so a count of 1 proves that setValue dropped the old entry, not
    // the removal that follows.
    seen = destroyed;
    manager->removeThread(CThreadLocalStorageManager::kCallingThread);
  }).join();
  EXPECT_EQ(1, seen);
  EXPECT_EQ(1, destroyed);
}

TEST_F(ThreadLocalStorageManagerTest, FreeingAnIndexNotInUseIsRefused) {
  for (int i = 0; i < 3; ++i) manager->allocateSlot();
  // Slot 0 becomes free, but the mark stays at 3 because 1 and 2 are held. Index 3 is thus the
  // first one out of range.
  manager->freeSlot(0);
  for (int index : {3, 4, 1000, -1}) {
    SCOPED_TRACE(index);
    try {
      manager->freeSlot(index);
      ADD_FAILURE() << "no error";
    } catch (const CInvalidArgError& e) {
      // The catch would also take a derived error; this asks for the exact class.
      EXPECT_EQ(typeid(e), typeid(CInvalidArgError));
    }
  }
  // The slots in use are untouched: freeing them trims the mark down to 0.
  manager->freeSlot(2);
  // With 2 gone the mark is 2; freeing 1 takes it over 1 and the already free 0, down to 0.
  manager->freeSlot(1);
  EXPECT_EQ(0, manager->allocateSlot());
}

TEST(ThreadLocalStorage, SharedSlotForwardsToTheManager) {
  CThreadLocalStorage* storage = getThreadLocalStorage();
  ASSERT_NE(nullptr, storage);
  EXPECT_EQ(storage, getThreadLocalStorage());
  // The shared slot belongs to the whole process, so the test works from the value it finds and
  // puts it back at the end.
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
  // Drops the last reference, which frees the index. It was the top slot, so the next slot object
  // gets it again.
  slot = nullptr;
  P<CThreadLocalStorage> again = make<CThreadLocalStorage>();
  EXPECT_EQ(index, again->getSlotIndex()) << "the top slot is reused";
  EXPECT_EQ(0, again->getValue()) << "freeing cleared the cell";
}
