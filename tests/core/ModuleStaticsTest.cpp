#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "vemo/win32/WinHandle.h"

namespace {

std::vector<std::string> g_unloadEvents;

void recordUnload(const char* event) { g_unloadEvents.push_back(event); }

}  // namespace

// The module's static objects (in a DLL of their own with a probe) are all made while
// the DLL loads, in their order, and each is torn down after those made later: when
// the Unicode tables go, the registry is still there; the registry goes with the
// window class name, before the log adapters' mutex.
TEST(ModuleStatics, MadeInLoadOrderAndTornDownInReverse) {
  vemo::win32::WinModule module(LoadLibraryW(L"core_module_statics.dll"));
  ASSERT_TRUE(module) << "LoadLibraryW failed: " << GetLastError();
  typedef const char* (*LoadLog)();
  typedef void (*SetRecorder)(void (*)(const char*));
  LoadLog loadLog = reinterpret_cast<LoadLog>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), "moduleStaticsLoadLog")));
  SetRecorder setRecorder = reinterpret_cast<SetRecorder>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), "setModuleStaticsRecorder")));
  ASSERT_NE(loadLog, nullptr);
  ASSERT_NE(setRecorder, nullptr);

  EXPECT_EQ(std::string(loadLog()),
            "globalMutex base64 logAdapters logAdaptersMutex windowClassName unicodeTables");
  g_unloadEvents.clear();
  setRecorder(&recordUnload);
  module.reset();

  const std::vector<std::string> expected = {
      "unicodeTables registry tables",
      "windowClassName registry tables-gone",
      "logAdaptersMutex registry-gone tables-gone",
      "logAdapters registry-gone tables-gone",
      "base64 registry-gone tables-gone",
      "globalMutex registry-gone tables-gone",
  };
  EXPECT_EQ(g_unloadEvents, expected);
}
