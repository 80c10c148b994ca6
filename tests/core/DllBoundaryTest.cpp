/*
 * Checks that errors thrown inside a separately loaded DLL can be caught by their class in the
 * calling program.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "vemo/CCastError.h"
#include "vemo/CError.h"
#include "vemo/String.h"
#include "vemo/win32/WinHandle.h"

using namespace vemo;

namespace {
typedef void (*ThrowFromDll)(int);

ThrowFromDll loadThrower(vemo::win32::WinModule& module) {
  module.reset(LoadLibraryW(L"core_throwing.dll"));
  if (!module) return nullptr;
  // A missing export gives a null pointer, which the test's assertion reports before any call.
  return reinterpret_cast<ThrowFromDll>(
      reinterpret_cast<void*>(GetProcAddress(module.get(), "throwFromDll")));
}
}  // namespace

TEST(DllBoundary, ErrorsThrownInsideADllAreCaughtByType) {
  // The module must stay loaded while its function runs and its error is handled, so it is
  // declared outside the try block.
  vemo::win32::WinModule module;
  ThrowFromDll thrower = loadThrower(module);
  ASSERT_NE(thrower, nullptr);
  try {
    thrower(0);
    FAIL() << "nothing thrown";
  } catch (const CError& error) {
    EXPECT_STREQ(error.what(), "thrown inside the DLL");
    EXPECT_TRUE(error.getName() == String("DllError"));
  }
  EXPECT_THROW(thrower(1), CCastError);
}
