/*
 * Checks how a worker manager combines the periods of its workers, calls them, and keeps or drops
 * its entries. Recording workers append the manager's calls to one log owned by the fixture, so a
 * test reads the order of calls by comparing that log with an expected list, usually after
 * clearing what the setup wrote. Reference counts tell weak entries from held ones, and a counting
 * parent shows when a nested manager passes a recomputation on. Workers added weakly must be kept
 * alive by the test, which the fixture's list does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/CWorkerManager.h"
#include "vemo/P.h"

using namespace vemo;

namespace {

typedef std::vector<std::string> Events;

// A worker that records what it is told and asked, in one log shared by a test.
class CRecordingWorker : public CObject, public IWorker {
 public:
  CRecordingWorker(const char* name, int interval, Events* events)
      : m_name(name), m_interval(interval), m_events(events) {}

  // Samples the reference count first, because a removal below may change it. Both removals run
  // inside the manager's own pass over its entries, which is the situation the removal tests need.
  void work() override {
    m_events->push_back(m_name + ".work");
    m_refCountInWork = getRefCount();
    if (m_removeSelfFrom) m_removeSelfFrom->removeWorker(this);
    if (m_removeOtherFrom) m_removeOtherFrom->removeWorker(m_other);
  }
  int getInterval() override {
    m_events->push_back(m_name + ".getInterval");
    return m_interval;
  }
  void addedTo(IWorkerManager*) override { m_events->push_back(m_name + ".addedTo"); }
  bool removedFrom(IWorkerManager*) override {
    m_events->push_back(m_name + ".removedFrom");
    return true;
  }

  // Changes only what getInterval will answer. No manager is told, so a test follows it with
  // workerChanged.
  void setInterval(int interval) { m_interval = interval; }
  void removeSelfDuringWorkFrom(IWorkerManager* manager) { m_removeSelfFrom = manager; }
  void removeDuringWork(IWorkerManager* manager, IWorker* other) {
    m_removeOtherFrom = manager;
    m_other = other;
  }
  int refCountInWork() const { return m_refCountInWork; }

 private:
  std::string m_name;
  int m_interval;
  Events* m_events;
  // Plain pointers that hold no reference: the test keeps the managers and the other worker alive
  // for as long as work() can use them.
  IWorkerManager* m_removeSelfFrom = nullptr;
  IWorkerManager* m_removeOtherFrom = nullptr;
  IWorker* m_other = nullptr;
  int m_refCountInWork = 0;
};

// A parent manager that counts the changes its children report.
class CCountingManager : public CWorkerManager {
 public:
  void workerChanged(IWorker* worker) override {
    ++changes;
    CWorkerManager::workerChanged(worker);
  }
  int changes = 0;
};

int count(const Events& events, const std::string& event) {
  int n = 0;
  for (const std::string& e : events) n += e == event ? 1 : 0;
  return n;
}

class WorkerManagerTest : public ::testing::Test {
 protected:
  // Stores a second reference in keep, so a test may pass the result straight to addWorker: the
  // temporary goes at the end of the statement, but the weak entry still points to a live worker.
  P<CRecordingWorker> worker(const char* name, int interval) {
    P<CRecordingWorker> w = make<CRecordingWorker>(name, interval, &events);
    keep.push_back(w);
    return w;
  }

  // Members are destroyed in reverse order: the manager first, which still calls removedFrom on
  // its workers, then the workers, then the log they write to. Moving this below the manager would
  // break that.
  Events events;
  std::vector<P<CRecordingWorker>> keep;  // outlives the manager: weak entries
  P<CWorkerManager> manager = make<CWorkerManager>();
};

// Periods of 0 take no part: 40, 0 and 100 give 20, the divisor of 40 and 100. With nothing but
// zeros, or no worker, the result is 0, and a negative period brings it down to 1.
TEST_F(WorkerManagerTest, TheCommonIntervalIsTheGreatestCommonDivisor) {
  struct Case {
    const char* what;
    std::vector<int> wanted;
    int expected;
  } const cases[] = {
      {"no worker", {}, 0},
      {"only workers without a period", {0, 0}, 0},
      {"one worker", {100}, 100},
      {"40, 0 and 100", {40, 0, 100}, 20},
      {"30 and 45", {30, 45}, 15},
      {"coprime periods", {7, 5}, 1},
      {"one of 1 ms", {40, 1, 100}, 1},
      {"a negative period", {-5, 40}, 1},
  };
  for (const Case& c : cases) {
    P<CWorkerManager> m = make<CWorkerManager>();
    for (int wanted : c.wanted) m->addWorker(worker("w", wanted));
    EXPECT_EQ(c.expected, m->getInterval()) << c.what;
  }
}

// A zero on either side gives 1 here, not the other number as in mathematics. The 20 expected
// above for 40, 0 and 100 therefore depends on the zero being left out before this function is
// used.
TEST_F(WorkerManagerTest, Gcd) {
  struct Case {
    int a, b, expected;
  } const cases[] = {
      {40, 100, 20}, {100, 40, 20}, {45, 30, 15}, {12, 12, 12},
      {17, 5, 1},    {0, 5, 1},     {5, 0, 1},    {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, CWorkerManager::gcd(c.a, c.b)) << c.a << ", " << c.b;
  }
}

TEST_F(WorkerManagerTest, AddingAndRemovingWorkersRecomputesTheInterval) {
  P<CRecordingWorker> w40 = worker("a", 40), w100 = worker("b", 100);
  manager->addWorker(w40);
  EXPECT_EQ(40, manager->getInterval());
  manager->addWorker(w100);
  EXPECT_EQ(20, manager->getInterval());
  // A divisor cannot be undone from the old result, so a removal has to ask the remaining workers
  // again: 20 goes back to 100.
  manager->removeWorker(w40);
  EXPECT_EQ(100, manager->getInterval());
  manager->removeWorker(w100);
  EXPECT_EQ(0, manager->getInterval());
}

// No divisor can be smaller than 1, so the scan stops there. It starts with the worker added
// first, which is why "later" is not even asked for its period.
TEST_F(WorkerManagerTest, APeriodOfOneEndsTheScan) {
  P<CRecordingWorker> fast = worker("fast", 1), later = worker("later", 40);
  manager->addWorker(fast);
  manager->addWorker(later);
  events.clear();
  manager->workerChanged(nullptr);
  EXPECT_EQ(1, manager->getInterval());
  EXPECT_EQ(Events{"fast.getInterval"}, events);
}

TEST_F(WorkerManagerTest, AWorkerIsToldAfterItsEntryCountsAndBeforeItGoes) {
  P<CRecordingWorker> w = worker("w", 50);
  manager->addWorker(w);
  manager->removeWorker(w);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces. No getInterval follows removedFrom, since no entry is left to ask.
  EXPECT_EQ((Events{"w.getInterval", "w.addedTo", "w.removedFrom"}), events);
}

TEST_F(WorkerManagerTest, WorkCallsEveryWorkerFromTheLastToTheFirst) {
  manager->work();
  EXPECT_TRUE(events.empty());
  manager->addWorker(worker("a", 0));
  manager->addWorker(worker("b", 0));
  manager->addWorker(worker("c", 0));
  events.clear();
  manager->work();
  EXPECT_EQ((Events{"c.work", "b.work", "a.work"}), events);
}

// The removal shifts entries while the pass is under way. If b removes itself, the first pass must
// still call c, b and a once each, and the second only c and a.
TEST_F(WorkerManagerTest, AWorkerThatRemovesItselfDuringWorkSkipsNoOther) {
  struct Case {
    const char* what;
    int remover;
  } const cases[] = {{"the first", 0}, {"the middle one", 1}, {"the last", 2}};
  for (const Case& c : cases) {
    P<CWorkerManager> m = make<CWorkerManager>();
    P<CRecordingWorker> ws[] = {worker("a", 0), worker("b", 0), worker("c", 0)};
    for (const P<CRecordingWorker>& w : ws) m->addWorker(w);
    ws[c.remover]->removeSelfDuringWorkFrom(m);
    events.clear();
    m->work();
    // Counted by name because the removal also writes removedFrom and getInterval calls to the
    // log. The second pass removes nothing, so its whole size can be compared.
    EXPECT_EQ(1, count(events, "a.work")) << c.what;
    EXPECT_EQ(1, count(events, "b.work")) << c.what;
    EXPECT_EQ(1, count(events, "c.work")) << c.what;
    events.clear();
    m->work();
    EXPECT_EQ(2u, events.size()) << c.what;  // the remover is gone
  }
}

// A worker removed before its turn is not called, and one removed after its turn costs nobody else
// a call: when b removes c, a still follows.
TEST_F(WorkerManagerTest, AWorkerThatRemovesAnotherDuringWorkLeavesEveryOtherCalledOnce) {
  struct Case {
    const char* what;
    int remover;
    int removed;
    Events calls;
  } const cases[] = {
      {"the last removes the first", 2, 0, {"c.work", "b.work"}},
      {"the last removes the middle", 2, 1, {"c.work", "a.work"}},
      {"the middle removes the first", 1, 0, {"c.work", "b.work"}},
      {"the middle removes the last, already called", 1, 2, {"c.work", "b.work", "a.work"}},
  };
  for (const Case& c : cases) {
    P<CWorkerManager> m = make<CWorkerManager>();
    P<CRecordingWorker> ws[] = {worker("a", 0), worker("b", 0), worker("c", 0)};
    for (const P<CRecordingWorker>& w : ws) m->addWorker(w);
    ws[c.remover]->removeDuringWork(m, ws[c.removed]);
    events.clear();
    m->work();
    Events works;
    for (const std::string& e : events) {
      // Keeps only the names ending in the five characters ".work", dropping the calls that the
      // removal itself causes.
      if (e.size() > 5 && e.compare(e.size() - 5, 5, ".work") == 0) works.push_back(e);
    }
    EXPECT_EQ(c.calls, works) << c.what;
  }
}

TEST_F(WorkerManagerTest, WeakEntriesKeepNoReferenceHeldOnesDo) {
  P<CRecordingWorker> weak = worker("weak", 0), held = worker("held", 0);
  // One count serves for both workers, since each is referenced by its local variable and by keep.
  const int before = weak->getRefCount();
  manager->addWorker(weak);
  manager->addHeldWorker(held);
  EXPECT_EQ(before, weak->getRefCount());
  EXPECT_EQ(before + 1, held->getRefCount());
  manager->work();
  EXPECT_EQ(before + 1, weak->refCountInWork());  // held for its call
  manager->removeWorker(held);
  EXPECT_EQ(before, held->getRefCount());
}

TEST_F(WorkerManagerTest, AHeldWorkerLivesAsLongAsItsEntry) {
  // Made directly, not through worker(), so that keep has no reference and the manager's entry is
  // the only one left once the local is cleared.
  P<CRecordingWorker> held = make<CRecordingWorker>("held", 0, &events);
  CRecordingWorker* raw = held.get();
  manager->addHeldWorker(held);
  ASSERT_EQ(2, raw->getRefCount());  // else dropping the test's reference frees it
  held = nullptr;
  EXPECT_EQ(1, raw->getRefCount());
  manager->work();
  EXPECT_EQ(1, count(events, "held.work"));
}

TEST_F(WorkerManagerTest, RemovingAWorkerNeverAddedStillTellsItAndRecomputes) {
  P<CCountingManager> parent = make<CCountingManager>();
  parent->addWorker(manager);
  manager->addWorker(worker("a", 30));
  // Taken after the setup, whose own addWorker has already been reported to the parent.
  const int changes = parent->changes;
  P<CRecordingWorker> stranger = worker("stranger", 10);
  manager->removeWorker(stranger);
  EXPECT_EQ(1, count(events, "stranger.removedFrom"));
  EXPECT_EQ(changes + 1, parent->changes);
  EXPECT_EQ(30, manager->getInterval());
  parent->removeWorker(manager);
}

// The nested manager is itself a worker of the parent: its interval goes up and work() comes down
// through it. Each workerChanged is passed on, even when the value stays 40.
TEST_F(WorkerManagerTest, NestedManagersReportEveryRecomputationUpwards) {
  P<CCountingManager> parent = make<CCountingManager>();
  parent->addWorker(manager);
  EXPECT_EQ(0, parent->getInterval());
  P<CRecordingWorker> w = worker("w", 40);
  manager->addWorker(w);
  EXPECT_EQ(1, parent->changes);
  EXPECT_EQ(40, parent->getInterval());
  manager->workerChanged(w);  // the same value again
  EXPECT_EQ(2, parent->changes);
  w->setInterval(60);
  manager->workerChanged(w);
  EXPECT_EQ(60, parent->getInterval());
  events.clear();
  parent->work();
  EXPECT_EQ(Events{"w.work"}, events);
  parent->removeWorker(manager);
  // Read after the removal, so only a report from the detached manager could raise it.
  const int changes = parent->changes;
  manager->workerChanged(w);
  EXPECT_EQ(changes, parent->changes);  // no longer a parent
}

// Calls addedTo directly, so just the manager's own record of its parents is tested. The first
// removedFrom erases that record and a second one finds nothing.
TEST_F(WorkerManagerTest, RemovedFromAnswersWhetherTheParentWasThere) {
  P<CWorkerManager> parent = make<CWorkerManager>();
  EXPECT_FALSE(manager->removedFrom(parent));
  manager->addedTo(parent);
  EXPECT_TRUE(manager->removedFrom(parent));
  EXPECT_FALSE(manager->removedFrom(parent));
}

TEST_F(WorkerManagerTest, DestroyingAManagerTellsItsWorkersTheLastAddedFirst) {
  P<CRecordingWorker> held = worker("held", 0);
  const int before = held->getRefCount();
  manager->addWorker(worker("a", 0));
  manager->addHeldWorker(held);
  manager->addWorker(worker("c", 0));
  events.clear();
  // Drops the last reference, so the destructor runs here and its calls can be checked while the
  // workers still live.
  manager = nullptr;
  EXPECT_EQ((Events{"c.removedFrom", "held.removedFrom", "a.removedFrom"}), events);
  EXPECT_EQ(before, held->getRefCount());
}

}  // namespace
