/*
 * Checks what happens when a listener list changes while it is being walked, for the message
 * listeners of CMessageWindow and the timer listeners of CWindowTimer. Each test wraps its object
 * in a Walked and hands it to runWalkCases, which plays the same table of cases on both. The
 * listeners note their calls as letters, so the expected text shows order and omissions at once.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "vemo/win32/CMessageWindow.h"
#include "vemo/win32/CWindowTimer.h"

using namespace vemo;
using vemo::win32::CMessageWindow;
using vemo::win32::CWindowTimer;

namespace {

const UINT kWalkMessage = WM_APP + 11;

// The listener lists of one window: a message window's message listeners or a window
// timer's timer listeners, driven the same way.
struct Walked {
  std::function<void(IBase*)> add;
  std::function<void(IBase*)> remove;
  std::function<void()> walk;
};

// Notes its name on each call and then does what the case asks of it.
class Listener : public CObject,
                 public CMessageWindow::IMessageListener,
                 public CWindowTimer::ITimerListener {
 public:
  Listener(std::string* calls, char name) : m_calls(calls), m_name(name) {}
  void onMessage(UINT message, WPARAM, LPARAM) override {
    if (message == kWalkMessage) called();
  }
  void onTimer(CWindowTimer*) override { called(); }
  std::function<void()> onCall;

 private:
  void called() {
    *m_calls += m_name;
    if (onCall) {
      // Copied and cleared before the call, so the action runs once and the function object stays
      // alive while it runs.
      std::function<void()> once = onCall;
      onCall = nullptr;
      once();
    }
  }
  std::string* m_calls;
  char m_name;
};

struct WalkCase {
  const char* what;
  char actor;   // the listener that acts during its call
  char action;  // 'r' removes, 'a' adds the fourth listener D
  char target;  // the listener removed
  const char* calls;
};

// The walk goes from the listener added last to the first, so undisturbed it gives "CBA". When C
// removes A, B is still called and the result is "CB"; when B removes C, C was already called and
// A must not be skipped, so it stays "CBA".
const WalkCase kWalkCases[] = {
    {"the last removes the first", 'C', 'r', 'A', "CB"},
    {"the last removes the middle", 'C', 'r', 'B', "CA"},
    {"the middle removes the first", 'B', 'r', 'A', "CB"},
    {"the middle removes one already called", 'B', 'r', 'C', "CBA"},
    {"the last removes itself", 'C', 'r', 'C', "CBA"},
    {"the first removes itself", 'A', 'r', 'A', "CBA"},
    {"one added during the walk waits for the next", 'C', 'a', 'D', "CBA"},
};

void runWalkCases(const Walked& list) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(c.what);
    std::string calls;
    P<Listener> listeners[4] = {make<Listener>(&calls, 'A'), make<Listener>(&calls, 'B'),
                                make<Listener>(&calls, 'C'), make<Listener>(&calls, 'D')};
    auto named = [&](char name) { return listeners[name - 'A'].get(); };
    for (char name : {'A', 'B', 'C'}) list.add(static_cast<IBase*>(named(name)));
    IBase* target = static_cast<IBase*>(named(c.target));
    named(c.actor)->onCall = [&list, target, &c] {
      if (c.action == 'a') {
        list.add(target);
      } else {
        list.remove(target);
      }
    };
    list.walk();
    EXPECT_EQ(c.calls, calls);
    // The next case uses the same list, so it must be emptied. Removing a listener that is not in
    // it has to be harmless, as with D in the removal cases.
    for (P<Listener>& listener : listeners) list.remove(static_cast<IBase*>(listener.get()));
  }
}

}  // namespace

TEST(ListenerWalk, MessageListenersPresentAtTheStartAreEachCalledOnceUnlessRemovedFirst) {
  P<CMessageWindow> window = make<CMessageWindow>(nullptr);
  Walked list;
  list.add = [&](IBase* l) { window->addMessageListener(dynamic_cast<Listener*>(l)); };
  list.remove = [&](IBase* l) { window->removeMessageListener(dynamic_cast<Listener*>(l)); };
  // SendMessageW to a window of the same thread runs its window procedure before returning, so the
  // walk is over when the calls are compared.
  list.walk = [&] { SendMessageW(window->getWindowHandle(), kWalkMessage, 0, 0); };
  runWalkCases(list);
}

TEST(ListenerWalk, TimerListenersPresentAtTheStartAreEachCalledOnceUnlessRemovedFirst) {
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 0);
  // Long enough that Windows never ticks by itself; the test sends the ticks.
  timer->setInterval(1000000);
  timer->start();
  ASSERT_TRUE(timer->isRunning());
  Walked list;
  list.add = [&](IBase* l) { timer->addTimerListener(dynamic_cast<Listener*>(l)); };
  list.remove = [&](IBase* l) { timer->removeTimerListener(dynamic_cast<Listener*>(l)); };
  // WM_TIMER carries the timer id in its first parameter, so this arrives like a real tick.
  list.walk = [&] { SendMessageW(timer->getWindowHandle(), WM_TIMER, CWindowTimer::kTimerId, 0); };
  runWalkCases(list);
  timer->stop();
}
