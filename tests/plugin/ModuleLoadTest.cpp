#include <gtest/gtest.h>
#include <windows.h>

#include "vemo/win32/WinHandle.h"

// The module is a DLL that a host process can load and unload.
TEST(Module, LoadsAndUnloads) {
  vemo::win32::WinModule module(LoadLibraryW(L"zeb2_opus.dll"));
  ASSERT_TRUE(module) << "LoadLibraryW failed: " << GetLastError();
}
