#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "vemo/ISignalFactory.h"

using namespace vemo;

TEST(Signal, NewSignalIsUnsetAndStaysSetUntilReset) {
  P<ISignal> signal = getSignalFactory()->createSignal();
  EXPECT_FALSE(signal->isSet());
  // A wait of 0 returns at once (one that waited for the set would hold the program up to
  // its time limit).
  EXPECT_FALSE(signal->wait(0));
  signal->set();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(signal->wait(0)) << "waiting does not reset";
  EXPECT_TRUE(signal->isSet());
  signal->reset();
  EXPECT_FALSE(signal->isSet());
}

TEST(Signal, TimedWaitRunsOutAndUnlimitedWaitSeesALateSet) {
  P<ISignal> signal = getSignalFactory()->createSignal();
  DWORD start = GetTickCount();
  EXPECT_FALSE(signal->wait(100));
  EXPECT_GE(GetTickCount() - start, 80u);
  std::thread setter([&] {
    Sleep(50);
    signal->set();
  });
  EXPECT_TRUE(signal->wait(-1));
  setter.join();
}

TEST(Signal, FactoryIsOneObject) { EXPECT_EQ(&getSignalFactory(), &getSignalFactory()); }
