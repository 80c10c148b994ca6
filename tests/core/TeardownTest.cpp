#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "vemo/win32/WinHandle.h"

namespace {

const DWORD kNoExitCode = 99;

// Runs a probe program of the test's folder to its end and gives its exit code, or
// kNoExitCode (with a failure) when it could not be started or did not end in time.
DWORD exitCodeOf(std::wstring command) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "the probe did not start";
    return kNoExitCode;
  }
  vemo::win32::WinHandle child(process.hProcess);
  vemo::win32::WinHandle childThread(process.hThread);
  if (WaitForSingleObject(child.get(), 20000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the probe hung";
    TerminateProcess(child.get(), kNoExitCode);
    return kNoExitCode;
  }
  DWORD exitCode = kNoExitCode;
  GetExitCodeProcess(child.get(), &exitCode);
  return exitCode;
}

}  // namespace

// A program that asks for the registry, for an entry it looked up before, or for a new
// string, from a static destructor that runs after the registry's teardown gets an
// error at once, instead of waiting for ever, being handed what the teardown destroyed,
// or recursing without end while the error's own texts are made.
TEST(GlobalObjFactoryTeardown, UseAfterTeardownRaisesInsteadOfHanging) {
  const DWORD kRaised = 20;
  for (const wchar_t* asked : {L"registry", L"entry", L"string"}) {
    EXPECT_EQ(exitCodeOf(std::wstring(L"core_teardown_probe.exe ") + asked), kRaised)
        << "asked for the " << std::string(asked, asked + wcslen(asked))
        << "; 21: the registry answered after teardown, 22: another error, else a crash";
  }
}

// Blocks that other threads free while the program's exit gives the kept blocks back
// go to the heap too: none stays in a list that is not given back again. The frees that
// race with the giving back are many but not certain to meet it, hence several runs.
TEST(SmallBlocksTeardown, BlocksFreedWhileTheListsAreGivenBackAreNotKept) {
  for (int run = 0; run < 5; ++run)
    ASSERT_EQ(exitCodeOf(L"core_small_blocks_close_probe.exe"), 20u)
        << "run " << run << "; 21: a list kept a block freed while it was given back, else a crash";
}

// A thread stopped while it held a list's lock (the process's end stops all threads but
// one before a module's static objects free their blocks) leaves that lock taken: the
// lists are passed by, and the blocks taken from and given back to the heap.
TEST(SmallBlocksTeardown, AListWhoseLockAStoppedThreadHeldIsPassedBy) {
  EXPECT_EQ(exitCodeOf(L"core_small_blocks_stopped_holder_probe.exe"), 20u)
      << "99: the probe hung on a lock a stopped thread held, else a crash";
}
