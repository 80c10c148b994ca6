/*
 * Checks mutual exclusion for process-local mutexes and for named ones shared through the system.
 * Attempts that must fail come from another thread or process, because the owning thread may lock
 * again. A helper program takes the named mutex and exits, with two events to keep both processes
 * in step.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "vemo/CError.h"
#include "vemo/IMutexFactory.h"
#include "vemo/Mutex.h"
#include "vemo/String.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;
using vemo::win32::WinHandle;

TEST(Mutex, LocalMutexIsReentrantAndExcludesOtherThreads) {
  Mutex mutex;
  P<IMutex> raw = mutex.get();
  raw->lock();
  // The owner now holds the mutex twice, so the first unlock below must still keep others out and
  // only the second frees it.
  ASSERT_TRUE(raw->tryLock(0));
  bool otherGotIt = true;
  // A process-local tryLock does not wait, whatever time it is given: one that waited the
  // day would hold the program up to its time limit.
  const int aDay = 24 * 60 * 60 * 1000;
  std::thread([&] { otherGotIt = raw->tryLock(aDay); }).join();
  EXPECT_FALSE(otherGotIt);
  raw->unlock();
  std::thread([&] { otherGotIt = raw->tryLock(0); }).join();
  EXPECT_FALSE(otherGotIt) << "one unlock per lock";
  raw->unlock();
  std::thread([&] {
    otherGotIt = raw->tryLock(0);
    // The thread that took the mutex must also release it, before it ends.
    if (otherGotIt) raw->unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(Mutex, MutexLockUnlocksWhenTheGuardedCodeThrows) {
  Mutex mutex;
  try {
    MutexLock lock(mutex);
    throw CError(String("inside the lock"));
  } catch (const CError&) {
  }
  bool otherGotIt = false;
  std::thread([&] {
    otherGotIt = mutex.get()->tryLock(0);
    if (otherGotIt) mutex.get()->unlock();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST(Mutex, NamedMutexExcludesAcrossProcessesAndSurvivesAbandonment) {
  // The process id in the names keeps test runs going on at the same time from sharing objects.
  std::wstring suffix = std::to_wstring(GetCurrentProcessId());
  std::wstring name = L"zeb2.test.mutex." + suffix;
  std::wstring heldName = L"zeb2.test.held." + suffix;
  std::wstring releaseName = L"zeb2.test.release." + suffix;
  // Both events are manual-reset and start unsignalled; they exist before the helper starts, so it
  // can find them by name.
  WinHandle held(CreateEventW(nullptr, TRUE, FALSE, heldName.c_str()));
  WinHandle release(CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str()));
  ASSERT_TRUE(held && release);

  std::wstring command = L"core_mutex_holder.exe " + name + L" " + heldName + L" " + releaseName;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  WinHandle child(process.hProcess);
  WinHandle childThread(process.hThread);
  ASSERT_EQ(WaitForSingleObject(held.get(), 20000), WAIT_OBJECT_0);

  P<IMutex> mine = getMutexFactory()->createGlobalMutex(String(name.c_str()));
  DWORD start = GetTickCount();
  EXPECT_FALSE(mine->tryLock(100)) << "held by the other process";
  // The limit is 80 and not 100 because GetTickCount moves in steps of some 10 to 16 ms.
  EXPECT_GE(GetTickCount() - start, 80u) << "a named tryLock waits the time it is given";

  SetEvent(release.get());
  // Waiting for the process itself, not for an event, ensures that it has ended before the mutex
  // is taken over.
  ASSERT_EQ(WaitForSingleObject(child.get(), 20000), WAIT_OBJECT_0);
  EXPECT_NO_THROW(mine->lock()) << "an abandoned mutex is taken over";
  mine->unlock();
}

TEST(Mutex, TwoObjectsWithOneNameShareTheSystemMutex) {
  std::wstring name = L"zeb2.test.shared." + std::to_wstring(GetCurrentProcessId());
  P<IMutex> first = getMutexFactory()->createGlobalMutex(String(name.c_str()));
  P<IMutex> second = getMutexFactory()->createGlobalMutex(String(name.c_str()));
  first->lock();
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = second->tryLock(50); }).join();
  EXPECT_FALSE(otherGotIt);
  first->unlock();
}
