/*
 * Checks CService both against the running system and against a script. The fixture tests stop and
 * start the real print spooler, so they need the right to control services, and the fixture
 * restores the state it found. Trace lines are collected in a vector, which shows the steps an
 * operation took and not only its result. The rules for waiting are tested with a subclass that
 * replaces the clock, the pause and the status question, so waits of half a minute take no real
 * time.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Win32TestSupport.h"
#include "vemo/win32/CService.h"

using namespace vemo;
using testsupport::text;
using testsupport::utf8;
using vemo::win32::CService;
using vemo::win32::IWin32Service;

namespace {

// The print spooler of the test prefix: it starts and stops in a moment.
const char kSpooler[] = "Spooler";
// Opening a service of this name fails with 1060, ERROR_SERVICE_DOES_NOT_EXIST, as long as none is
// installed under it.
const char kMissingService[] = "vemoNoSuchService4711";

// Keeps the trace lines instead of writing them to the debugger.
class TracedService : public CService {
 public:
  explicit TracedService(const char* name) : CService(text(name)) {}
  // Lines keep their closing newline, so expected texts have to include it.
  std::vector<std::string> lines;

 protected:
  void trace(const String& line) override { lines.push_back(utf8(line)); }
};

// Puts the spooler back the way the test found it.
class SpoolerTest : public ::testing::Test {
 protected:
  // isRunning has three answers, and the test body is not run when the answer is unknown.
  void SetUp() override {
    m_wasRunning = make<CService>(text(kSpooler))->isRunning();
    if (m_wasRunning == IWin32Service::kUnknown) {
      GTEST_SKIP() << "the system has no print spooler service";
    }
  }
  // GoogleTest calls this even after a skip or a failed assertion. After a skip the remembered
  // answer is kUnknown and neither branch acts; after an assertion that broke off the test, the
  // spooler is still put back.
  void TearDown() override {
    P<CService> spooler = make<CService>(text(kSpooler));
    if (m_wasRunning == IWin32Service::kYes) spooler->Start();
    if (m_wasRunning == IWin32Service::kNo) spooler->Stop();
  }

 private:
  int m_wasRunning = IWin32Service::kUnknown;
};

}  // namespace

TEST_F(SpoolerTest, StartsIsQueriedAndStops) {
  P<TracedService> spooler = make<TracedService>(kSpooler);
  // Stop also answers true for a service that is already stopped, so this gives the same starting
  // point whatever the fixture found.
  ASSERT_TRUE(spooler->Stop()) << spooler->getLastError();
  EXPECT_EQ(IWin32Service::kYes, spooler->isStopped());
  EXPECT_EQ(IWin32Service::kNo, spooler->isRunning());

  spooler->lines.clear();
  ASSERT_TRUE(spooler->Start()) << spooler->getLastError();
  // Start asks for the state before it acts: 1 is SERVICE_STOPPED, so a start is needed and a
  // second line follows.
  EXPECT_EQ((std::vector<std::string>{"CService::getState (Spooler) -> Returned: 1\n",
                                      "CService::Start (Spooler) -> success\n"}),
            spooler->lines);
  // For a service that has settled, both values of the first argument must give the same answer.
  EXPECT_EQ(IWin32Service::kRunning, spooler->getState(false, 0));
  EXPECT_EQ(IWin32Service::kRunning, spooler->getState(true, 0));
  EXPECT_EQ(IWin32Service::kYes, spooler->isRunning());
  EXPECT_EQ(IWin32Service::kNo, spooler->isStopped());

  spooler->lines.clear();
  ASSERT_TRUE(spooler->Stop()) << spooler->getLastError();
  // Here the state found is 4, SERVICE_RUNNING, so the stop request is really made.
  EXPECT_EQ((std::vector<std::string>{"CService::getState (Spooler) -> Returned: 4\n",
                                      "CService::Stop (Spooler) -> success\n"}),
            spooler->lines);
  EXPECT_EQ(IWin32Service::kStopped, spooler->getState(false, 0));
}

TEST_F(SpoolerTest, StartingARunningServiceOnlyAsksItsState) {
  P<TracedService> spooler = make<TracedService>(kSpooler);
  ASSERT_TRUE(spooler->Start()) << spooler->getLastError();
  // Whether the first Start had anything to do depends on the state found, so its lines are
  // dropped and only the second call is judged.
  spooler->lines.clear();
  EXPECT_TRUE(spooler->Start());
  EXPECT_EQ((std::vector<std::string>{"CService::getState (Spooler) -> Returned: 4\n"}),
            spooler->lines);
  EXPECT_EQ(0u, spooler->getLastError()) << "nothing failed";
}

TEST_F(SpoolerTest, StoppingAStoppedServiceOnlyAsksItsState) {
  P<TracedService> spooler = make<TracedService>(kSpooler);
  ASSERT_TRUE(spooler->Stop()) << spooler->getLastError();
  spooler->lines.clear();
  EXPECT_TRUE(spooler->Stop());
  // The whole vector is compared, so a further line telling of a stop request would fail the test.
  EXPECT_EQ((std::vector<std::string>{"CService::getState (Spooler) -> Returned: 1\n"}),
            spooler->lines);
}

TEST(Service, ServiceThatDoesNotExistAnswersUnknownWithTheSystemsCode) {
  P<TracedService> missing = make<TracedService>(kMissingService);
  // A missing service is not taken for a stopped one: both questions answer unknown rather than
  // yes or no.
  EXPECT_EQ(IWin32Service::kUnknown, missing->isStopped());
  EXPECT_EQ(static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST), missing->getLastError());
  EXPECT_EQ(IWin32Service::kUnknown, missing->isRunning());
  // 0 is none of the Windows service states, which begin at 1 with SERVICE_STOPPED.
  EXPECT_EQ(0, missing->getState(true, 0));
  // One line for each of the three questions above; reading the last error adds none.
  EXPECT_EQ((std::vector<std::string>(3, "CService::getState -> OpenService failed (1060)\n")),
            missing->lines);

  struct ControlCase {
    const char* what;
    bool (IWin32Service::*operation)();
  };
  const ControlCase cases[] = {{"Start", &IWin32Service::Start}, {"Stop", &IWin32Service::Stop}};
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new object for each case, so its lines and last error come from this operation alone.
    P<TracedService> service = make<TracedService>(kMissingService);
    EXPECT_FALSE((service.get()->*c.operation)());
    EXPECT_EQ(static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST), service->getLastError());
    // The opening texts are shared by both operations.
    EXPECT_EQ((std::vector<std::string>{"CService::getState -> OpenService failed (1060)\n",
                                        "CService::Start -> OpenService failed (1060)\n"}),
              service->lines);
  }
}

TEST(Service, PendingServicesAreAskedAgainAfterATenthOfTheirWaitHintWithinBounds) {
  struct PollCase {
    uint32_t waitHint;
    uint32_t poll;
  };
  // A tenth of 25000 is 2500 and is used as it is. A tenth of 9999 lies below 1000 and is raised
  // to it, and a tenth of 200000 is 20000 and is cut to 10000. The largest 32-bit hint must end at
  // the upper bound too, without overflowing on the way.
  const PollCase cases[] = {{0, 1000},       {9999, 1000},    {10000, 1000},      {25000, 2500},
                            {100000, 10000}, {200000, 10000}, {0xFFFFFFFF, 10000}};
  for (const PollCase& c : cases) {
    EXPECT_EQ(c.poll, CService::pollMilliseconds(c.waitHint)) << "wait hint " << c.waitHint;
  }
}

namespace {

// A service whose clock only moves by its own pauses and whose status questions are
// answered by a script: Windows services cannot be made to announce long waits.
class ScriptedService : public CService {
 public:
  ScriptedService() : CService(text("scripted")) {}
  // The status every question answers; after stopAfter questions, stopped.
  SERVICE_STATUS_PROCESS pending = {};
  // With 0 the first answer is already stopped, with 1 the second; a negative value leaves the
  // service pending for good.
  int stopAfter = -1;
  uint32_t now = 5000;
  std::vector<uint32_t> pauses;
  int questions = 0;
  // Far above the 30 or so questions that a limit of 30 s takes with pauses of 1 s, so a wait that
  // does pause never gets here.
  static const int kQuestionLimit = 10000;

  using CService::awaitDependentStopped;
  using CService::getRealServiceState;
  // Any non-null value: the scripted question never hands it to Windows.
  SC_HANDLE handle() const { return reinterpret_cast<SC_HANDLE>(static_cast<INT_PTR>(0x4711)); }
  uint32_t totalPause() const {
    uint32_t total = 0;
    for (uint32_t pause : pauses) total += pause;
    return total;
  }

 protected:
  void trace(const String&) override {}
  uint32_t tickCount() override { return now; }
  // Advances the clock by exactly the pause, so the sum of the pauses is also the time that has
  // passed.
  void sleep(uint32_t milliseconds) override {
    pauses.push_back(milliseconds);
    now += milliseconds;
  }
  bool queryStatus(SC_HANDLE, SERVICE_STATUS_PROCESS* status) override {
    // A wait that asks without pausing would ask for ever against this clock, which
    // moves only with the pauses: the question fails instead, and the case with it.
    if (++questions > kQuestionLimit) return false;
    *status = pending;
    // The current question is already counted: with stopAfter 1, question 1 stays pending and
    // question 2 answers stopped.
    if (stopAfter >= 0 && questions > stopAfter) status->dwCurrentState = SERVICE_STOPPED;
    return true;
  }
};

SERVICE_STATUS_PROCESS stopPending(DWORD waitHint) {
  SERVICE_STATUS_PROCESS status = {};
  status.dwCurrentState = SERVICE_STOP_PENDING;
  status.dwWaitHint = waitHint;
  return status;
}

}  // namespace

// The pause comes before the question, and it lasts the whole hint, not a tenth of it. With a hint
// of 700: pause 700, still pending, pause 700, stopped, 1400 in all. With a hint of 20000 and
// 15000 already spent, only 30000 - 15000 = 15000 is left to wait.
TEST(ServiceWaits, ADependentsWaitNeverOutlastsWhatIsLeftOfTheOverallLimit) {
  struct Case {
    const char* what;
    DWORD waitHint;
    uint32_t alreadySpent;  // of the 30 s, by the dependents before this one
    int stopAfter;          // questions until it stops; -1 never
    bool stopped;
    uint32_t waited;
  } const cases[] = {
      {"a hint that never ends", 0xFFFFFFFF, 0, -1, false, 30000},
      {"a hint longer than the limit", 45000, 0, -1, false, 30000},
      {"only the rest after others took most", 0xFFFFFFFF, 25000, -1, false, 5000},
      {"nothing once the limit is spent", 0xFFFFFFFF, 30000, -1, false, 0},
      {"a short hint, stopping at the second question", 700, 0, 1, true, 1400},
      {"a hint cut to the time left, stopping then", 20000, 15000, 0, true, 15000},
      {"no hint, never stopping: pauses of 1 s up to the limit", 0, 0, -1, false, 30000},
      {"no hint, stopping at the third question", 0, 0, 2, true, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    P<ScriptedService> service = make<ScriptedService>();
    service->pending = stopPending(c.waitHint);
    service->stopAfter = c.stopAfter;
    // The clock stands at 5000, so taking off 25000 wraps around in unsigned arithmetic. The
    // difference between now and start wraps back to 25000, as it does with a tick count that has
    // passed zero.
    const uint32_t start = service->now - c.alreadySpent;
    // The status passed in supplies the first hint; the later ones come from the scripted answers.
    EXPECT_EQ(c.stopped, service->awaitDependentStopped(service->handle(), stopPending(c.waitHint),
                                                        start, CService::kSettleMilliseconds));
    EXPECT_EQ(c.waited, service->totalPause());
  }
}

// A hint of 200000 gives pauses of 10 s, three of which fill 30 s. Against 25 s the pauses can
// only add up to 10 + 10 + 5, so the last one is cut short. A timeout of 0 still allows one pause
// of 1 s.
TEST(ServiceWaits, APendingStateIsAskedForNoLongerThanTheLimit) {
  struct Case {
    const char* what;
    DWORD waitHint;
    uint32_t timeout;
    uint32_t waited;
  } const cases[] = {
      {"pauses of 10 s against 30 s", 200000, 30000, 30000},
      {"pauses of 10 s against 25 s", 0xFFFFFFFF, 25000, 25000},
      {"pauses of 1 s against the least limit", 0, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    P<ScriptedService> service = make<ScriptedService>();
    service->pending = stopPending(c.waitHint);
    EXPECT_EQ(SERVICE_STOP_PENDING,
              service->getRealServiceState(service->handle(), false, c.timeout));
    // The returned state is just the last one seen, still pending; it is the error code that tells
    // that time ran out.
    EXPECT_EQ(ERROR_SERVICE_REQUEST_TIMEOUT, service->getLastError());
    EXPECT_EQ(c.waited, service->totalPause());
  }
}
