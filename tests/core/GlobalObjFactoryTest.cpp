/*
 * Checks a registry that creates singletons on demand, each under the address of a key, and
 * destroys them in reverse order of creation. The creators are plain functions without a context
 * argument, so they share logs, counters and flags through globals. The fixture gives each of its
 * tests a new registry, and dropping that registry is what runs the singletons' destructors.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "vemo/CError.h"
#include "vemo/CGlobalObjFactory.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

// Records its destruction order in a shared log.
class CLogged : public CObject {
 public:
  CLogged(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
  ~CLogged() override { m_log->push_back(m_id); }

 private:
  std::vector<int>* m_log;
  int m_id;
};

std::vector<int> g_destroyed;
std::atomic<int> g_creatorCalls{0};
P<CGlobalObjFactory> g_registry;
// Only the addresses of these variables serve as keys; their values are never read.
char g_keyA, g_keyB, g_keyC, g_keySlow, g_keyThrowing;
std::atomic<bool> g_slowCreatorRunning{false};
std::atomic<bool> g_releaseSlowCreator{false};
// Number of creator calls that still have to fail: with 1, the first call throws and the second
// makes the object.
int g_throwsLeft = 1;

P<CLogged>* createA(P<CLogged>* out) {
  ++g_creatorCalls;
  *out = make<CLogged>(&g_destroyed, 1);
  return out;
}
P<CLogged>* createC(P<CLogged>* out) {
  *out = make<CLogged>(&g_destroyed, 3);
  return out;
}
// Asks for another missing singleton while it is being made.
P<CLogged>* createBUsingC(P<CLogged>* out) {
  // This call comes from within a running creator, so the registry must let the same thread create
  // again without blocking itself.
  g_registry->getOrCreate<CLogged>(&g_keyC, &createC);
  *out = make<CLogged>(&g_destroyed, 2);
  return out;
}
P<CLogged>* createSlowly(P<CLogged>* out) {
  g_slowCreatorRunning = true;
  while (!g_releaseSlowCreator) std::this_thread::yield();
  *out = make<CLogged>(&g_destroyed, 4);
  return out;
}
P<CLogged>* createOrThrow(P<CLogged>* out) {
  if (g_throwsLeft-- > 0) throw CError(String("creator failed"));
  *out = make<CLogged>(&g_destroyed, 5);
  return out;
}

class GlobalObjFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dropping the previous registry has logged its singletons, so the log is emptied before each
    // test.
    g_destroyed.clear();
    g_creatorCalls = 0;
    g_registry = make<CGlobalObjFactory>();
  }
  void TearDown() override { g_registry = nullptr; }
};

}  // namespace

// Counts its calls and takes its time, so that the other threads have done their
// first look-up before the singleton is there.
P<CLogged>* createALingering(P<CLogged>* out) {
  ++g_creatorCalls;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  *out = make<CLogged>(&g_destroyed, 1);
  return out;
}

TEST_F(GlobalObjFactoryTest, ConcurrentFirstUseCreatesOnce) {
  const int kThreads = 8;
  std::vector<std::thread> threads;
  std::vector<P<CLogged>*> boxes(kThreads);
  // Every thread waits until all have started, so that they ask at the same moment.
  std::atomic<int> waiting{0};
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([i, &boxes, &waiting] {
      ++waiting;
      while (waiting < kThreads) std::this_thread::yield();
      // Each thread writes only its own element and the vector never changes size, so no lock is
      // needed; the elements are read after the joins.
      boxes[i] = g_registry->getOrCreate<CLogged>(&g_keyA, &createALingering);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(g_creatorCalls, 1);
  for (auto* box : boxes) EXPECT_EQ(box, boxes[0]);
  // The key already has its singleton, so the other creator passed here is not called and the same
  // box comes back.
  EXPECT_EQ(g_registry->getOrCreate<CLogged>(&g_keyA, &createA), boxes[0]);
}

TEST_F(GlobalObjFactoryTest, TeardownRunsInReverseCreationOrderAndNestedCreationComesFirst) {
  g_registry->getOrCreate<CLogged>(&g_keyA, &createA);
  g_registry->getOrCreate<CLogged>(&g_keyB, &createBUsingC);  // makes C before B
  g_registry = nullptr;
  // The objects are finished in the order 1, 3, 2, because C is complete before the creator of B
  // makes its own object; teardown reverses that.
  EXPECT_EQ(g_destroyed, (std::vector<int>{2, 3, 1}));
}

TEST_F(GlobalObjFactoryTest, LookupOfExistingSingletonDoesNotWaitForASlowCreator) {
  P<CLogged>* existing = g_registry->getOrCreate<CLogged>(&g_keyA, &createA);
  // The fixture does not reset these two flags, so the test does it before starting the thread.
  g_slowCreatorRunning = false;
  g_releaseSlowCreator = false;
  std::thread slow([] { g_registry->getOrCreate<CLogged>(&g_keySlow, &createSlowly); });
  while (!g_slowCreatorRunning) std::this_thread::yield();
  // The slow creator is released only after this look-up, so a look-up that waited for it would
  // hang the test.
  EXPECT_EQ(g_registry->getOrCreate<CLogged>(&g_keyA, &createA), existing);
  g_releaseSlowCreator = true;
  slow.join();
}

TEST_F(GlobalObjFactoryTest, ThrowingCreatorLeavesNoEntryAndIsCalledAgain) {
  g_throwsLeft = 1;
  EXPECT_THROW(g_registry->getOrCreate<CLogged>(&g_keyThrowing, &createOrThrow), CError);
  // The failed call must leave nothing under the key, or this one would return an empty box
  // instead of calling the creator again.
  P<CLogged>* box = g_registry->getOrCreate<CLogged>(&g_keyThrowing, &createOrThrow);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isNull());
}

TEST_F(GlobalObjFactoryTest, ThrowingCreatorUnlocksTheCreationMutex) {
  g_throwsLeft = 1;
  EXPECT_THROW(g_registry->getOrCreate<CLogged>(&g_keyThrowing, &createOrThrow), CError);
  // Another thread would wait for ever if the creation mutex were still held here.
  static std::atomic<bool> created;
  created = false;
  std::thread other([] {
    g_registry->getOrCreate<CLogged>(&g_keyA, &createA);
    created = true;
  });
  // Waits at most 500 times 10 ms, about five seconds, so a blocked thread makes the test fail
  // instead of hanging it.
  for (int i = 0; i < 500 && !created; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!created) {
    other.detach();  // blocked for good; the process ends it
    FAIL() << "the other thread's creation is blocked";
  }
  other.join();
}

TEST(GlobalObjFactory, ProcessRegistryIsUsableAndStable) {
  P<CGlobalObjFactory>& first = getGlobalObjFactory();
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(&getGlobalObjFactory(), &first);
  EXPECT_FALSE(isGlobalObjFactoryDestroyed());
}
