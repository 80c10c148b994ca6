#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "../support/ErrorLog.h"
#include "../support/TestText.h"
#include "vemo/CError.h"
#include "vemo/ILogManager.h"
#include "vemo/win32/CMessageWindow.h"
#include "vemo/win32/CWindowTimer.h"

using namespace vemo;
using vemo::win32::CMessageWindow;
using vemo::win32::CWindowTimer;

// Listeners of the library's windows are called from inside DispatchMessageW (or
// SendMessageW): what they throw must be logged there and must neither end the process
// nor keep the window's other listeners from their calls.

namespace {

const UINT kProbeMessage = WM_APP + 21;
const char kWindowLogCategory[] = "vemo.win32.CMessageWindow";

class LogWatch {
 public:
  LogWatch() : log(make<testsupport::CErrorLog>()) {
    getLogManager()->addLog(String(kWindowLogCategory), log);
  }
  ~LogWatch() { getLogManager()->removeLog(String(kWindowLogCategory), log); }
  LogWatch(const LogWatch&) = delete;
  LogWatch& operator=(const LogWatch&) = delete;
  P<testsupport::CErrorLog> log;
};

// Counts its calls, or throws on each when given something to throw.
class Listener : public CObject,
                 public CMessageWindow::IMessageListener,
                 public CWindowTimer::ITimerListener {
 public:
  explicit Listener(std::function<void()> fail = nullptr) : m_fail(std::move(fail)) {}
  void onMessage(UINT message, WPARAM, LPARAM) override {
    if (message == kProbeMessage) called();
  }
  void onTimer(CWindowTimer*) override { called(); }
  int calls = 0;

 private:
  void called() {
    ++calls;
    if (m_fail) m_fail();
  }
  std::function<void()> m_fail;
};

struct FailureCase {
  const char* what;
  std::function<void()> fail;
  const char* logged;  // a part of the logged line
};

const FailureCase kFailureCases[] = {
    {"an error of the library", [] { throw CError(String("the listener broke")); },
     "the listener broke"},
    {"a standard exception", [] { throw std::runtime_error("runtime broke"); }, "runtime broke"},
    {"anything else", [] { throw 7; }, "unknown exception"},
};

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Dispatches the thread's messages until the condition holds or 5 s have passed.
void pumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < 5000) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace

TEST(WindowCallbackFailure, AThrowingMessageListenerIsLoggedAndTheOthersAreCalled) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.what);
    LogWatch watch;
    P<CMessageWindow> window = make<CMessageWindow>(nullptr);
    P<Listener> before = make<Listener>();
    P<Listener> failing = make<Listener>(c.fail);
    P<Listener> after = make<Listener>();
    // Last added first: "after", then the failing one, then "before".
    window->addMessageListener(before.get());
    window->addMessageListener(failing.get());
    window->addMessageListener(after.get());
    window->postMessage(kProbeMessage, 0, 0);
    pumpUntil([&] { return failing->calls > 0; });
    // Sent messages come back through the window procedure as well.
    SendMessageW(window->getWindowHandle(), kProbeMessage, 0, 0);
    EXPECT_EQ(2, failing->calls);
    EXPECT_EQ(2, after->calls);
    EXPECT_EQ(2, before->calls) << "the listener after the failing one is still called";
    ASSERT_EQ(2u, watch.log->errors.size());
    const std::string line = testsupport::text(watch.log->errors[0]);
    EXPECT_TRUE(contains(line, "0x8015")) << line;
    EXPECT_TRUE(contains(line, "Listener")) << line;
    EXPECT_TRUE(contains(line, c.logged)) << line;
    window->removeMessageListener(before.get());
    window->removeMessageListener(failing.get());
    window->removeMessageListener(after.get());
  }
}

TEST(WindowCallbackFailure, AThrowingTimerListenerIsLoggedAndTheTimerKeepsTicking) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.what);
    LogWatch watch;
    P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 10);
    P<Listener> counter = make<Listener>();
    P<Listener> failing = make<Listener>(c.fail);
    // The failing listener, added last, is called first at every tick.
    timer->addTimerListener(counter.get());
    timer->addTimerListener(failing.get());
    timer->start();
    pumpUntil([&] { return counter->calls >= 3; });
    timer->stop();
    EXPECT_GE(counter->calls, 3);
    EXPECT_EQ(counter->calls, failing->calls) << "the failing listener stays and is called again";
    ASSERT_EQ(static_cast<size_t>(failing->calls), watch.log->errors.size());
    const std::string line = testsupport::text(watch.log->errors[0]);
    EXPECT_TRUE(contains(line, "0x0113")) << line;  // WM_TIMER
    EXPECT_TRUE(contains(line, c.logged)) << line;
    timer->removeTimerListener(counter.get());
    timer->removeTimerListener(failing.get());
  }
}
