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
const char kMissingService[] = "vemoNoSuchService4711";

// Keeps the trace lines instead of writing them to the debugger.
class TracedService : public CService {
 public:
  explicit TracedService(const char* name) : CService(text(name)) {}
  std::vector<std::string> lines;

 protected:
  void trace(const String& line) override { lines.push_back(utf8(line)); }
};

// Puts the spooler back the way the test found it.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_wasRunning = make<CService>(text(kSpooler))->isRunning();
    if (m_wasRunning == IWin32Service::kUnknown) {
      GTEST_SKIP() << "the system has no print spooler service";
    }
  }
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
  ASSERT_TRUE(spooler->Stop()) << spooler->getLastError();
  EXPECT_EQ(IWin32Service::kYes, spooler->isStopped());
  EXPECT_EQ(IWin32Service::kNo, spooler->isRunning());

  spooler->lines.clear();
  ASSERT_TRUE(spooler->Start()) << spooler->getLastError();
  EXPECT_EQ((std::vector<std::string>{"CService::getState (Spooler) -> Returned: 1\n",
                                      "CService::Start (Spooler) -> success\n"}),
            spooler->lines);
  EXPECT_EQ(IWin32Service::kRunning, spooler->getState(false, 0));
  EXPECT_EQ(IWin32Service::kRunning, spooler->getState(true, 0));
  EXPECT_EQ(IWin32Service::kYes, spooler->isRunning());
  EXPECT_EQ(IWin32Service::kNo, spooler->isStopped());

  spooler->lines.clear();
  ASSERT_TRUE(spooler->Stop()) << spooler->getLastError();
  EXPECT_EQ((std::vector<std::string>{"CService::getState (Spooler) -> Returned: 4\n",
                                      "CService::Stop (Spooler) -> success\n"}),
            spooler->lines);
  EXPECT_EQ(IWin32Service::kStopped, spooler->getState(false, 0));
}

TEST_F(SpoolerTest, StartingARunningServiceOnlyAsksItsState) {
  P<TracedService> spooler = make<TracedService>(kSpooler);
  ASSERT_TRUE(spooler->Start()) << spooler->getLastError();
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
  EXPECT_EQ((std::vector<std::string>{"CService::getState (Spooler) -> Returned: 1\n"}),
            spooler->lines);
}

TEST(Service, ServiceThatDoesNotExistAnswersUnknownWithTheSystemsCode) {
  P<TracedService> missing = make<TracedService>(kMissingService);
  EXPECT_EQ(IWin32Service::kUnknown, missing->isStopped());
  EXPECT_EQ(static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST), missing->getLastError());
  EXPECT_EQ(IWin32Service::kUnknown, missing->isRunning());
  EXPECT_EQ(0, missing->getState(true, 0));
  EXPECT_EQ((std::vector<std::string>(3, "CService::getState -> OpenService failed (1060)\n")),
            missing->lines);

  struct ControlCase {
    const char* what;
    bool (IWin32Service::*operation)();
  };
  const ControlCase cases[] = {{"Start", &IWin32Service::Start}, {"Stop", &IWin32Service::Stop}};
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.what);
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
  const PollCase cases[] = {{0, 1000},       {9999, 1000},    {10000, 1000},      {25000, 2500},
                            {100000, 10000}, {200000, 10000}, {0xFFFFFFFF, 10000}};
  for (const PollCase& c : cases) {
    EXPECT_EQ(c.poll, CService::pollMilliseconds(c.waitHint)) << "wait hint " << c.waitHint;
  }
}
