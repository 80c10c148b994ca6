#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IAction.h"
#include "vemo/IWorkLoopListener.h"
#include "vemo/IWorker.h"
#include "vemo/IWorkerManager.h"
#include "vemo/IdleCallback.h"
#include "vemo/P.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/IWin32SystemMessageHandler.h"

namespace facadetest {

typedef std::vector<std::string> Events;

// The exit code of a program that ended itself because a test body hung.
const UINT kHungExitCode = 3;

// How long a test body may run before the program ends itself, when nothing more
// telling is known about it.
const int kBodyLimitSeconds = 60;
// How long a test may wait for a work loop that should end within a few passes.
const int kLoopLimitSeconds = 20;

// Runs the body on a thread of its own, so the facade it builds there owns windows on
// a message queue no other test shares; failures of the body come back to the caller.
// A body that has not returned within the limit ends the whole program with a message
// that says what did not happen: a loop that never ends can be neither stopped nor
// left behind, and would otherwise hold the run until its outer time limit.
inline void onOwnThreadWithin(int seconds, const char* expectation,
                              const std::function<void()>& body) {
  std::exception_ptr failure;
  std::promise<void> ended;
  std::thread thread([&] {
    try {
      body();
    } catch (...) {
      failure = std::current_exception();
    }
    ended.set_value();
  });
  if (ended.get_future().wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "%s.%s: %s did not happen within %d s; the program ends here\n",
                 test ? test->test_suite_name() : "?", test ? test->name() : "?", expectation,
                 seconds);
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kHungExitCode);
  }
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

inline void onOwnThread(const std::function<void()>& body) {
  onOwnThreadWithin(kBodyLimitSeconds, "the end of the test's body", body);
}

class CAction : public vemo::CObject, public vemo::IAction {
 public:
  explicit CAction(std::function<void()> run) : m_run(std::move(run)) {}
  void execute() override { m_run(); }

 private:
  std::function<void()> m_run;
};

class CWorker : public vemo::CObject, public vemo::IWorker {
 public:
  explicit CWorker(int interval, std::function<void()> onWork = nullptr)
      : m_interval(interval), m_onWork(std::move(onWork)) {}
  void work() override {
    ++works;
    if (m_onWork) m_onWork();
  }
  int getInterval() override { return m_interval; }
  void addedTo(vemo::IWorkerManager*) override {}
  bool removedFrom(vemo::IWorkerManager*) override {
    ++removals;
    return true;
  }
  void setInterval(int interval) { m_interval = interval; }

  int works = 0;
  int removals = 0;

 private:
  int m_interval;
  std::function<void()> m_onWork;
};

class CIdleListener : public vemo::CObject, public vemo::IWorkLoopListener {
 public:
  explicit CIdleListener(std::function<void()> onIdle) : m_onIdle(std::move(onIdle)) {}
  void onIdle() override { m_onIdle(); }

 private:
  std::function<void()> m_onIdle;
};

class CMessageHandler : public vemo::CObject, public vemo::win32::IWin32SystemMessageHandler {
 public:
  explicit CMessageHandler(std::function<bool(MSG&)> handle) : m_handle(std::move(handle)) {}
  bool handleMessage(MSG& message) override { return m_handle(message); }

 private:
  std::function<bool(MSG&)> m_handle;
};

// Counts its calls; put on a facade's idle-callback list, which frees the node.
struct IdleCounter {
  int calls = 0;
  static void call(void* context) { ++static_cast<IdleCounter*>(context)->calls; }
};

inline void addIdleCallback(vemo::ISystem* system, IdleCounter* counter,
                            vemo::IBase* heldObject = nullptr) {
  vemo::IdleCallbackList* list = system->getIdleCallbacks();
  if (heldObject) heldObject->addRef();
  *list =
      new vemo::IdleCallback{heldObject, heldObject != nullptr, &IdleCounter::call, counter, *list};
}

// Runs its body when called; put on a facade's idle-callback list, which frees the node.
struct IdleCall {
  std::function<void()> body;
  static void call(void* context) { static_cast<IdleCall*>(context)->body(); }
};

inline void addIdleCall(vemo::ISystem* system, IdleCall* call) {
  vemo::IdleCallbackList* list = system->getIdleCallbacks();
  *list = new vemo::IdleCallback{nullptr, false, &IdleCall::call, call, *list};
}

// Gives the facade's timer an interval so long that no tick comes while a test runs:
// a thread waiting for window messages then waits for the test's own.
class QuietTimer {
 public:
  explicit QuietTimer(vemo::win32::CSystem* system)
      : m_system(system), m_worker(vemo::make<CWorker>(kInterval)) {
    m_system->addWorker(m_worker.get());
    m_system->workerChanged(m_worker.get());
  }
  ~QuietTimer() { m_system->removeWorker(m_worker.get()); }
  QuietTimer(const QuietTimer&) = delete;
  QuietTimer& operator=(const QuietTimer&) = delete;

  static const int kInterval = 600000;

 private:
  vemo::win32::CSystem* m_system;
  vemo::P<CWorker> m_worker;
};

}  // namespace facadetest
