#pragma once
#include <windows.h>

#include <exception>
#include <functional>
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

// Runs the body on a thread of its own, so the facade it builds there owns windows on
// a message queue no other test shares; failures of the body come back to the caller.
inline void onOwnThread(const std::function<void()>& body) {
  std::exception_ptr failure;
  std::thread thread([&] {
    try {
      body();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  thread.join();
  if (failure) std::rethrow_exception(failure);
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
