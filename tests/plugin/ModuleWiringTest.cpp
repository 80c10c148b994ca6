// The singletons the plug-in's road needs from its first call: each accessor gives one
// object of the chosen class, and the stream manager comes with its disk streams.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "vemo/CLogManager.h"
#include "vemo/CMemoryManager.h"
#include "vemo/CStreamManager.h"
#include "vemo/CStringLocalizer.h"
#include "vemo/ILogManager.h"
#include "vemo/ISimpleThreadLocalStorageFactory.h"
#include "vemo/IStreamManager.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/win32/CSimpleThreadLocalStorage.h"
#include "vemo/win32/CSimpleThreadLocalStorageFactory.h"

using namespace vemo;

namespace {

// An accessor's singleton, seen twice, and whether it is of the class the wiring picks
// (for the memory manager: with its 30 size classes).
struct SingletonCase {
  const char* what;
  const void* (*first)();
  const void* (*second)();
  bool (*isChosenClass)();
};

template <class Interface>
const void* objectOf(P<Interface>& (*accessor)()) {
  return accessor().get();
}

const SingletonCase singletonCases[] = {
    {"log manager", [] { return objectOf(&getLogManager); },
     [] { return objectOf(&getLogManager); },
     [] { return dynamic_cast<CLogManager*>(getLogManager().get()) != nullptr; }},
    {"stream manager", [] { return objectOf(&getStreamManager); },
     [] { return objectOf(&getStreamManager); },
     [] { return dynamic_cast<CStreamManager*>(getStreamManager().get()) != nullptr; }},
    {"string localizer", [] { return objectOf(&getStringLocalizer); },
     [] { return objectOf(&getStringLocalizer); },
     [] { return dynamic_cast<CStringLocalizer*>(getStringLocalizer().get()) != nullptr; }},
    {"memory manager", [] { return objectOf(&getMemoryManager); },
     [] { return objectOf(&getMemoryManager); },
     [] { return getMemoryManager()->getClassCount() == 30; }},
    {"thread-local storage factory", [] { return objectOf(&getSimpleThreadLocalStorageFactory); },
     [] { return objectOf(&getSimpleThreadLocalStorageFactory); },
     [] {
       return dynamic_cast<win32::CSimpleThreadLocalStorageFactory*>(
                  getSimpleThreadLocalStorageFactory().get()) != nullptr;
     }},
};

TEST(ModuleWiring, EachAccessorGivesOneObjectOfTheChosenClass) {
  for (const SingletonCase& c : singletonCases) {
    const void* first = c.first();
    EXPECT_NE(nullptr, first) << c.what;
    EXPECT_EQ(first, c.second()) << c.what;
    EXPECT_TRUE(c.isChosenClass()) << c.what;
  }
}

TEST(ModuleWiring, TheStreamManagerOpensFileURIsWithoutSetUp) {
  testsupport::TempFolder folder;
  folder.write("in.bin", "wired");
  P<IInStream> in =
      getStreamManager()->openInStream(folder.uri("in.bin"), IStreamFactory::kShareRead);
  char bytes[8] = {};
  EXPECT_EQ(5, in->read(bytes, sizeof(bytes)));
  EXPECT_EQ("wired", std::string(bytes));
}

TEST(ModuleWiring, ThreadLocalSlotsAreDistinctAndGivenBack) {
  std::vector<P<ISimpleThreadLocalStorage>> slots;
  int values[4] = {};
  for (int& value : values) {
    slots.push_back(getSimpleThreadLocalStorageFactory()->create());
    EXPECT_TRUE(slots.back()->setValue(&value));
  }
  for (size_t n = 0; n < slots.size(); ++n) EXPECT_EQ(&values[n], slots[n]->getValue()) << n;

  // The system has about a thousand slots: without giving them back this runs out.
  for (int round = 0; round < 2000; ++round) {
    P<ISimpleThreadLocalStorage> slot = make<win32::CSimpleThreadLocalStorage>();
    ASSERT_TRUE(slot->setValue(values)) << "round " << round;
  }
}

}  // namespace
