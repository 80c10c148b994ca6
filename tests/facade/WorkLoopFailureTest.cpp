#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../support/ErrorLog.h"
#include "../support/TestText.h"
#include "FacadeTestSupport.h"
#include "vemo/CError.h"
#include "vemo/ILogManager.h"

using namespace vemo;
using namespace vemo::win32;
using namespace facadetest;

namespace {

const char kFacadeLogCategory[] = "vemo.win32.CSystem";

using testsupport::CErrorLog;

// Registers the log for the facade's category for the scope of a test.
class LogWatch {
 public:
  LogWatch() : log(make<CErrorLog>()) { getLogManager()->addLog(String(kFacadeLogCategory), log); }
  ~LogWatch() { getLogManager()->removeLog(String(kFacadeLogCategory), log); }
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;
  P<CErrorLog> log;
};

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// The passes run from the timer's messages inside DispatchMessageW, as in a host.
TEST(WorkLoopFailure, AThrowingWorkerIsLoggedByClassAndEveryPassGoesOnWithTheOthers) {
  onOwnThreadWithin(kLoopLimitSeconds, "a quit after three passes past a throwing worker", [] {
    LogWatch watch;
    P<CSystem> system = make<CSystem>();
    P<CWorker> counter;
    counter = make<CWorker>(5, [&] {
      if (counter->works == 3) system->requestQuit();
    });
    P<CWorker> failing = make<CWorker>(5, [] { throw CError(String("the worker broke")); });
    // The failing worker, added last, works first in each pass.
    system->addWorker(counter.get());
    system->addWorker(failing.get());
    system->workerChanged(failing.get());
    system->runWorkLoop();
    // A pass pumps pending messages, so on a busy machine a timer tick waiting there
    // runs a nested pass after the quit was asked for: count passes, not a fixed three.
    EXPECT_GE(counter->works, 3);
    EXPECT_EQ(counter->works, failing->works)
        << "the worker after the failing one ran in every pass, and the failing worker stays";
    ASSERT_EQ(static_cast<size_t>(failing->works), watch.log->errors.size());
    const std::string line = testsupport::text(watch.log->errors[0]);
    EXPECT_TRUE(contains(line, "worker")) << line;
    EXPECT_TRUE(contains(line, "facadetest::CWorker")) << line;
    EXPECT_TRUE(contains(line, "Error: the worker broke")) << line;
    system->removeWorker(failing.get());
    system->removeWorker(counter.get());
  });
}

TEST(WorkLoopFailure, AThrowingActionIsLoggedByClassAndTheActionsAfterItRun) {
  onOwnThreadWithin(kLoopLimitSeconds, "the quit of the action after a throwing one", [] {
    LogWatch watch;
    P<CSystem> system = make<CSystem>();
    Events events;
    system->postAction(make<CAction>([] { throw std::runtime_error("the action broke"); }).get());
    system->postAction(make<CAction>([&] {
                         events.push_back("after");
                         system->requestQuit();
                       }).get());
    system->runWorkLoop();
    EXPECT_EQ((Events{"after"}), events);
    ASSERT_EQ(1u, watch.log->errors.size());
    const std::string line = testsupport::text(watch.log->errors[0]);
    EXPECT_TRUE(contains(line, "action")) << line;
    EXPECT_TRUE(contains(line, "facadetest::CAction")) << line;
    EXPECT_TRUE(contains(line, "the action broke")) << line;
  });
}

TEST(WorkLoopFailure, AThrowingIdleCallbackIsLoggedAndTheCallbacksAfterItRun) {
  onOwnThreadWithin(kLoopLimitSeconds, "a quit from a pass after a throwing idle callback", [] {
    LogWatch watch;
    P<CSystem> system = make<CSystem>();
    IdleCounter after;
    addIdleCallback(system.get(), &after);
    // At the head of the list: called first.
    IdleCallbackList* list = system->getIdleCallbacks();
    *list = new IdleCallback{nullptr, false, [](void*) { throw std::runtime_error("idle broke"); },
                             nullptr, *list};
    // An action makes the pass call the idle callbacks; it ends the loop after the pass.
    system->postAction(make<CAction>([&] { system->requestQuit(); }).get());
    system->runWorkLoop();
    EXPECT_GE(after.calls, 1);
    ASSERT_FALSE(watch.log->errors.empty());
    const std::string line = testsupport::text(watch.log->errors[0]);
    EXPECT_TRUE(contains(line, "idle callback")) << line;
    EXPECT_TRUE(contains(line, "idle broke")) << line;
  });
}

// A host's own loop dispatches the facade's timer; the pass then pumps the thread's
// pending messages, so a message handler is called from inside that DispatchMessageW.
TEST(WorkLoopFailure, AThrowingMessageHandlerInAPassIsLoggedAndTheLoopGoesOn) {
  onOwnThreadWithin(kLoopLimitSeconds, "a pass after a throwing message handler", [] {
    const UINT probe = WM_APP + 31;
    P<testsupport::CErrorLog> windowLog = make<testsupport::CErrorLog>();
    getLogManager()->addLog(String("vemo.win32.CMessageWindow"), windowLog);
    P<CSystem> system = make<CSystem>();
    P<CMessageHandler> handler = make<CMessageHandler>([probe](MSG& message) -> bool {
      if (message.message == probe) throw CError(String("the handler broke"));
      return false;
    });
    system->addMessageHandler(handler.get());
    bool actionRan = false;
    PostThreadMessageW(GetCurrentThreadId(), probe, 0, 0);
    system->postAction(make<CAction>([&] { actionRan = true; }).get());
    const DWORD start = GetTickCount();
    while (!actionRan && GetTickCount() - start < 5000) {
      MSG message;
      // Only the timer's messages: the probe is left for the pass to pump.
      while (PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
        DispatchMessageW(&message);
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    system->removeMessageHandler(handler.get());
    getLogManager()->removeLog(String("vemo.win32.CMessageWindow"), windowLog);
    EXPECT_TRUE(actionRan) << "a later pass runs the queued action";
    ASSERT_EQ(1u, windowLog->errors.size());
    const std::string line = testsupport::text(windowLog->errors[0]);
    EXPECT_TRUE(contains(line, "the handler broke")) << line;
  });
}
