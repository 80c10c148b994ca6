/*
 * Runs routines on real threads made by the thread manager and checks their ids, priorities,
 * joining and clean-up. Routines leave their results in objects that the test reads after join, or
 * in atomic flags where a destructor may run on another thread. Signals hold a routine back until
 * the test has done its part. Note that join(0) waits without limit, while a signal's wait does so
 * for -1 and returns at once for 0.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../support/ErrorLog.h"
#include "vemo/CError.h"
#include "vemo/CObject.h"
#include "vemo/CThreadLocalStorage.h"
#include "vemo/ILogManager.h"
#include "vemo/ISignalFactory.h"
#include "vemo/IThreadManager.h"
#include "vemo/win32/CThreadImpl.h"

using namespace vemo;

namespace {
// A routine target that records what its thread saw.
class CWork : public CObject {
 public:
  explicit CWork(int sleepMs = 0) : m_sleepMs(sleepMs), m_threadId(0), m_ran(false) {}
  void run() {
    if (m_sleepMs) Sleep(m_sleepMs);
    m_threadId = getThreadManager()->getCurrentThreadId();
    m_wasMain = getThreadManager()->isMainThread();
    // Set last, so whoever sees it true also sees the id and the main-thread answer.
    m_ran = true;
  }
  int m_sleepMs;
  std::atomic<uint64_t> m_threadId;
  std::atomic<bool> m_ran;
  // Starts as true, the wrong answer for a worker, so a routine that never stored its result fails
  // the check.
  std::atomic<bool> m_wasMain{true};
};

// Tells when the last reference goes.
class CWatched : public CObject {
 public:
  // The flag must outlive the object, as the destructor writes to it, possibly on the worker
  // thread.
  explicit CWatched(std::atomic<bool>* destroyed) : m_destroyed(destroyed) {}
  ~CWatched() override { *m_destroyed = true; }

 private:
  std::atomic<bool>* m_destroyed;
};

using testsupport::CErrorLog;

// The thread needs no separate start call. Callers keep their own reference to the work, since
// they read its fields after the join.
P<IThread> start(CWork* work) {
  return getThreadManager()->createThread(makeMemberRoutine<CWork, &CWork::run>(work));
}
}  // namespace

TEST(Thread, StartAndJoinRunTheRoutineOnItsOwnThread) {
  P<CWork> work = make<CWork>();
  P<IThread> thread = start(work);
  thread->join(0);
  EXPECT_TRUE(work->m_ran);
  EXPECT_EQ(thread->getThreadId(), work->m_threadId.load());
  EXPECT_NE(getThreadManager()->getCurrentThreadId(), work->m_threadId.load());
  // Windows thread ids have 32 bits, so the upper half of the 64-bit id has to be empty.
  EXPECT_EQ(0u, thread->getThreadId() >> 32);
  thread->join(0);  // the finish signal stays set
}

TEST(Thread, JoinWithALimitThatRunsOutThrowsAndTheThreadGoesOn) {
  P<CWork> work = make<CWork>(1000);
  P<IThread> thread = start(work);
  try {
    // The routine sleeps for 1000 ms, so a limit of 10 ms runs out long before it ends.
    thread->join(10);
    FAIL() << "join returned before the routine ended";
  } catch (const CError& error) {
    EXPECT_EQ(String("timeout for thread join reached"), error.getDescription());
    EXPECT_EQ(String("Error"), error.getName());
  }
  // A join that timed out leaves the thread usable: a second join still waits for the routine's
  // real end.
  thread->join(0);
  EXPECT_TRUE(work->m_ran);
}

TEST(Thread, PriorityLevels) {
  struct Case {
    const char* what;
    int level;
    int windowsPriority;
  };
  const Case cases[] = {
      {"idle", 0, THREAD_PRIORITY_IDLE},
      {"lowest", 1, THREAD_PRIORITY_LOWEST},
      {"below normal", 2, THREAD_PRIORITY_BELOW_NORMAL},
      {"normal", 3, THREAD_PRIORITY_NORMAL},
      {"above normal", 4, THREAD_PRIORITY_ABOVE_NORMAL},
      {"highest", 5, THREAD_PRIORITY_HIGHEST},
      {"time critical", 6, THREAD_PRIORITY_TIME_CRITICAL},
      {"above the range gives normal", 7, THREAD_PRIORITY_NORMAL},
      {"negative gives normal", -1, THREAD_PRIORITY_NORMAL},
  };
  // Each routine reads its own priority once the main thread has set it.
  struct Probe {
    P<ISignal> go = getSignalFactory()->createSignal();
    // Outside the priorities in the table, which run from -15 to 15, so an unwritten result cannot
    // match.
    int seen = 99;
  };
  ThreadRoutine routine;
  routine.function = [](void* raw) {
    Probe* probe = static_cast<Probe*>(raw);
    // Without this wait the routine could read its priority before the main thread has set it.
    probe->go->wait(-1);
    probe->seen = GetThreadPriority(GetCurrentThread());
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.windowsPriority, win32::CThreadImpl::windowsPriorityOf(c.level)) << c.what;
    Probe probe;
    routine.context = &probe;
    P<IThread> thread = getThreadManager()->createThread(routine);
    EXPECT_NE(0, thread->setPriority(c.level)) << c.what;
    probe.go->set();
    // The routine works on a raw pointer to this pass's probe, so it must be finished before the
    // probe goes out of scope.
    thread->join(0);
    EXPECT_EQ(c.windowsPriority, probe.seen) << c.what << ": the running thread's priority";
  }
}

TEST(Thread, MainThreadIsTheProcessFirstThread) {
  // gtest runs on the process's first thread.
  EXPECT_TRUE(getThreadManager()->isMainThread());
  P<CWork> work = make<CWork>();
  start(work)->join(0);
  EXPECT_FALSE(work->m_wasMain);
}

TEST(Thread, ThreadObjectLivesUntilItsRoutineEnds) {
  std::atomic<bool> destroyed{false};
  P<CWatched> target = make<CWatched>(&destroyed);
  P<ISignal> release = getSignalFactory()->createSignal();
  ThreadRoutine routine;
  routine.object = target;
  // Makes the thread object keep the target alive. The local routine is still in scope when the
  // target is expected to be gone, so its object field must not count as a reference.
  routine.held = true;
  routine.function = [](void* raw) { static_cast<ISignal*>(raw)->wait(-1); };
  // Converted to ISignal* first, because the routine casts the void pointer back to exactly that
  // type.
  routine.context = static_cast<ISignal*>(release);
  P<IThread> thread = getThreadManager()->createThread(routine);
  target = nullptr;
  thread = nullptr;
  // Gives a wrongly early release time to show while the routine is still blocked.
  Sleep(50);
  EXPECT_FALSE(destroyed) << "the running thread holds the thread object, which holds the target";
  // The test gave up the thread object, so there is nothing left to join and it polls the flag
  // instead.
  release->set();
  // A deadline a busy machine cannot miss: the routine ends as soon as it runs again.
  const DWORD released = GetTickCount();
  while (!destroyed && GetTickCount() - released < 20000) Sleep(5);
  EXPECT_TRUE(destroyed) << "released with the thread object at the end of the routine";
}

TEST(Thread, StorageEntryIsRemovedWhenTheThreadEnds) {
  std::atomic<bool> destroyed{false};
  struct Context {
    std::atomic<bool>* destroyed;
  } context{&destroyed};
  ThreadRoutine routine;
  routine.function = [](void* raw) {
    // This reference ends with the routine, so from then on the storage entry alone keeps the
    // object.
    P<CWatched> object = make<CWatched>(static_cast<Context*>(raw)->destroyed);
    getThreadLocalStorage()->setObject(object);
  };
  routine.context = &context;
  // The entry has to be removed before the finish signal is set; in the other order join could
  // return with the object still alive.
  getThreadManager()->createThread(routine)->join(0);
  EXPECT_TRUE(destroyed) << "the thread's entry and its objects are gone once join returns";
}

TEST(Thread, RoutineThatThrowsStillEndsTheThreadCleanly) {
  std::atomic<bool> destroyed{false};
  struct Context {
    std::atomic<bool>* destroyed;
  } context{&destroyed};
  ThreadRoutine routine;
  routine.function = [](void* raw) {
    P<CWatched> object = make<CWatched>(static_cast<Context*>(raw)->destroyed);
    getThreadLocalStorage()->setObject(object);
    throw CError(String("routine failed on purpose"));
  };
  routine.context = &context;
  P<CErrorLog> log = make<CErrorLog>();
  // Registered before the thread exists, so the message cannot come too early to be caught, and
  // taken out after the join.
  getLogManager()->addLog(String(), log);
  P<IThread> thread = getThreadManager()->createThread(routine);
  // With a limit, a thread that never signals its end makes join throw instead of hanging the
  // test.
  thread->join(5000);
  getLogManager()->removeLog(String(), log);
  EXPECT_TRUE(destroyed) << "the thread's storage entry is removed all the same";
  EXPECT_EQ(String("CThreadImpl: the thread's routine failed: Error: routine failed on purpose"),
            log->lastError());
}

TEST(ThreadManager, YieldSleepsOneMillisecondOnlyWhenAskedForLonger) {
  using Clock = std::chrono::steady_clock;
  auto elapsedMs = [](Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
  };
  Clock::time_point start = Clock::now();
  // Twenty sleeps of 1 ms should take about 20 ms; asking for 10 leaves room for coarse timers.
  // Plain yields would normally finish far sooner.
  for (int i = 0; i < 20; ++i) getThreadManager()->yield(true);
  EXPECT_GE(elapsedMs(start), 10);
  getThreadManager()->yield(false);
  start = Clock::now();
  getThreadManager()->sleep(30);
  EXPECT_GE(elapsedMs(start), 25);
  EXPECT_EQ(GetCurrentThreadId(), getThreadManager()->getCurrentThreadId());
}
