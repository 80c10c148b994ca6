#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "vemo/win32/WinHandle.h"

// A program that asks for the registry, or for an entry it looked up before, from a
// static destructor that runs after the registry's teardown gets an error at once
// instead of waiting for ever or being handed what the teardown destroyed.
TEST(GlobalObjFactoryTeardown, UseAfterTeardownRaisesInsteadOfHanging) {
  for (const wchar_t* asked : {L"registry", L"entry"}) {
    std::wstring command = std::wstring(L"core_teardown_probe.exe ") + asked;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    vemo::win32::WinHandle child(process.hProcess);
    vemo::win32::WinHandle childThread(process.hThread);
    ASSERT_EQ(WaitForSingleObject(child.get(), 20000), WAIT_OBJECT_0) << "the probe hung";
    DWORD exitCode = 99;
    GetExitCodeProcess(child.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u) << "asked for the " << std::string(asked, asked + wcslen(asked))
                            << "; 1: the registry answered after teardown, 2: another error";
  }
}
