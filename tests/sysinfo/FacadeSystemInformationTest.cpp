// The system facade answers its questions about the machine and the process as the
// system information functions do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SysinfoTestSupport.h"
#include "vemo/Cast.h"
#include "vemo/IArray.h"
#include "vemo/IDisplayInformation.h"
#include "vemo/INetworkAdapterInformation.h"
#include "vemo/ISystem.h"
#include "vemo/NextAs.h"
#include "vemo/win32/SystemInformation.h"

using namespace vemo;
using namespace vemo::win32;
using namespace sysinfotest;

namespace {

// What an answer is compared by: a text that names every part of it.
std::string describeVersion(const COSVersionInfo& version) {
  // The four numbers follow the description as major.minor.build.revision, so a difference in one
  // part makes two answers unequal and the failure message shows which part it was.
  return text(version.getDescription()) + " " + std::to_string(version.getMajor()) + "." +
         std::to_string(version.getMinor()) + "." + std::to_string(version.getBuild()) + "." +
         std::to_string(version.getRevision());
}

// Uses up the enumerator: the loop runs until hasNext is false, so describing the adapters again
// takes a newly fetched one. The count is read before the walk starts and stands in front of the
// entries.
std::string describeAdapters(P<IEnum> adapters) {
  std::string described = std::to_string(adapters->getCount());
  while (adapters->hasNext()) {
    P<INetworkAdapterInformation> adapter = nextAs<INetworkAdapterInformation>(adapters.get());
    described += " [" + text(adapter->getDescription()) + " " + text(adapter->getFriendlyName()) +
                 " " + text(adapter->getMacAddress()->toString()) + "]";
  }
  return described;
}

std::string describeDisplays(P<IArray> displays) {
  std::string described = std::to_string(displays->getCount());
  for (int i = 0; i < displays->getCount(); ++i) {
    // An element whose cast gives null is written as "not a display" instead of being
    // dereferenced, so a wrong element shows in the compared text.
    IDisplayInformation* display = cast<IDisplayInformation>(displays->get(i));
    described += " [" + (display ? text(display->getDeviceString()) : "not a display") + "]";
  }
  return described;
}

// Plain function pointers are enough because the lambdas in the table capture nothing; the facade
// side receives the system as its argument.
struct AnswerCase {
  const char* what;
  std::string (*facade)(ISystem* system);
  std::string (*function)();
};

// Both lambdas of a row turn their answer into text in the same way, so a mismatch comes from the
// answers and not from the formatting. The memory rows compare totals, which hold still between
// the two calls, where the amount in use would not.
const AnswerCase answerCases[] = {
    {"operating system", [](ISystem* s) { return describeVersion(s->getOSVersion()); },
     [] { return describeVersion(queryOSVersion()); }},
    {"physical memory",
     [](ISystem* s) { return std::to_string(s->getMemoryStatus().totalPhysical); },
     [] { return std::to_string(queryMemoryStatus().totalPhysical); }},
    {"address space", [](ISystem* s) { return std::to_string(s->getMemoryStatus().totalVirtual); },
     [] { return std::to_string(queryMemoryStatus().totalVirtual); }},
    {"processors", [](ISystem* s) { return std::to_string(s->getProcessorCount()); },
     [] { return std::to_string(queryProcessorCount()); }},
    {"displays", [](ISystem* s) { return describeDisplays(s->getDisplays()); },
     [] { return describeDisplays(collectDisplays()); }},
    {"network adapters", [](ISystem* s) { return describeAdapters(s->getNetworkAdapters()); },
     [] { return describeAdapters(collectNetworkAdapters()); }},
    {"touch input", [](ISystem* s) { return std::to_string(s->hasTouchInput()); },
     [] { return std::to_string(detectTouchInput()); }},
    {"DPI aware", [](ISystem* s) { return std::to_string(s->isProcessDpiAware()); },
     [] { return std::to_string(queryProcessDpiAware()); }},
    {"DPI awareness", [](ISystem* s) { return std::to_string(s->getProcessDpiAwareness()); },
     [] { return std::to_string(queryProcessDpiAwareness()); }},
};

TEST(FacadeSystemInformation, AnswersAsTheSystemInformationFunctions) {
  ISystem* system = getSystem();
  ASSERT_NE(nullptr, system);
  for (const AnswerCase& c : answerCases) {
    // Declared outside the macro so that the value outlives the guarded assignment. A facade call
    // that throws ends the test at its row, while unequal answers are recorded and the loop goes
    // on.
    std::string fromFacade;
    ASSERT_NO_THROW(fromFacade = c.facade(system)) << c.what;
    EXPECT_EQ(c.function(), fromFacade) << c.what;
  }
}

TEST(FacadeSystemInformation, EachProcessorQueryIsANewProbe) {
  // Both objects are held at once, so the second cannot take over the address of a freed first
  // one, and different pointers do mean two objects.
  P<IProcessorInformation> first = getSystem()->getProcessorInformation();
  P<IProcessorInformation> second = getSystem()->getProcessorInformation();
  ASSERT_FALSE(first.isNull());
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(first.get(), second.get());
}

TEST(FacadeSystemInformation, ExecutionStateRequestsReachTheSystem) {
  // The result is dropped here, because this call serves to set the state that the next one
  // reports.
  getSystem()->setExecutionState(8 | 2);
  // The lasting request just made is the previous state of this one, which ends it.
  EXPECT_TRUE(getSystem()->setExecutionState(2));
}

}  // namespace
