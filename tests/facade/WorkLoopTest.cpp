/*
 * Checks the facade's work loop by driving it and recording what runs, in which order and on which
 * thread. Facades are built on a thread of their own, because thread messages, WM_QUIT and the
 * timer's messages belong to one thread's queue. The pass tests switch the windows off and call
 * work() by hand, so a pass handles just what the test queued. The loop tests keep the window and
 * run runWorkLoop(), often with QuietTimer holding the ticks off, so a wake-up has to come from
 * the event under test. Callbacks capture locals of the test body by reference, so loops must have
 * ended and helper threads been joined before the body returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "FacadeTestSupport.h"

using namespace vemo;
using namespace vemo::win32;
using namespace facadetest;

namespace {

// How long a loop may take to notice a quit requested from another thread.
const std::chrono::seconds kQuitAnswerBound(1);

// A facade without windows: no timer tick reaches the thread's queue, so a pass sees
// exactly what the test put there.
P<CSystem> makeQuietFacade() {
  P<CSystem> system = make<CSystem>();
  // After this getTimerInterval() reads 0, as a timer test below checks, so passes run when a test
  // calls work() and at no other time.
  system->setUseMessageWindow(false);
  return system;
}

// The callback is already on the list when the pass starts, so a count of 0 means that the pass
// itself held it back: it handled neither a message nor an action.
TEST(WorkLoopPass, EmptyPassCallsNoIdleCallback) {
  onOwnThread([] {
    P<CSystem> system = makeQuietFacade();
    IdleCounter counter;
    addIdleCallback(system.get(), &counter);
    system->work();
    EXPECT_EQ(0, counter.calls);
  });
}

TEST(WorkLoopPass, ActionsRunOnceInPostingOrder) {
  onOwnThread([] {
    P<CSystem> system = makeQuietFacade();
    Events events;
    // The P made here dies at the end of the statement. The action survives until the pass because
    // the queue holds a reference of its own.
    system->postAction(make<CAction>([&] { events.push_back("first"); }).get());
    system->postAction(make<CAction>([&] { events.push_back("second"); }).get());
    system->work();
    EXPECT_EQ((Events{"first", "second"}), events);
    system->work();
    EXPECT_EQ(2u, events.size()) << "an action runs exactly once";
  });
}

// The follower is not queued anywhere when work() starts. It is posted by the running action, on
// the thread that runs the pass, and so joins that pass: one work() yields both events.
TEST(WorkLoopPass, ActionPostedByAnActionRunsInTheSamePass) {
  onOwnThread([] {
    P<CSystem> system = makeQuietFacade();
    Events events;
    P<CAction> follower = make<CAction>([&] { events.push_back("follower"); });
    system->postAction(make<CAction>([&] {
                         events.push_back("leader");
                         system->postAction(follower.get());
                       }).get());
    system->work();
    EXPECT_EQ((Events{"leader", "follower"}), events);
  });
}

// Which thread posts decides the pass, not the moment of posting. The action posts from another
// thread first and from its own thread second, yet its own post runs in the current pass and the
// other one in the next.
TEST(WorkLoopPass, ActionsPostedByAnotherThreadDuringAPassWaitForTheNextPass) {
  onOwnThread([] {
    P<CSystem> system = makeQuietFacade();
    Events events;
    P<CAction> fromElsewhere = make<CAction>([&] { events.push_back("from elsewhere"); });
    P<CAction> fromHere = make<CAction>([&] { events.push_back("from here"); });
    system->postAction(make<CAction>([&] {
                         events.push_back("first");
                         // The join ends the foreign post before the local one is made, so the
                         // later post overtaking the earlier one is certain and not a matter of
                         // thread timing.
                         std::thread([&] { system->postAction(fromElsewhere.get()); }).join();
                         system->postAction(fromHere.get());
                       }).get());
    system->work();
    EXPECT_EQ((Events{"first", "from here"}), events);
    system->work();
    EXPECT_EQ((Events{"first", "from here", "from elsewhere"}), events);
  });
}

// An action that runs a pass itself: the nested pass goes on with the outer pass's batch,
// then takes what another thread queued meanwhile and what that posts here; after it the
// outer pass takes this thread's posts again.
TEST(WorkLoopPass, ANestedPassGoesOnWithTheOuterBatchAndThenTheQueueOfItsOwnTime) {
  onOwnThread([] {
    P<CSystem> system = makeQuietFacade();
    Events events;
    P<CAction> fromNested = make<CAction>([&] { events.push_back("posted in the nested pass"); });
    P<CAction> fromElsewhere = make<CAction>([&] {
      events.push_back("from elsewhere");
      system->postAction(fromNested.get());
    });
    P<CAction> afterNested = make<CAction>([&] { events.push_back("posted after it"); });
    P<CAction> nesting = make<CAction>([&] {
      std::thread([&] { system->postAction(fromElsewhere.get()); }).join();
      // The outer batch is this action and "queued before"; the other thread's action sits in the
      // queue. The nested pass therefore runs "queued before" from the batch, then "from
      // elsewhere" from the queue, then what that one posts here. "posted after it" is posted once
      // the nested pass has returned, so the outer pass has to pick it up.
      system->work();
      system->postAction(afterNested.get());
    });
    system->postAction(nesting.get());
    system->postAction(make<CAction>([&] { events.push_back("queued before"); }).get());
    system->work();
    const Events expected{"queued before", "from elsewhere", "posted in the nested pass",
                          "posted after it"};
    EXPECT_EQ(expected, events);
    // A further pass with nothing posted in between shows that no action is left over or run a
    // second time by one of the two passes.
    system->work();
    EXPECT_EQ(expected, events) << "each action ran once";
  });
}

// One thread posts three actions, the third while the first runs a nested pass: they run
// in the order that thread posted them.
TEST(WorkLoopPass, ANestedPassKeepsTheOrderOfOneThreadsPosts) {
  onOwnThread([] {
    P<CSystem> system = makeQuietFacade();
    Events events;
    std::promise<void> bothPosted;
    std::promise<void> firstRunning;
    std::promise<void> thirdPosted;
    P<CAction> second = make<CAction>([&] { events.push_back("second"); });
    P<CAction> third = make<CAction>([&] { events.push_back("third"); });
    P<CAction> first = make<CAction>([&] {
      events.push_back("first");
      firstRunning.set_value();
      // Holds the first action until the third is queued. The nested pass then finds the second in
      // the outer batch and the third in the queue, and taking the queue first would give first,
      // third, second.
      thirdPosted.get_future().wait();
      system->work();
    });
    std::thread poster([&] {
      system->postAction(first.get());
      system->postAction(second.get());
      bothPosted.set_value();
      firstRunning.get_future().wait();
      system->postAction(third.get());
      thirdPosted.set_value();
    });
    // Both posts must be in before the pass starts; otherwise the second action could miss the
    // batch and the case under test would not arise.
    bothPosted.get_future().wait();
    system->work();
    poster.join();
    // Picks up whatever might still be queued, so that a lost, late or repeated action shows up in
    // the comparison below.
    system->work();
    EXPECT_EQ((Events{"first", "second", "third"}), events);
  });
}

// An action that waits for another by running passes itself, as a modal loop does, sees
// the other run: one queued behind it before the pass, or one it posts itself.
TEST(WorkLoopPass, AnActionWaitingInNestedPassesSeesTheActionsQueuedBehindIt) {
  for (bool postedByTheWaiter : {false, true}) {
    SCOPED_TRACE(postedByTheWaiter ? "posted by the waiting action" : "queued behind it");
    onOwnThread([postedByTheWaiter] {
      P<CSystem> system = makeQuietFacade();
      bool awaitedRan = false;
      int nestedPasses = 0;
      P<CAction> awaited = make<CAction>([&] { awaitedRan = true; });
      system->postAction(make<CAction>([&] {
                           if (postedByTheWaiter) system->postAction(awaited.get());
                           // The cap of 100 turns a wait that would never end into a failed
                           // expectation. The counter goes up after each nested pass, so an action
                           // run by the first one leaves it at exactly 1.
                           for (; !awaitedRan && nestedPasses < 100; ++nestedPasses) {
                             system->work();
                           }
                         }).get());
      if (!postedByTheWaiter) system->postAction(awaited.get());
      system->work();
      EXPECT_TRUE(awaitedRan);
      EXPECT_EQ(1, nestedPasses) << "the first nested pass runs it";
    });
  }
}

// Eight threads post at once while this thread runs passes: every action runs once, on
// this thread, and each thread's actions in the order it posted them.
TEST(WorkLoopPass, ActionsOfManyPostingThreadsRunOnceEachInTheirThreadsOrder) {
  onOwnThreadWithin(kLoopLimitSeconds, "the run of every action posted", [] {
    P<CSystem> system = makeQuietFacade();
    const int kThreads = 8;
    const int kEach = 2000;
    const std::thread::id loopThread = std::this_thread::get_id();
    // One list for each posting thread, without a lock: the actions that fill the lists are
    // expected on the loop thread alone, and the lists are read after the last pass.
    std::vector<std::vector<int>> ran(kThreads);
    int elsewhere = 0;
    std::atomic<int> finished{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          system->postAction(make<CAction>([&, t, i] {
                               if (std::this_thread::get_id() != loopThread) ++elsewhere;
                               ran[t].push_back(i);
                             }).get());
        }
        // Counted after the thread's last post, so when the count reaches 8 all 16000 actions have
        // been posted, though not all of them need have run.
        ++finished;
      });
    }
    while (finished < kThreads) system->work();
    for (std::thread& poster : posters) poster.join();
    // The last posts may have come after the last pass in the loop above took the queue, so one
    // more pass is needed once the posters are joined.
    system->work();
    EXPECT_EQ(0, elsewhere);
    // Comparing with the full run 0 to 1999 finds a lost action, a repeated one and a swapped pair
    // in one step.
    std::vector<int> inOrder(kEach);
    for (int i = 0; i < kEach; ++i) inOrder[i] = i;
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(inOrder, ran[t]) << "thread " << t;
  });
}

// A pass run by another thread while this thread's pass runs, and still running after it:
// each keeps its own batch, and what this thread posts after its pass waits in the queue.
TEST(WorkLoopPass, PassesOnTwoThreadsKeepTheirBatchesApart) {
  onOwnThreadWithin(kLoopLimitSeconds, "two passes on two threads ending", [] {
    P<CSystem> system = makeQuietFacade();
    std::promise<void> otherRunning;
    std::promise<void> ownEnded;
    std::shared_future<void> ownEndedSeen = ownEnded.get_future().share();
    std::thread other;
    system->postAction(make<CAction>([&] {
                         // The other thread posts and runs its own pass while this thread is still
                         // inside an action. Its action then blocks, which keeps that pass open
                         // beyond the end of this one.
                         other = std::thread([&] {
                           system->postAction(make<CAction>([&] {
                                                otherRunning.set_value();
                                                ownEndedSeen.wait();
                                              }).get());
                           system->work();
                         });
                         // Returns once the other thread's action is running, so the two passes
                         // are sure to overlap.
                         otherRunning.get_future().wait();
                       }).get());
    system->work();
    // Must come before the join: the other thread's action waits for this signal, and joining
    // first would leave both threads waiting for each other.
    ownEnded.set_value();
    other.join();
    bool ran = false;
    // Both passes are over, so no running batch can take this post. It runs if the facade no
    // longer counts this thread as being inside a pass and the next work() finds it in the queue.
    system->postAction(make<CAction>([&] { ran = true; }).get());
    system->work();
    EXPECT_TRUE(ran);
  });
}

TEST(WorkLoopPass, IdleCallbacksOnlyAfterAPassThatHandledSomething) {
  struct Case {
    const char* name;
    bool postMessage;
    bool postAction;
    int expectedCalls;
  };
  // The last row expects 1 and not 2: the idle callbacks run once for a pass, however many things
  // it handled.
  const Case cases[] = {
      {"nothing", false, false, 0},
      {"a pending message", true, false, 1},
      {"an action", false, true, 1},
      {"a message and an action", true, true, 1},
  };
  for (const Case& c : cases) {
    onOwnThread([&] {
      P<CSystem> system = makeQuietFacade();
      IdleCounter counter;
      addIdleCallback(system.get(), &counter);
      bool ran = false;
      // Thread messages go to the queue of the thread named, so the post has to be made on the
      // thread that runs the pass.
      if (c.postMessage) PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
      if (c.postAction) system->postAction(make<CAction>([&] { ran = true; }).get());
      system->work();
      EXPECT_EQ(c.expectedCalls, counter.calls) << c.name;
      EXPECT_EQ(c.postAction, ran) << c.name;
      EXPECT_FALSE(system->processPendingMessage()) << c.name << ": the pass drains the queue";
    });
  }
}

TEST(WorkLoopPass, WorkersRunLastAddedFirstAndMayRemoveThemselves) {
  onOwnThread([] {
    P<CSystem> system = makeQuietFacade();
    Events events;
    P<CWorker> first = make<CWorker>(0, [&] { events.push_back("first"); });
    P<CWorker> second;
    // Assigned apart from its declaration because the lambda captures the pointer by reference and
    // reads it when the pass runs, by which time it is set.
    second = make<CWorker>(0, [&] {
      events.push_back("second");
      system->removeWorker(second.get());
    });
    system->addWorker(first.get());
    system->addWorker(second.get());
    system->work();
    system->work();
    // The first pass runs "second", which removes itself, and still reaches "first"; the second
    // pass has "first" alone. A walk upset by the removal would lose the first of the two "first"
    // entries.
    EXPECT_EQ((Events{"second", "first", "first"}), events);
    system->removeWorker(first.get());
  });
}

TEST(WorkLoopTimer, TicksRunPassesWhileTheLoopPumps) {
  onOwnThreadWithin(kLoopLimitSeconds, "a quit after three timer passes", [] {
    P<CSystem> system = make<CSystem>();
    P<CWorker> worker;
    worker = make<CWorker>(5, [&] {
      if (worker->works == 3) system->requestQuit();
    });
    system->addWorker(worker.get());
    // Adding a worker does not touch the timer. This report makes it take up the worker's 5 ms,
    // which the interval rule raises to 20.
    system->workerChanged(worker.get());
    system->runWorkLoop();
    // A lower bound, because a further pass may still run between the request and the moment the
    // loop sees it.
    EXPECT_GE(worker->works, 3);
    system->removeWorker(worker.get());
  });
}

TEST(WorkLoopTimer, WithoutWindowsNoPassRunsButQuitIsStillRecorded) {
  onOwnThread([] {
    P<CSystem> system = make<CSystem>();
    P<CWorker> worker = make<CWorker>(20);
    system->addWorker(worker.get());
    system->workerChanged(worker.get());
    system->setUseMessageWindow(false);
    EXPECT_EQ(0, system->getTimerInterval());
    // Ten rounds of 30 ms span about fifteen periods of the former 20 ms timer, and pending
    // messages are pumped each time, so a timer still alive would have made the worker run.
    for (int i = 0; i < 10; ++i) {
      Sleep(30);
      while (system->processPendingMessage()) {
      }
    }
    EXPECT_EQ(0, worker->works);
    system->requestQuit();
    EXPECT_TRUE(system->isQuitRequested());

    system->setUseMessageWindow(true);
    // The worker does not report again: the facade sets the new window's timer from the workers it
    // already has.
    EXPECT_EQ(20, system->getTimerInterval());
    // Each call waits for a message, so the loop is paced by the ticks. The cap counts messages,
    // not time, since others than ticks may arrive.
    for (int i = 0; i < 1000 && worker->works == 0; ++i) system->processNextMessage();
    EXPECT_GT(worker->works, 0) << "a new window brings the ticks back";
    system->removeWorker(worker.get());
  });
}

TEST(WorkLoopTimer, IntervalRule) {
  struct Case {
    int common;
    int timer;
  };
  // Zero means that no worker asks for an interval and gives the default of 100. Other values
  // below 20, negative ones included, are raised to 20, and larger ones pass unchanged; 19 and 20
  // test the edge.
  const Case cases[] = {{0, 100}, {5, 20}, {1, 20}, {19, 20}, {20, 20}, {-3, 20}, {250, 250}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.timer, CSystem::timerIntervalFor(c.common)) << "common interval " << c.common;
  }
}

// getInterval() follows the worker list at once, while getTimerInterval() moves with
// workerChanged(). Whoever adds a worker or alters its interval has to report it, or the old tick
// rate stays.
TEST(WorkLoopTimer, TimerFollowsTheWorkersOnlyWhenTheyReportAChange) {
  onOwnThread([] {
    P<CSystem> system = make<CSystem>();
    EXPECT_EQ(100, system->getTimerInterval()) << "no workers";
    P<CWorker> worker = make<CWorker>(250);
    system->addWorker(worker.get());
    EXPECT_EQ(250, system->getInterval());
    EXPECT_EQ(100, system->getTimerInterval()) << "adding a worker leaves the timer alone";
    system->workerChanged(worker.get());
    EXPECT_EQ(250, system->getTimerInterval());
    worker->setInterval(5);
    system->workerChanged(worker.get());
    EXPECT_EQ(20, system->getTimerInterval()) << "never below 20 ms";
    // A worker with interval 0 counts like no worker at all, so the timer goes back to 100 instead
    // of down to the 20 ms floor.
    worker->setInterval(0);
    system->workerChanged(worker.get());
    EXPECT_EQ(100, system->getTimerInterval());
    system->removeWorker(worker.get());
  });
}

// Another thread posts actions without pause while the loop runs them; one of them asks
// for quit once a thousand have run. Each pass ends with the actions queued when it
// began, so the loop sees the quit while the other thread still posts.
TEST(WorkLoopQuit, TheLoopEndsAfterAQuitWhileAnotherThreadKeepsPosting) {
  onOwnThreadWithin(kLoopLimitSeconds, "the end of a loop whose actions asked for quit", [] {
    P<CSystem> system = make<CSystem>();
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    int ran = 0;
    P<CAction> counting = make<CAction>([&] {
      // Tests for equality so that quit is asked for once, although the count goes on rising while
      // the rest of the batch runs.
      if (++ran == 1000) system->requestQuit();
    });
    std::thread producer([&] {
      while (!stop) {
        // The same action object is posted again and again, so it can stand in the queue many
        // times, and each post counts as a run of its own.
        system->postAction(counting.get());
        ++posted;
      }
    });
    system->runWorkLoop();
    stop = true;
    producer.join();
    EXPECT_GE(ran, 1000);
    // The producer counts a post after making it, so the comparison holds only after the join.
    // Posts still queued when the loop ended make the count larger than the number run.
    EXPECT_GE(posted, ran);
  });
}

TEST(WorkLoopQuit, LoopAfterQuitReturnsAtOnce) {
  onOwnThreadWithin(kLoopLimitSeconds, "the return of a loop run after the quit", [] {
    P<CSystem> system = make<CSystem>();
    QuietTimer quiet(system.get());
    EXPECT_FALSE(system->isQuitRequested());
    system->requestQuit();
    system->runWorkLoop();
    // The second run shows that the first did not use up the request. With ticks ten minutes
    // apart, a loop that waited in spite of the flag would hit the time limit.
    system->runWorkLoop();
    EXPECT_TRUE(system->isQuitRequested()) << "the flag is never cleared";
  });
}

TEST(WorkLoopQuit, WmQuitTakenByThePump) {
  struct Case {
    const char* name;
    bool waitForMessage;
    bool handlerConsumes;
    bool expectQuit;
  };
  // The second and fourth rows hold the difference: a handler that consumes WM_QUIT keeps
  // processNextMessage() from recording the quit, but not processPendingMessage().
  const Case cases[] = {
      {"next message, no handler", true, false, true},
      {"next message, consumed by a handler", true, true, false},
      {"pending message, no handler", false, false, true},
      {"pending message, consumed by a handler", false, true, true},
  };
  for (const Case& c : cases) {
    onOwnThread([&] {
      P<CSystem> system = makeQuietFacade();
      int quitsSeen = 0;
      P<CMessageHandler> handler = make<CMessageHandler>([&](MSG& message) {
        if (message.message != WM_QUIT) return false;
        ++quitsSeen;
        return c.handlerConsumes;
      });
      system->addMessageHandler(handler.get());
      // Posts WM_QUIT to the calling thread's queue, so it must run on the thread that pumps
      // below.
      PostQuitMessage(0);
      if (c.waitForMessage) {
        system->processNextMessage();
      } else {
        EXPECT_TRUE(system->processPendingMessage()) << c.name;
      }
      EXPECT_EQ(1, quitsSeen) << c.name;
      EXPECT_EQ(c.expectQuit, system->isQuitRequested()) << c.name;
      system->removeMessageHandler(handler.get());
    });
  }
}

// Runs wait on the facade's own thread until it returns; from another thread, once
// the loop thread reported that it is about to wait, requests quit and tells whether
// the loop ended within the bound. A loop that missed the request is woken with a
// message of its own so the test ends either way.
bool quitEndsWait(const std::function<void(CSystem*, std::promise<void>&)>& wait) {
  // The steps are tied together in this order: built hands over the facade, waiting says the wait
  // is about to start, ended says it returned, and released lets the loop thread tear the facade
  // down.
  std::promise<CSystem*> built;
  std::promise<void> waiting;
  std::promise<void> ended;
  std::atomic<DWORD> loopThread{0};
  std::atomic<bool> released{false};
  std::thread loop([&] {
    loopThread = GetCurrentThreadId();
    P<CSystem> system = make<CSystem>();
    {
      QuietTimer quiet(system.get());
      built.set_value(system.get());
      wait(system.get(), waiting);
      // The wait can end while requestQuit() is still returning on the other thread. The loop
      // thread therefore stays here, with the facade alive, until released is set after that
      // thread was joined.
      ended.set_value();
      while (!released) Sleep(1);
    }
  });
  CSystem* system = built.get_future().get();
  waiting.get_future().wait();
  std::future<void> endedFuture = ended.get_future();
  // A thread of its own makes the request, so that one that blocks leaves this thread free to
  // measure the bound and to send the wake-up messages.
  std::thread requester([system] { system->requestQuit(); });
  const bool answered = endedFuture.wait_for(kQuitAnswerBound) == std::future_status::ready;
  if (!answered) {
    // Up to 100 tries of 50 ms, about 5 s in all. The result was fixed before this, so a loop
    // woken here still counts as not having answered.
    for (int i = 0; i < 100 && endedFuture.wait_for(std::chrono::milliseconds(50)) !=
                                   std::future_status::ready;
         ++i) {
      PostThreadMessageW(loopThread, WM_APP, 0, 0);
    }
  }
  requester.join();
  released = true;
  loop.join();
  return answered;
}

TEST(WorkLoopQuit, QuitFromAnotherThreadEndsALoopWaitingForMessages) {
  const bool answered = quitEndsWait([](CSystem* system, std::promise<void>& waiting) {
    bool told = false;
    // Called right before the loop waits in GetMessageW.
    P<CIdleListener> listener = make<CIdleListener>([&] {
      // The listener may be told more than once, and setting a promise a second time throws. The
      // flag needs no lock, as the loop's thread alone uses it.
      if (!told) waiting.set_value();
      told = true;
    });
    system->addWorkLoopListener(listener.get());
    system->runWorkLoop();
    system->removeWorkLoopListener(listener.get());
  });
  EXPECT_TRUE(answered);
}

TEST(WorkLoopQuit, QuitFromAnotherThreadWakesASingleMessageWait) {
  const bool answered = quitEndsWait([](CSystem* system, std::promise<void>& waiting) {
    // Reported before the call, since this thread can tell nothing while it is blocked inside it.
    waiting.set_value();
    // The request may come before the wait starts; its wake-up message is queued then.
    system->processNextMessage();
  });
  EXPECT_TRUE(answered);
}

TEST(WorkLoopListeners, ListenerIsToldOnceBeforeTheLoopWaits) {
  onOwnThreadWithin(kLoopLimitSeconds, "a quit asked for while the loop waits", [] {
    P<CSystem> system = make<CSystem>();
    QuietTimer quiet(system.get());
    int idles = 0;
    std::thread requester;
    P<CIdleListener> listener = make<CIdleListener>([&] {
      // Leaves early on a repeated call so that the thread object is not assigned over while it
      // still runs, which would end the program; the count alone then reports the failure.
      if (++idles > 1) return;
      // Comes while the loop waits; a loop that spun instead would be told again.
      requester = std::thread([&] {
        Sleep(200);
        system->requestQuit();
      });
    });
    system->addWorkLoopListener(listener.get());
    system->runWorkLoop();
    requester.join();
    EXPECT_EQ(1, idles);
    system->removeWorkLoopListener(listener.get());
  });
}

// In the second row "b" removes "a", which moves the rest of the list forward; a walk by plain
// index would then skip "c". In the third row "c" is removed before its turn and must not be
// called.
TEST(WorkLoopListeners, AListenerRemovedDuringTheIdleWalkMakesNoOtherMissItsTurn) {
  struct Case {
    const char* what;
    int remover;
    int removed;
    Events calls;
  } const cases[] = {
      {"the first removes itself", 0, 0, {"a", "b", "c"}},
      {"the middle removes the first, already told", 1, 0, {"a", "b", "c"}},
      {"the first removes the last", 0, 2, {"a", "b"}},
  };
  for (const Case& c : cases) {
    onOwnThreadWithin(kLoopLimitSeconds, "a quit from an idle listener", [&] {
      P<CSystem> system = make<CSystem>();
      QuietTimer quiet(system.get());
      Events calls;
      P<CIdleListener> listeners[3];
      const char* const names[] = {"a", "b", "c"};
      for (int i = 0; i < 3; ++i) {
        listeners[i] = make<CIdleListener>([&, i] {
          calls.push_back(names[i]);
          if (i == c.remover) system->removeWorkLoopListener(listeners[c.removed].get());
          // Whichever listener is called asks for quit, so the loop ends after one walk and each
          // name appears at most once.
          system->requestQuit();
        });
        system->addWorkLoopListener(listeners[i].get());
      }
      system->runWorkLoop();
      EXPECT_EQ(c.calls, calls) << c.what;
      // One of the three is already gone by now; removing it again does nothing but return false.
      for (P<CIdleListener>& listener : listeners) system->removeWorkLoopListener(listener.get());
    });
  }
}

TEST(WorkLoopListeners, IdleWorkRunsOnceEachTimeTheQueueRunsDry) {
  onOwnThreadWithin(kLoopLimitSeconds, "a quit from the second idle walk", [] {
    P<CSystem> system = make<CSystem>();
    QuietTimer quiet(system.get());
    Events events;
    IdleCounter counter;
    addIdleCallback(system.get(), &counter);
    P<CMessageHandler> handler = make<CMessageHandler>([&](MSG& message) {
      if (message.message == WM_APP) events.push_back("message");
      return false;
    });
    system->addMessageHandler(handler.get());
    P<CIdleListener> listener = make<CIdleListener>([&] {
      events.push_back("idle");
      // The size is read after the push, so it is 1 in the first walk, which posts two messages.
      // Both are handled before the next walk, which makes the fourth entry and asks for quit.
      if (events.size() == 1) {
        PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
        PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
      } else {
        system->requestQuit();
      }
    });
    system->addWorkLoopListener(listener.get());
    system->runWorkLoop();
    EXPECT_EQ((Events{"idle", "message", "message", "idle"}), events);
    EXPECT_EQ(2, counter.calls) << "idle callbacks run with the listeners";
    EXPECT_TRUE(system->removeWorkLoopListener(listener.get()));
    EXPECT_FALSE(system->removeWorkLoopListener(listener.get()));
    system->removeMessageHandler(handler.get());
  });
}

// The work-loop listeners and the message handlers change under the facade's lock: a
// thread that changes a list while a pass holds the lock (here for its idle callbacks)
// waits until the pass lets it go.
TEST(WorkLoopListeners, ListenersAndHandlersChangeOnlyUnderTheFacadesLock) {
  // The removing rows find nothing registered, and still have to wait for the lock before they can
  // know that.
  struct Case {
    const char* what;
    std::function<void(CSystem*, CIdleListener*, CMessageHandler*)> change;
  };
  const Case cases[] = {
      {"adding a listener",
       [](CSystem* s, CIdleListener* l, CMessageHandler*) { s->addWorkLoopListener(l); }},
      {"adding a held listener",
       [](CSystem* s, CIdleListener* l, CMessageHandler*) { s->addHeldWorkLoopListener(l); }},
      {"removing a listener",
       [](CSystem* s, CIdleListener* l, CMessageHandler*) { s->removeWorkLoopListener(l); }},
      {"adding a message handler",
       [](CSystem* s, CIdleListener*, CMessageHandler* h) { s->addMessageHandler(h); }},
      {"removing a message handler",
       [](CSystem* s, CIdleListener*, CMessageHandler* h) { s->removeMessageHandler(h); }},
  };
  for (const Case& c : cases) {
    onOwnThread([&] {
      P<CSystem> system = makeQuietFacade();
      P<CIdleListener> listener = make<CIdleListener>([] {});
      P<CMessageHandler> handler = make<CMessageHandler>([](MSG&) { return false; });
      std::atomic<bool> changed{false};
      bool changedWhileHeld = false;
      std::thread changer;
      // Runs inside the pass while the lock is held. It must not join the changer here, because
      // that thread can finish only after the pass has let the lock go.
      IdleCall holder{[&] {
        changer = std::thread([&] {
          c.change(system.get(), listener.get(), handler.get());
          changed = true;
        });
        // Time enough for a change that does not wait for the lock to be done.
        Sleep(200);
        changedWhileHeld = changed;
      }};
      addIdleCall(system.get(), &holder);
      // An empty action is enough: a pass that handled nothing would skip the idle callbacks, and
      // the holder would never run.
      system->postAction(make<CAction>([] {}).get());
      system->work();
      changer.join();
      EXPECT_FALSE(changedWhileHeld) << c.what;
      EXPECT_TRUE(changed) << c.what;
      system->removeWorkLoopListener(listener.get());
      system->removeMessageHandler(handler.get());
    });
  }
}

// Handlers and listeners are the caller's code: one that waits for another thread that
// uses the facade must not find the facade's lock held by its own call.
TEST(WorkLoopListeners, HandlersAndListenersAreCalledWithoutTheFacadesLock) {
  onOwnThreadWithin(kLoopLimitSeconds, "a handler and a listener that wait for another thread", [] {
    P<CSystem> system = make<CSystem>();
    QuietTimer quiet(system.get());
    // The other thread's call needs the facade's lock. Were it held around the handler or
    // listener, the join would never return and the time limit would end the program.
    const auto waitForAnotherThreadsCall = [&system] {
      std::thread other([&system] { system->getInterval(); });
      other.join();
    };
    const UINT probe = WM_APP + 32;
    bool handled = false;
    P<CMessageHandler> handler = make<CMessageHandler>([&](MSG& message) {
      if (message.message != probe) return false;
      waitForAnotherThreadsCall();
      handled = true;
      return true;
    });
    bool listened = false;
    P<CIdleListener> listener = make<CIdleListener>([&] {
      waitForAnotherThreadsCall();
      listened = true;
      system->requestQuit();
    });
    system->addMessageHandler(handler.get());
    system->addWorkLoopListener(listener.get());
    // Posted before the loop starts, so the handler gets the probe before the queue runs dry and
    // the listener asks for quit.
    PostThreadMessageW(GetCurrentThreadId(), probe, 0, 0);
    system->runWorkLoop();
    system->removeWorkLoopListener(listener.get());
    system->removeMessageHandler(handler.get());
    EXPECT_TRUE(handled);
    EXPECT_TRUE(listened);
  });
}

// A message taken by processPendingMessage, as a modal loop of the caller's takes them, is
// handled without the facade's lock too: a handler whose wait for another thread's call
// ends by the deadline has not held the other thread off.
TEST(WorkLoopListeners, AMessageTakenOneByOneIsHandledWithoutTheFacadesLock) {
  onOwnThreadWithin(kLoopLimitSeconds, "a handler that waits for another thread", [] {
    P<CSystem> system = make<CSystem>();
    QuietTimer quiet(system.get());
    const UINT probe = WM_APP + 33;
    bool handled = false;
    bool otherCallEnded = false;
    // Ends after the pump has let the lock go, also when the handler held it.
    std::future<void> other;
    P<CMessageHandler> handler = make<CMessageHandler>([&](MSG& message) {
      if (message.message != probe) return false;
      other = std::async(std::launch::async, [&system] { system->getInterval(); });
      // Waits at most 10 s, half the limit for the whole body, so a held lock ends in a failed
      // expectation and not in the end of the program.
      otherCallEnded =
          other.wait_for(std::chrono::seconds(kLoopLimitSeconds / 2)) == std::future_status::ready;
      handled = true;
      return true;
    });
    system->addMessageHandler(handler.get());
    PostThreadMessageW(GetCurrentThreadId(), probe, 0, 0);
    // Other messages may lie before the probe, so it pumps until the probe is handled or the queue
    // is empty.
    while (system->processPendingMessage() && !handled) {
    }
    system->removeMessageHandler(handler.get());
    EXPECT_TRUE(handled);
    EXPECT_TRUE(otherCallEnded) << "the other thread waited for the facade's lock";
  });
}

TEST(WorkLoopLifetime, DestructionFreesWhatTheFacadeHolds) {
  // These objects are made outside the facade's thread so that they outlive the facade, and their
  // counts can be read after its end.
  P<CObject> heldByCallback = make<CObject>();
  P<CIdleListener> heldListener = make<CIdleListener>([] {});
  P<CWorker> worker = make<CWorker>(0);
  bool actionRan = false;
  P<CAction> action = make<CAction>([&] { actionRan = true; });
  IdleCounter counter;
  onOwnThread([&] {
    P<CSystem> system = make<CSystem>();
    addIdleCallback(system.get(), &counter, heldByCallback.get());
    system->addHeldWorkLoopListener(heldListener.get());
    system->addWorker(worker.get());
    system->postAction(action.get());
    // Two references: the test's own and the one the facade's list or queue holds. Back at 1
    // below, the facade has given up exactly its own.
    EXPECT_EQ(2, heldByCallback->getRefCount());
    EXPECT_EQ(2, heldListener->getRefCount());
    EXPECT_EQ(2, action->getRefCount());
  });
  EXPECT_EQ(1, heldByCallback->getRefCount());
  EXPECT_EQ(1, heldListener->getRefCount());
  EXPECT_EQ(1, action->getRefCount());
  EXPECT_FALSE(actionRan) << "queued actions are dropped, not run";
  // Destruction takes the worker off the facade and tells it so once, though the test never
  // removed it.
  EXPECT_EQ(1, worker->removals);
  EXPECT_EQ(0, counter.calls);
}

}  // namespace
