/*
 * Drives a window timer with real Windows messages and checks what its listeners recorded. A test
 * makes the timer, adds listeners, then either pumps the thread's queue or posts and sends
 * WM_TIMER itself. Posted ticks arrive only while the thread that owns the window dispatches
 * messages, so waits go through the pump helpers instead of sleeping. TickCounter hears the
 * timer's ticks and MessageCounter hears raw window messages, which shows the messages the timer
 * keeps to itself. Tests that add listeners remove them before they end.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <vector>

#include "Win32TestSupport.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/win32/CWindowTimer.h"

using namespace vemo;
using vemo::win32::CMessageWindow;
using vemo::win32::CWindowTimer;

namespace {

// Entry n of ticks and entry n of threads describe the same call. Nothing is locked, so a test
// reads them on the dispatching thread or after that thread was joined.
class TickCounter : public CObject, public CWindowTimer::ITimerListener {
 public:
  // Two counters given the same vector and different names record in which order they were called;
  // without a vector the name is not used.
  explicit TickCounter(std::vector<char>* order = nullptr, char name = 0)
      : m_order(order), m_name(name) {}
  void onTimer(CWindowTimer* timer) override {
    ticks.push_back(GetTickCount());
    threads.push_back(GetCurrentThreadId());
    lastTimer = timer;
    if (m_order) m_order->push_back(m_name);
  }
  std::vector<DWORD> ticks;
  std::vector<DWORD> threads;
  CWindowTimer* lastTimer = nullptr;

 private:
  std::vector<char>* m_order;
  char m_name;
};

// Stays at 0 as long as the timer handles WM_TIMER itself and does not pass it on to the message
// listeners.
class MessageCounter : public CObject, public CMessageWindow::IMessageListener {
 public:
  void onMessage(UINT message, WPARAM, LPARAM) override {
    if (message == WM_TIMER) ++timerMessages;
  }
  int timerMessages = 0;
};

const char kIntervalRule[] = "window timer intervals have to be >=0";

// A tail longer than the text makes from negative, and the && then skips substring. With a text of
// 10 units and a tail of 4, the part from 6 on is compared.
bool endsWith(const String& text, const char* tail) {
  String end(tail);
  int from = text.getLength() - end.getLength();
  return from >= 0 && text.substring(from).equals(end);
}

}  // namespace

TEST(WindowTimer, IntervalsOfZeroOrLessAreRefusedAndLeaveTheIntervalAlone) {
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 0);
  EXPECT_EQ(0, timer->getInterval()) << "an interval of 0 at construction sets none";
  // A nonzero interval is set first, so a setter that stored the refused value before throwing
  // would show in the loop below.
  timer->setInterval(1);
  EXPECT_EQ(1, timer->getInterval());
  for (int refused : {0, -5}) {
    SCOPED_TRACE(refused);
    EXPECT_THROW(timer->setInterval(refused), CInvalidArgError);
    EXPECT_EQ(1, timer->getInterval());
  }
  EXPECT_FALSE(timer->isRunning());
}

TEST(WindowTimer, RefusalNamesTheIntervalRule) {
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 0);
  try {
    timer->setInterval(0);
    FAIL() << "an interval of 0 was accepted";
  } catch (const CInvalidArgError& error) {
    EXPECT_TRUE(error.getArgument().equals(kIntervalRule));
    EXPECT_TRUE(error.getMethod().isNull()) << "no method is named";
    // The description may carry other words before the rule, so only its end is compared.
    EXPECT_TRUE(endsWith(error.getDescription(), kIntervalRule))
        << static_cast<const char*>(String::toUTF8Z(error.getDescription()).getData());
  }
}

TEST(WindowTimer, ConstructorTakesAPositiveIntervalAndRefusesANegativeOne) {
  EXPECT_EQ(250, make<CWindowTimer>(nullptr, 250)->getInterval());
  EXPECT_FALSE(make<CWindowTimer>(nullptr, 250)->isRunning()) << "constructing does not start";
  EXPECT_THROW(make<CWindowTimer>(nullptr, -1), CInvalidArgError);
}

TEST(WindowTimer, NewIntervalOnAStoppedTimerDoesNotStartIt) {
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 0);
  P<TickCounter> counter = make<TickCounter>();
  timer->addTimerListener(counter);
  timer->setInterval(30);
  // 200 ms is more than six intervals of 30 ms, so a timer started by setInterval would have
  // ticked by now.
  testsupport::pumpMessagesFor(200);
  EXPECT_TRUE(counter->ticks.empty());
  EXPECT_FALSE(timer->isRunning());
  timer->removeTimerListener(counter);
}

TEST(WindowTimer, TicksAtItsIntervalOnItsOwnThreadAndStopsWhenKilled) {
  const int interval = 50;
  const size_t wanted = 5;
  DWORD timerThread = 0;
  std::vector<DWORD> ticks, threads;
  size_t ticksAfterStop = 0;
  bool stillQueued = true;
  CWindowTimer* reported = nullptr;
  CWindowTimer* created = nullptr;
  DWORD started = 0;
  // The window belongs to the thread that makes it, so making, pumping, stopping and removing all
  // happen here. The outer locals need no lock because the test reads them only after join.
  std::thread owner([&] {
    timerThread = GetCurrentThreadId();
    P<CWindowTimer> timer = make<CWindowTimer>(nullptr, interval);
    created = timer.get();
    P<TickCounter> counter = make<TickCounter>();
    timer->addTimerListener(counter);
    // Taken before start, so the time measured up to a tick cannot come out shorter than the
    // timer's own wait.
    started = GetTickCount();
    timer->start();
    testsupport::pumpMessagesUntil([&] { return counter->ticks.size() >= wanted; }, 10000);
    timer->stop();
    // Looked up before the next pump, which would dispatch a leftover tick and empty the queue.
    stillQueued = testsupport::hasQueuedMessage(timer->getWindowHandle(), WM_TIMER, WM_TIMER);
    size_t atStop = counter->ticks.size();
    testsupport::pumpMessagesFor(4 * interval);
    ticksAfterStop = counter->ticks.size() - atStop;
    ticks = counter->ticks;
    threads = counter->threads;
    reported = counter->lastTimer;
    timer->removeTimerListener(counter);
  });
  owner.join();
  ASSERT_GE(ticks.size(), wanted);
  for (DWORD thread : threads) EXPECT_EQ(timerThread, thread);
  EXPECT_NE(GetCurrentThreadId(), timerThread);
  // Only the two addresses are compared; neither pointer is followed once the thread has ended.
  EXPECT_EQ(created, reported) << "each tick names its timer";
  // Ticks never come faster than the interval: the n-th tick is handled no sooner than n
  // intervals after the start (the clock's own step aside), however late a busy machine
  // handles any of them.
  const DWORD clockStep = 20;
  // For n = 3 the tick must come at least 150 - 20 = 130 ms after the start. The subtraction is
  // unsigned, so the interval has to stay above the clock step: for n = 1 it gives 30.
  for (size_t n = 1; n <= ticks.size(); ++n) {
    EXPECT_GE(ticks[n - 1] - started, static_cast<DWORD>(n * interval) - clockStep) << "tick " << n;
  }
  EXPECT_FALSE(stillQueued) << "stopping drops queued ticks";
  EXPECT_EQ(0u, ticksAfterStop);
}

TEST(WindowTimer, NewIntervalRestartsARunningTimer) {
  // With a minute between ticks, two ticks within the 5 s below can come only from the new
  // interval.
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 60000);
  P<TickCounter> counter = make<TickCounter>();
  timer->addTimerListener(counter);
  timer->start();
  ASSERT_TRUE(timer->isRunning());
  timer->setInterval(20);
  EXPECT_TRUE(timer->isRunning());
  EXPECT_TRUE(testsupport::pumpMessagesUntil([&] { return counter->ticks.size() >= 2; }, 5000));
  timer->removeTimerListener(counter);
}

TEST(WindowTimer, TicksThatPiledUpCollapseIntoOne) {
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 60000);  // no tick of its own in time
  std::vector<char> order;
  P<TickCounter> a = make<TickCounter>(&order, 'A');
  P<TickCounter> b = make<TickCounter>(&order, 'B');
  timer->addTimerListener(a);
  timer->addTimerListener(b);
  timer->start();
  HWND window = timer->getWindowHandle();
  // Three separate ticks would leave six letters in order; the collapsed one leaves two.
  for (int i = 0; i < 3; ++i) PostMessageW(window, WM_TIMER, CWindowTimer::kTimerId, 0);
  testsupport::pumpMessagesFor(100);
  EXPECT_EQ((std::vector<char>{'B', 'A'}), order) << "one tick, last added listener first";

  PostMessageW(window, WM_TIMER, CWindowTimer::kTimerId, 0);
  timer->stop();
  EXPECT_FALSE(testsupport::hasQueuedMessage(window, WM_TIMER, WM_TIMER))
      << "stopping drops the ticks already queued";
  timer->removeTimerListener(a);
  timer->removeTimerListener(b);
}

TEST(WindowTimer, ForeignOrStaleTimerMessagesTickNobodyAndReachNoMessageListener) {
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 60000);
  P<TickCounter> counter = make<TickCounter>();
  P<MessageCounter> messages = make<MessageCounter>();
  timer->addTimerListener(counter);
  timer->addMessageListener(messages);
  HWND window = timer->getWindowHandle();
  // Sent on the window's own thread, the message runs the window procedure at once and skips the
  // queue, so its effect can be checked on the next line.
  EXPECT_EQ(0, SendMessageW(window, WM_TIMER, CWindowTimer::kTimerId, 0)) << "not running";
  timer->start();
  EXPECT_EQ(0, SendMessageW(window, WM_TIMER, 5, 0)) << "another identifier";
  EXPECT_TRUE(counter->ticks.empty());
  // The same message counts once the timer runs and the identifier fits, which shows that the two
  // before it were ignored for their state and identifier.
  EXPECT_EQ(0, SendMessageW(window, WM_TIMER, CWindowTimer::kTimerId, 0));
  EXPECT_EQ(1u, counter->ticks.size());
  EXPECT_EQ(0, messages->timerMessages);
  timer->removeTimerListener(counter);
  timer->removeMessageListener(messages);
}

TEST(WindowTimer, OtherMessagesReachTheMessageListeners) {
  P<CWindowTimer> timer = make<CWindowTimer>(nullptr, 0);
  struct Listener : CObject, CMessageWindow::IMessageListener {
    int heard = 0;
    // The comparison adds 1 for the awaited message and 0 for the others the window may receive.
    void onMessage(UINT message, WPARAM, LPARAM) override { heard += message == WM_APP + 3; }
  };
  P<Listener> listener = make<Listener>();
  timer->addMessageListener(listener);
  SendMessageW(timer->getWindowHandle(), WM_APP + 3, 0, 0);
  EXPECT_EQ(1, listener->heard);
  // Removing a listener that was never added answers false.
  EXPECT_FALSE(timer->removeTimerListener(make<TickCounter>()));
  timer->removeMessageListener(listener);
}
