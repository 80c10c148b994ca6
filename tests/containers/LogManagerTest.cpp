/*
 * Sends entries through CLogManager to recording targets and compares the journal they share with
 * the expected deliveries. An entry must reach the manager's level; it then goes to the targets of
 * its category and after them to those registered for all categories. Each registration holds a
 * reference to its target, which the tests follow through the reference count. Targets may log or
 * remove registrations while they are being called, so several cases check that a running delivery
 * survives this. The last cases cover calls from several threads and the shared manager.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "vemo/CError.h"
#include "vemo/CLogManager.h"
#include "vemo/CObject.h"
#include "vemo/ILogManager.h"
#include "vemo/P.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

std::string narrow(const String& s) {
  return std::string(static_cast<const char*>(String::toLatin1Z(s).getData()));
}

// A target that writes "name:level:category:text:first:second" into a shared journal
// and runs an optional action while it is being called.
class CRecordingLog : public CObject, public ILog {
 public:
  CRecordingLog(const char* name, std::vector<std::string>* journal)
      : m_name(name), m_journal(journal) {}

  void notifyCategory(const String& category, int value) override {
    m_journal->push_back(m_name + ":notify:" + narrow(category) + ":" + std::to_string(value));
  }
  void setLevel(int) override {}
  int getLevel() override { return 0; }
  void log(int level, const String& category, const String& text, int first, int second) override {
    // The line is written before the action runs, so entries logged by the action come after it in
    // the journal.
    m_journal->push_back(m_name + ":" + std::to_string(level) + ":" + narrow(category) + ":" +
                         narrow(text) + ":" + std::to_string(first) + ":" + std::to_string(second));
    if (m_action) {
      // The member is cleared before the call because the action may log and so reach this target
      // again; if it were still set, it would start itself over without end. The local copy keeps
      // the function alive while it runs.
      std::function<void()> action = m_action;
      m_action = nullptr;  // once
      action();
    }
  }

  std::function<void()> m_action;

 private:
  std::string m_name;
  // Borrowed, not owned: the vector must outlive every target that writes to it.
  std::vector<std::string>* m_journal;
};

class LogManagerTest : public testing::Test {
 protected:
  P<CRecordingLog> target(const char* name) { return make<CRecordingLog>(name, &journal); }

  // The names of the targets that received entries, in order.
  std::vector<std::string> receivers() const {
    std::vector<std::string> names;
    // The name ends at the first colon, so target names must not contain one.
    for (const std::string& line : journal) names.push_back(line.substr(0, line.find(':')));
    return names;
  }

  // Declared before the manager and therefore destroyed after it, so the journal is still there
  // while the manager releases its targets.
  std::vector<std::string> journal;
  P<CLogManager> manager = make<CLogManager>();
};

typedef std::vector<std::string> Names;

TEST_F(LogManagerTest, ThresholdStartsAtInfo) {
  P<CRecordingLog> a = target("a");
  manager->addLog(String(), a);
  EXPECT_EQ(1, manager->getLevel());
  manager->logDebug(String("x"), String("hidden"));
  manager->logInfo(String("x"), String("shown"));
  // Level 1 equals the threshold and passes, while debug, level 0, is held back. The two -1 are
  // what logInfo passes on for first and second.
  EXPECT_EQ(Names({"a:1:x:shown:-1:-1"}), journal);
}

TEST_F(LogManagerTest, ConvenienceOperationsAndLevels) {
  P<CRecordingLog> a = target("a");
  manager->addLog(String(), a);
  manager->setLevel(0);
  manager->logDebug(String("c"), String("d"));
  manager->logWarning(String("c"), String("w"));
  manager->logError(String("c"), String("e"));
  // An exception is logged at level 3, as logError does, with the error's text as the entry's
  // text.
  manager->logException(String("c"), CError(String("boom")));
  manager->log(7, String("c"), String("high"), 4, 5);
  // Even a threshold of 0 holds back -1, so this entry is missing below, while level 7 passes with
  // its numbers unchanged.
  manager->log(-1, String("c"), String("negative"), 0, 0);
  EXPECT_EQ(Names({"a:0:c:d:-1:-1", "a:2:c:w:-1:-1", "a:3:c:e:-1:-1", "a:3:c:boom:-1:-1",
                   "a:7:c:high:4:5"}),
            journal);
}

TEST_F(LogManagerTest, DeliveryOrder) {
  P<CRecordingLog> a = target("A"), b = target("B"), c = target("C");
  P<CRecordingLog> g1 = target("G1"), g2 = target("G2"), g3 = target("G3");
  for (CRecordingLog* t : {a.get(), b.get(), c.get()}) manager->addLog(String("x"), t);
  manager->addLog(String(), g1);
  manager->addLog(String(null), g2);
  manager->addLog(String(""), g3);
  manager->logInfo(String("x"), String("t"));
  // Within a category the first target stays at the head and later ones go in right behind it: A,
  // then A B, then A C B. Targets for all categories go in at the front, so the newest, G3, is
  // called first.
  EXPECT_EQ(Names({"A", "C", "B", "G3", "G2", "G1"}), receivers());
  journal.clear();
  manager->logInfo(String("X"), String("t"));  // categories are case-sensitive
  EXPECT_EQ(Names({"G3", "G2", "G1"}), receivers());
}

TEST_F(LogManagerTest, ATargetOfItsCategoryAndOfAllGetsAnEntryTwice) {
  P<CRecordingLog> a = target("A"), b = target("B");
  manager->addLog(String("x"), a);
  manager->addLog(String(), b);
  manager->addLog(String(), a);
  manager->logWarning(String("x"), String("t"));
  // The first A comes from category x. The other two come from the list for all categories, where
  // a was added after b and so stands before it.
  EXPECT_EQ(Names({"A", "A", "B"}), receivers());
  journal.clear();
  manager->notifyCategory(String("x"), 3);
  EXPECT_EQ(Names({"A", "A", "B"}), receivers());
  journal.clear();
  manager->removeLog(String(), a);  // the category's registration stays
  manager->logWarning(String("x"), String("t"));
  EXPECT_EQ(Names({"A", "B"}), receivers());
}

TEST_F(LogManagerTest, NotifyIgnoresTheThreshold) {
  P<CRecordingLog> a = target("a"), g = target("g");
  manager->addLog(String("x"), a);
  manager->addLog(String(), g);
  manager->setLevel(100);
  manager->notifyCategory(String("x"), 42);
  // A notification carries no level, so a threshold of 100 does not hold it back. It takes the
  // same route as an entry: first the category's targets, then those for all.
  EXPECT_EQ(Names({"a:notify:x:42", "g:notify:x:42"}), journal);
}

TEST_F(LogManagerTest, RegistrationsAreCountedAndRemovedOneByOne) {
  P<CRecordingLog> a = target("a");
  // The later counts are compared with this starting value. Registering the same pair twice takes
  // two references, and each removal gives back one.
  const int base = a->getRefCount();
  manager->addLog(String("x"), a);
  manager->addLog(String("x"), a);
  EXPECT_EQ(base + 2, a->getRefCount());
  manager->logInfo(String("x"), String("t"));
  EXPECT_EQ(Names({"a", "a"}), receivers());
  manager->removeLog(String("x"), a);
  EXPECT_EQ(base + 1, a->getRefCount());
  journal.clear();
  manager->logInfo(String("x"), String("t"));
  EXPECT_EQ(Names({"a"}), receivers());
  manager->removeLog(String("x"), a);
  manager->removeLog(String("x"), a);  // not registered any more: no change
  // Neither category y nor the list for all categories holds this target, so both calls must leave
  // the count alone.
  manager->removeLog(String("y"), a);
  manager->removeLog(String(), a);
  EXPECT_EQ(base, a->getRefCount());
}

TEST_F(LogManagerTest, RemovingTheHeadKeepsTheCategory) {
  P<CRecordingLog> a = target("A"), b = target("B"), c = target("C");
  for (CRecordingLog* t : {a.get(), b.get(), c.get()}) manager->addLog(String("x"), t);
  manager->removeLog(String("x"), a);
  manager->logInfo(String("x"), String("t"));
  // A was the head of the list A C B. Removing it must not lose the targets behind it, so C moves
  // up.
  EXPECT_EQ(Names({"C", "B"}), receivers());
  manager->removeLog(String("x"), c);
  manager->removeLog(String("x"), b);
  journal.clear();
  manager->logInfo(String("x"), String("t"));
  EXPECT_TRUE(journal.empty());
  manager->addLog(String("x"), b);  // the category comes back
  manager->logInfo(String("x"), String("t"));
  EXPECT_EQ(Names({"B"}), receivers());
}

TEST_F(LogManagerTest, ReentrantLoggingFromATarget) {
  P<CRecordingLog> a = target("a"), b = target("b");
  manager->addLog(String(), a);
  manager->addLog(String(), b);
  // This call comes from inside a delivery on the same thread, so the manager has to let that
  // thread in again instead of waiting for itself.
  b->m_action = [this] { manager->logInfo(String("inner"), String("again")); };
  manager->logInfo(String("outer"), String("first"));
  // The inner entry is delivered to b and a in full before the outer one goes on to a, so a sees
  // them in reverse order.
  EXPECT_EQ(Names({"b:1:outer:first:-1:-1", "b:1:inner:again:-1:-1", "a:1:inner:again:-1:-1",
                   "a:1:outer:first:-1:-1"}),
            journal);
}

TEST_F(LogManagerTest, TargetsMayRemoveThemselvesOrOthersDuringDelivery) {
  P<CRecordingLog> a = target("a"), b = target("b"), c = target("c");
  CRecordingLog* raw = c.get();
  manager->addLog(String(), a);
  manager->addLog(String(), b);
  manager->addLog(String(), c);
  // c (called first) removes itself and drops the last outside reference to it, then
  // removes b; the walk goes on safely.
  c->m_action = [this, raw, &b] {
    manager->removeLog(String(), raw);
    manager->removeLog(String(), b);
  };
  // From here on only the registration keeps c alive, and its own action removes that, so the walk
  // must hold a reference until the call returns.
  c.reset();
  manager->logInfo(String("x"), String("1"));
  EXPECT_EQ(Names({"c", "b", "a"}), receivers());  // the entry reaches who was registered
  journal.clear();
  manager->logInfo(String("x"), String("2"));
  EXPECT_EQ(Names({"a"}), receivers());
  // The registration and whatever the walk held are both gone; only the variable still refers to
  // b.
  EXPECT_EQ(1, b->getRefCount());
}

TEST_F(LogManagerTest, TargetThrowingStopsThatEntry) {
  P<CRecordingLog> a = target("a"), b = target("b");
  manager->addLog(String(), a);
  manager->addLog(String(), b);
  b->m_action = [] { throw CError(String("target failed")); };
  // The error passes out through logInfo, and a, which comes after b, does not get this entry.
  EXPECT_THROW(manager->logInfo(String("x"), String("1")), CError);
  EXPECT_EQ(Names({"b"}), receivers());
  journal.clear();
  manager->logInfo(String("x"), String("2"));  // the lock was released
  // The action was cleared before it threw, so b takes this entry normally and a is reached again.
  EXPECT_EQ(Names({"b", "a"}), receivers());
}

TEST_F(LogManagerTest, DestructionReleasesEveryTarget) {
  P<CRecordingLog> a = target("a"), b = target("b");
  manager->addLog(String("x"), a);
  manager->addLog(String("y"), a);
  manager->addLog(String(), b);
  manager->addLog(String(), a);
  // The manager holds three references to a and one to b. Both counts fall to 1 only if each
  // registration is released.
  manager.reset();
  EXPECT_EQ(1, a->getRefCount());
  EXPECT_EQ(1, b->getRefCount());
}

TEST_F(LogManagerTest, ManyCategoriesEachReachTheirOwnTargets) {
  P<CRecordingLog> a = target("a");
  for (int i = 0; i < 50; ++i) {
    manager->addLog(String::fromLatin1(("c" + std::to_string(i)).c_str()), a);
  }
  for (int i = 0; i < 50; ++i) {
    manager->logInfo(String::fromLatin1(("c" + std::to_string(i)).c_str()), String("t"));
  }
  manager->logInfo(String("c50"), String("t"));
  // Fifty categories give one entry each. Nothing is registered for c50, so its entry reaches
  // nobody.
  EXPECT_EQ(50u, journal.size());
  EXPECT_EQ("a:1:c49:t:-1:-1", journal.back());
  // One reference for each of the 50 registrations and one for the variable.
  EXPECT_EQ(51, a->getRefCount());
}

// Counts entries and notices when two calls overlap.
class CCountingLog : public CObject, public ILog {
 public:
  void notifyCategory(const String&, int) override {}
  void setLevel(int) override {}
  int getLevel() override { return 0; }
  void log(int, const String&, const String&, int, int) override {
    if (m_inside) m_overlapped = true;
    m_inside = true;
    // Reading, yielding and writing back leaves a gap in which an overlapping call would lose an
    // increment, so the total would come out too low.
    int seen = m_count;
    std::this_thread::yield();
    m_count = seen + 1;
    m_inside = false;
  }
  int m_count = 0;
  bool m_inside = false;
  bool m_overlapped = false;
};

TEST(LogManagerThreadsTest, EntriesReachATargetOneAtATime) {
  P<CLogManager> manager = make<CLogManager>();
  P<CCountingLog> target = make<CCountingLog>();
  manager->addLog(String(), target);
  const int kThreads = 4, kEntries = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&manager] {
      for (int i = 0; i < kEntries; ++i) manager->logInfo(String("x"), String("t"));
    });
  }
  // All threads have ended after this, so the fields can be read without a lock. The expected
  // total is 4 * 500 = 2000.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(kThreads * kEntries, target->m_count);
  EXPECT_FALSE(target->m_overlapped);
}

TEST(LogManagerSingletonTest, AccessorMakesOneManager) {
  P<ILogManager>& first = getLogManager();
  ASSERT_TRUE(first.get() != nullptr);
  EXPECT_EQ(first.get(), getLogManager().get());
  // The tests above use managers of their own. This one is shared, so the check holds only while
  // nothing in the process has changed its level.
  EXPECT_EQ(1, first->getLevel());
}

}  // namespace
