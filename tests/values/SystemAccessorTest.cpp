/*
 * Checks that the system accessor hands out one shared Windows object, reachable by interface
 * cast, and that it gives plausible answers about the machine. The object is made on first use and
 * then kept, so these tests share it within a process.
 */
#include <gtest/gtest.h>

#include "ValuesTestSupport.h"
#include "vemo/Cast.h"
#include "vemo/ISystem.h"
#include "vemo/win32/CSystem.h"
#include "vemo/win32/IWin32System.h"

using namespace vemo;

namespace {

P<ISystem>* refuseToMakeASystem(P<ISystem>*) {
  ADD_FAILURE() << "a creator installed after the first use was called";
  return nullptr;
}

TEST(SystemAccessorTest, TheDefaultCreatorMakesTheOneWindowsFacade) {
  // This call has to come before the creator is swapped below, so that the object already exists
  // by then.
  ISystem* first = getSystem();
  ASSERT_NE(nullptr, first);
  EXPECT_NE(nullptr, dynamic_cast<win32::CSystem*>(first));
  EXPECT_EQ(first, getSystem().get());
  // Installing another creator later changes nothing.
  SystemCreator previous = setSystemCreator(&refuseToMakeASystem);
  EXPECT_EQ(first, getSystem().get());
  setSystemCreator(previous);
}

TEST(SystemAccessorTest, WindowsServicesByInterfaceCast) {
  win32::IWin32System* windows = cast<win32::IWin32System>(getSystem());
  ASSERT_NE(nullptr, windows);
  EXPECT_EQ(static_cast<ISystem*>(windows), getSystem().get());
}

TEST(SystemAccessorTest, TheFacadeAnswersForTheMachine) {
  EXPECT_FALSE(getSystem()->getComputerName().isEmpty());
  EXPECT_EQ("\r\n", valuestest::narrow(getSystem()->getLineSeparator()));
}

}  // namespace
