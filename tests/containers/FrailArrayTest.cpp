/*
 * Uses reference counts to check how listener arrays hold their entries: a weak entry leaves the
 * object's count alone, a strong one adds one. The P variables of a test hold one reference each,
 * so a count of 1 is the resting state that must return once the strong entries are gone. Weak
 * entries do not keep their object alive, so these variables are declared before the arrays and
 * outlive them.
 */
#include <gtest/gtest.h>

#include "vemo/CObject.h"
#include "vemo/P.h"
#include "vemo/TFrailArray.h"
#include "vemo/TSimpleArray.h"

using namespace vemo;

namespace {

class IListener : public virtual IBase {
 public:
  virtual int id() = 0;
};

// The id shows which object stands at an index when only the interface is at hand.
class CListener : public CObject, public IListener {
 public:
  explicit CListener(int id) : m_id(id) {}
  int id() override { return m_id; }

 private:
  int m_id;
};

TEST(FrailArrayTest, WeakAndHeldEntriesCountReferences) {
  P<CListener> weak = make<CListener>(1), held = make<CListener>(2);
  TFrailArray<IListener> listeners;
  listeners.add(weak);
  listeners.addHeld(held);
  EXPECT_EQ(1, weak->getRefCount());
  EXPECT_EQ(2, held->getRefCount());
  EXPECT_EQ(2, listeners.count());
  {
    // The variable, the entry and got make three references. The inner block releases got;
    // otherwise the count after the removal below would be 2 instead of 1.
    P<IListener> got = listeners.get(1);
    EXPECT_EQ(2, got->id());
    EXPECT_EQ(3, held->getRefCount());  // held for the caller's call
  }
  EXPECT_TRUE(listeners.remove(held));
  EXPECT_EQ(1, held->getRefCount());
  EXPECT_TRUE(listeners.remove(weak));
  EXPECT_EQ(1, weak->getRefCount());
  EXPECT_EQ(0, listeners.count());
  EXPECT_FALSE(listeners.remove(weak));
}

TEST(FrailArrayTest, RemoveTakesTheFirstEntryAndKeepsTheOrder) {
  P<CListener> a = make<CListener>(1), b = make<CListener>(2), c = make<CListener>(3);
  TFrailArray<IListener> listeners;
  listeners.add(a);
  listeners.addHeld(b);
  listeners.add(c);
  listeners.add(a);
  EXPECT_TRUE(listeners.remove(b));
  EXPECT_EQ(1, b->getRefCount());
  ASSERT_EQ(3, listeners.count());
  EXPECT_EQ(1, listeners.get(0)->id());
  EXPECT_EQ(3, listeners.get(1)->id());
  EXPECT_EQ(1, listeners.get(2)->id());
  // The ids are now 1, 3, 1. Taking the first match leaves 3, 1; taking the last would leave 1, 3.
  EXPECT_TRUE(listeners.remove(a));
  ASSERT_EQ(2, listeners.count());
  EXPECT_EQ(3, listeners.get(0)->id());
  EXPECT_EQ(1, listeners.get(1)->id());
}

TEST(FrailArrayTest, ManyEntriesAndDestructionReleaseHeldOnesOnce) {
  P<CListener> held = make<CListener>(7);
  P<CListener> weak = make<CListener>(8);
  {
    TFrailArray<IListener> listeners;
    for (int i = 0; i < 25; ++i) {
      listeners.addHeld(held);
      listeners.add(weak);
    }
    EXPECT_EQ(50, listeners.count());
    // The 25 strong entries and the variable make 26. Strong entries stand at the even indices, so
    // index 48 holds the last of them.
    EXPECT_EQ(26, held->getRefCount());
    EXPECT_EQ(7, listeners.get(48)->id());
  }
  EXPECT_EQ(1, held->getRefCount());
  EXPECT_EQ(1, weak->getRefCount());
}

// The storage of the listener lists: weak and strong entries in one growable array.
TEST(FrailArrayTest, StorageGrowsByStepsAndEmptiesVacatedSlots) {
  typedef TSimpleArray<PFrail<IBase>> Storage;
  P<CListener> a = make<CListener>(1), b = make<CListener>(2), c = make<CListener>(3);
  Storage storage;
  EXPECT_EQ(0, storage.getCapacity());
  storage.add(PFrail<IBase>(a, false));
  // Slots come in steps of ten: the capacity is 0 before the first add, 10 from then on and 20
  // with the eleventh entry.
  EXPECT_EQ(10, storage.getCapacity());
  storage.add(PFrail<IBase>(b, true));
  storage.add(PFrail<IBase>(c, false));
  EXPECT_EQ(2, b->getRefCount());
  // Removing the middle entry moves the last one down and empties its old slot.
  EXPECT_TRUE(storage.remove(b));
  EXPECT_EQ(1, b->getRefCount());
  ASSERT_EQ(2, storage.getCount());
  EXPECT_EQ(static_cast<IBase*>(a), storage[0].get());
  EXPECT_EQ(static_cast<IBase*>(c), storage[1].get());
  // The weak mark has to move along with the pointer; a strong copy would raise the count of c to
  // 2.
  EXPECT_FALSE(storage[1].isStrong());
  // Slot 2 is behind the count but within the capacity, so it can still be read.
  EXPECT_EQ(nullptr, storage[2].get());
  EXPECT_EQ(1, c->getRefCount());
  // Two entries remain, so eight more fill the ten slots exactly and nothing grows yet.
  for (int i = 0; i < 8; ++i) storage.add(PFrail<IBase>(b, true));
  EXPECT_EQ(10, storage.getCapacity());
  storage.add(PFrail<IBase>(b, true));  // the eleventh entry
  EXPECT_EQ(20, storage.getCapacity());
  // Nine strong entries, eight from the loop and one after it, plus the variable.
  EXPECT_EQ(10, b->getRefCount());
  // setCount empties every vacated slot, weak ones included, releasing the strong ones.
  storage.setCount(0);
  EXPECT_EQ(1, b->getRefCount());
  for (int i = 0; i < storage.getCapacity(); ++i) {
    EXPECT_EQ(nullptr, storage[i].get()) << i;
    EXPECT_FALSE(storage[i].isStrong()) << i;
  }
  storage.clearTail(100);
  EXPECT_EQ(1, a->getRefCount());
}

TEST(FrailArrayTest, ClearTailEmptiesTheSlotsBehindTheCount) {
  typedef TSimpleArray<PFrail<IBase>> Storage;
  P<CListener> weak = make<CListener>(1), held = make<CListener>(2);
  Storage storage;
  storage.add(PFrail<IBase>(weak, false));
  ASSERT_EQ(10, storage.getCapacity());
  // Entries left behind the count, as a caller that moved the count by hand leaves them.
  storage[3] = PFrail<IBase>(weak, false);
  storage[4] = PFrail<IBase>(held, true);
  storage[9] = PFrail<IBase>(held, true);
  EXPECT_EQ(3, held->getRefCount());
  // The argument is a number of slots starting at the count, not an end index. With a count of 1
  // it reaches slots 3 and 4 but not 9.
  storage.clearTail(4);  // slots 1 to 4
  EXPECT_EQ(nullptr, storage[3].get());
  EXPECT_EQ(nullptr, storage[4].get());
  EXPECT_EQ(2, held->getRefCount());
  EXPECT_EQ(static_cast<IBase*>(held), storage[9].get());
  EXPECT_EQ(static_cast<IBase*>(weak), storage[0].get()) << "the counted entry stays";
  storage.clearTail(100);  // up to the capacity, no further
  EXPECT_EQ(nullptr, storage[9].get());
  EXPECT_EQ(1, held->getRefCount());
  EXPECT_EQ(1, weak->getRefCount());
}

TEST(FrailArrayTest, NullEntries) {
  TFrailArray<IListener> listeners;
  // Null is stored as an entry like any other, so remove can find it and returns true.
  listeners.add(nullptr);
  EXPECT_EQ(nullptr, listeners.get(0).get());
  EXPECT_TRUE(listeners.remove(nullptr));
}

}  // namespace
