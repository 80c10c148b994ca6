// A program that crashes ends at once with a failure code instead of waiting for
// someone to answer the debugger's question (which nobody can in a headless prefix).
#include <gtest/gtest.h>
#include <windows.h>

#include "vemo/win32/WinHandle.h"

namespace {

DWORD WINAPI crash(void*) {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}

// The fault happens on a thread of its own, out of reach of the test framework's
// handlers, so that it goes the way of any unhandled fault in a program.
void crashOnAThread() {
  vemo::win32::WinHandle thread(CreateThread(nullptr, 0, &crash, nullptr, 0, nullptr));
  WaitForSingleObject(thread.get(), INFINITE);
}

}  // namespace

TEST(CrashDeathTest, AnUnhandledFaultEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      crashOnAThread(), [](int code) { return code != 0; }, "");
}
