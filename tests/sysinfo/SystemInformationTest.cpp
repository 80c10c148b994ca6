/*
 * Checks what the process learns about its machine: memory, processors, displays, network
 * adapters, touch input, execution state and DPI awareness. Several of these queries accept a
 * pointer to the system function they call, so the tests hand in fakes with prepared answers. A
 * plain function pointer carries no context, so a fake finds its answers, and the place to record
 * how it was called, through a global pointer that must be set before the query and is cleared
 * afterwards. Other tests ask the running system and check just what holds on any machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SysinfoTestSupport.h"
#include "vemo/CException.h"
#include "vemo/CMacAddress.h"
#include "vemo/COutOfmemoryException.h"
#include "vemo/Cast.h"
#include "vemo/IDisplayInformation.h"
#include "vemo/INetworkAdapterInformation.h"
#include "vemo/NextAs.h"
#include "vemo/win32/SystemInformation.h"

using namespace vemo;
using namespace vemo::win32;
using namespace sysinfotest;

TEST(MemoryStatus, TotalsHoldTheAvailableAmounts) {
  MemoryStatus status = queryMemoryStatus();
  // A record left at zeros would pass the comparison of available with total, so the total itself
  // must be above zero.
  EXPECT_GT(status.totalPhysical, 0u);
  EXPECT_LE(status.availablePhysical, status.totalPhysical);
  EXPECT_GT(status.totalVirtual, 0u);
  EXPECT_LE(status.availableVirtual, status.totalVirtual);
  // A 32-bit process has at most 4 GiB of address space.
  EXPECT_LE(status.totalVirtual, 0x100000000ull);
}

TEST(Processors, CountAndAFreshProbeOnEveryCall) {
  int count = queryProcessorCount();
  EXPECT_GE(count, 1);
  P<IProcessorInformation> first = createProcessorInformation();
  P<IProcessorInformation> second = createProcessorInformation();
  ASSERT_FALSE(first.isNull());
  // Both objects are still held here, so different addresses prove that the second call built a
  // new one. Had the first been released, its address could have come back.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->getProcessorCount(), count);
  EXPECT_EQ(text(first->getVendor()), text(second->getVendor()));
}

namespace {

struct FakeDisplay {
  const wchar_t* deviceString;
  DWORD stateFlags;
};

// What the fake answers and what it saw. The two flags start true and are and-ed with each call's
// check, so a single deviating call turns them false for good. They would also stay true without a
// call, which is why the recorded sizes matter as well.
struct DisplayCalls {
  std::vector<FakeDisplay> devices;
  // The cb value of each call. A full DISPLAY_DEVICEW takes 840 bytes: 4 for cb, 64 for the name,
  // 256 for the string, 4 for the flags and 256 each for the ID and the key.
  std::vector<DWORD> recordSizes;
  bool deviceNamesNull = true;
  bool flagsAsked = true;
};

// Must point to a live record while the fake can be called, because the fake uses it unchecked.
DisplayCalls* g_displays = nullptr;

// Fills the record with the device of the number, leaving what it does not set as the
// previous device left it.
BOOL WINAPI fakeEnumDisplayDevices(LPCWSTR device, DWORD number, DISPLAY_DEVICEW* record,
                                   DWORD flags) {
  // Recorded before the range check, so the refused call that ends the enumeration is counted too.
  g_displays->recordSizes.push_back(record->cb);
  g_displays->deviceNamesNull = g_displays->deviceNamesNull && device == nullptr;
  g_displays->flagsAsked = g_displays->flagsAsked && flags == EDD_GET_DEVICE_INTERFACE_NAME;
  if (number >= g_displays->devices.size()) return FALSE;
  const FakeDisplay& display = g_displays->devices[number];
  // The counts 31 and 127 stop one short of the 32 and 128 elements of the arrays. wcsncpy fills
  // the remainder up to the count with zeros, so a shorter text replaces all of a longer one from
  // the device before.
  wcsncpy(record->DeviceName, L"\\\\.\\ZEB2NOSUCHDISPLAY", 31);
  wcsncpy(record->DeviceString, display.deviceString, 127);
  record->StateFlags = display.stateFlags;
  return TRUE;
}

// Keeps the order of the array, so comparing the result with a list checks the selection and the
// order at once.
std::vector<std::string> deviceStringsOf(IArray* displays) {
  std::vector<std::string> result;
  for (int i = 0; i < displays->getCount(); ++i) {
    result.push_back(text(cast<IDisplayInformation>(displays->get(i))->getDeviceString()));
  }
  return result;
}

}  // namespace

TEST(Displays, OnlyDevicesAttachedToTheDesktopAreListed) {
  DisplayCalls calls;
  // The attached bit alone decides. The detached adapter has the primary flag and is still left
  // out, while the second adapter lacks it and is still listed. Five devices lead to six calls,
  // numbers 0 to 5, as the end shows only in a refusal.
  calls.devices = {
      {L"Primary Adapter", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE},
      {L"Detached Adapter", DISPLAY_DEVICE_PRIMARY_DEVICE},
      {L"Mirror Driver", DISPLAY_DEVICE_MIRRORING_DRIVER},
      {L"Second Adapter", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP},
      {L"Idle Adapter", 0},
  };
  g_displays = &calls;
  P<IArray> displays = collectDisplays(&fakeEnumDisplayDevices);
  // The device strings are read after this, so the listed objects must not need the fake any more.
  g_displays = nullptr;
  EXPECT_EQ(deviceStringsOf(displays.get()),
            (std::vector<std::string>{"Primary Adapter", "Second Adapter"}));
  // Every device number up to the first refusal, with one record of the full size.
  EXPECT_EQ(calls.recordSizes, std::vector<DWORD>(6, 840));
  EXPECT_TRUE(calls.deviceNamesNull);
  EXPECT_TRUE(calls.flagsAsked);
}

TEST(Displays, NoDevicesGiveAnEmptyArray) {
  DisplayCalls calls;
  // With no devices even number 0 is refused. The result must then be an array of length 0, not a
  // null pointer.
  g_displays = &calls;
  P<IArray> displays = collectDisplays(&fakeEnumDisplayDevices);
  g_displays = nullptr;
  ASSERT_FALSE(displays.isNull());
  EXPECT_EQ(displays->getCount(), 0);
}

TEST(Displays, RunningSystemListsDisplayInformation) {
  P<IArray> displays = collectDisplays();
  ASSERT_FALSE(displays.isNull());
  // A session without attached displays gives no rounds here, and the test still passes.
  for (int i = 0; i < displays->getCount(); ++i) {
    EXPECT_NE(cast<IDisplayInformation>(displays->get(i)), nullptr);
  }
}

namespace {

struct FakeAdapter {
  IFTYPE type;
  const char* name;
  const wchar_t* description;
};

struct AdapterCalls {
  std::vector<FakeAdapter> adapters;
  // The size the query asks for; a buffer smaller than it overflows.
  ULONG neededSize = 0;
  // Answered instead of the list when not zero (and not an overflow).
  ULONG failure = ERROR_SUCCESS;
  // One entry per call, holding the size as the caller passed it in, before the fake changes it.
  std::vector<ULONG> offeredSizes;
  bool argumentsAsAsked = true;
};

// Set by the fixture for the length of a test. The growing query further down also changes the
// needed size through it.
AdapterCalls* g_adapters = nullptr;

// Answers in a fixed order: record the call, refuse a buffer that is too small, report the
// prepared failure, and only then write the list. A size overflow therefore comes before a failure
// when both are set up.
ULONG WINAPI fakeGetAdaptersAddresses(ULONG family, ULONG flags, PVOID reserved,
                                      IP_ADAPTER_ADDRESSES* buffer, PULONG size) {
  AdapterCalls& calls = *g_adapters;
  calls.offeredSizes.push_back(*size);
  calls.argumentsAsAsked = calls.argumentsAsAsked && family == AF_UNSPEC &&
                           flags == GAA_FLAG_INCLUDE_PREFIX && reserved == nullptr;
  // Follows the contract of GetAdaptersAddresses: the needed size goes back through the size
  // argument, and the caller is expected to try again with it.
  if (*size < calls.neededSize) {
    *size = calls.neededSize;
    return ERROR_BUFFER_OVERFLOW;
  }
  if (calls.failure != ERROR_SUCCESS) return calls.failure;
  // The buffer arrives with unknown contents. Clearing it gives the fields not set below, such as
  // the length of the physical address and the flags, a defined value of zero.
  std::memset(buffer, 0, sizeof(IP_ADAPTER_ADDRESSES) * calls.adapters.size());
  for (size_t i = 0; i < calls.adapters.size(); ++i) {
    IP_ADAPTER_ADDRESSES& record = buffer[i];
    record.Length = sizeof(record);
    record.IfType = calls.adapters[i].type;
    record.AdapterName = const_cast<char*>(calls.adapters[i].name);
    record.Description = const_cast<wchar_t*>(calls.adapters[i].description);
    record.FriendlyName = const_cast<wchar_t*>(L"");
    record.DnsSuffix = const_cast<wchar_t*>(L"");
    // The records lie side by side in the buffer but are chained as the system does it. The null
    // link of the last one ends the list.
    record.Next = i + 1 < calls.adapters.size() ? &buffer[i + 1] : nullptr;
  }
  return ERROR_SUCCESS;
}

std::vector<std::string> descriptionsOf(IEnum* adapters) {
  std::vector<std::string> result;
  while (adapters->hasNext()) {
    result.push_back(text(nextAs<INetworkAdapterInformation>(adapters)->getDescription()));
  }
  return result;
}

// Gives each test six adapters of five types, with Ethernet at both ends so that a walk stopping
// early is noticed. GoogleTest builds a new fixture object for each test, so the recorded calls
// start empty.
class NetworkAdapters : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.adapters = {
        {IF_TYPE_ETHERNET_CSMACD, "{zeb2-a}", L"Ethernet"},
        {IF_TYPE_SOFTWARE_LOOPBACK, "{zeb2-b}", L"Loopback"},
        {IF_TYPE_IEEE80211, "{zeb2-c}", L"Wireless"},
        {IF_TYPE_TUNNEL, "{zeb2-d}", L"Tunnel"},
        {IF_TYPE_PPP, "{zeb2-e}", L"Dial-up"},
        {IF_TYPE_ETHERNET_CSMACD, "{zeb2-f}", L"Second Ethernet"},
    };
    g_adapters = &calls;
  }
  void TearDown() override { g_adapters = nullptr; }

  std::vector<std::string> collect() {
    // The temporary smart pointer lives until the end of this full expression, so the raw pointer
    // stays valid while the descriptions are read.
    return descriptionsOf(collectNetworkAdapters(&fakeGetAdaptersAddresses).get());
  }

  AdapterCalls calls;
};

}  // namespace

TEST_F(NetworkAdapters, OnlyEthernetAndWirelessAdaptersAreListed) {
  EXPECT_EQ(collect(), (std::vector<std::string>{"Ethernet", "Wireless", "Second Ethernet"}));
  // The first offer is 15000 bytes. The needed size is 0 here, so that offer is accepted and no
  // second call follows.
  EXPECT_EQ(calls.offeredSizes, std::vector<ULONG>{15000});
  EXPECT_TRUE(calls.argumentsAsAsked);
}

TEST_F(NetworkAdapters, BufferGrowsToTheSizeTheSystemAsksFor) {
  // 15000 is below 20000, so the first call overflows and hands back 20000. The second call offers
  // exactly that and gets the list.
  calls.neededSize = 20000;
  EXPECT_EQ(collect(), (std::vector<std::string>{"Ethernet", "Wireless", "Second Ethernet"}));
  EXPECT_EQ(calls.offeredSizes, (std::vector<ULONG>{15000, 20000}));
}

// An answer other than an overflow ends the query after a single attempt, and the caller gets an
// empty enumeration instead of an exception.
TEST_F(NetworkAdapters, FailuresGiveNoAdapters) {
  struct Case {
    const char* what;
    ULONG failure;
    size_t calls;
  };
  const Case cases[] = {
      {"no data", ERROR_NO_DATA, 1},
      {"invalid parameter", ERROR_INVALID_PARAMETER, 1},
      {"out of memory", ERROR_NOT_ENOUGH_MEMORY, 1},
  };
  for (const Case& c : cases) {
    calls.failure = c.failure;
    // The cases share one fixture object. Without clearing, the second case would count two calls
    // instead of one.
    calls.offeredSizes.clear();
    EXPECT_TRUE(collect().empty()) << c.what;
    EXPECT_EQ(calls.offeredSizes.size(), c.calls) << c.what;
  }
}

TEST_F(NetworkAdapters, AListThatKeepsGrowingIsGivenUpAfterFourAttempts) {
  // A local struct lets the test define a function with the needed signature. A static member
  // cannot reach the fixture, hence the use of the global pointer.
  struct GrowingQuery {
    static ULONG WINAPI query(ULONG family, ULONG flags, PVOID reserved,
                              IP_ADAPTER_ADDRESSES* buffer, PULONG size) {
      // Asks for 100 bytes more than whatever is offered, so each call overflows: 15000 leads to
      // 15100, then 15200, then 15300. The fourth overflow asks for 15400, which is not tried.
      g_adapters->neededSize = *size + 100;
      return fakeGetAdaptersAddresses(family, flags, reserved, buffer, size);
    }
  };
  P<IEnum> adapters = collectNetworkAdapters(&GrowingQuery::query);
  EXPECT_FALSE(adapters->hasNext());
  EXPECT_EQ(calls.offeredSizes, (std::vector<ULONG>{15000, 15100, 15200, 15300}));
}

TEST_F(NetworkAdapters, BufferThatCannotBeAllocatedIsAnError) {
  // Just 256 bytes short of 4 GiB, which a 32-bit process cannot get as one block. The allocation
  // fails before a second call, so 15000 stays the single recorded offer.
  calls.neededSize = 0xFFFFFF00u;
  // If nothing is thrown, this text remains and the comparison below fails with a readable
  // message.
  std::string description = "<no error>";
  try {
    collectNetworkAdapters(&fakeGetAdaptersAddresses);
  } catch (const COutOfmemoryException& e) {
    description = text(e.getDescription());
  }
  EXPECT_EQ(description, "Not enought memory for 'IP_ADAPTER_ADDRESSES'");
  EXPECT_EQ(calls.offeredSizes, std::vector<ULONG>{15000});
}

TEST(NetworkAdaptersLive, RunningSystemListsAdapterInformation) {
  P<IEnum> adapters = collectNetworkAdapters();
  ASSERT_FALSE(adapters.isNull());
  while (adapters->hasNext()) {
    P<INetworkAdapterInformation> adapter = nextAs<INetworkAdapterInformation>(adapters.get());
    ASSERT_FALSE(adapter.isNull());
    EXPECT_FALSE(adapter->getMacAddress().isNull());
  }
}

TEST(TouchInput, ReadyDigitizerWithMultiOrIntegratedTouch) {
  struct Case {
    const char* what;
    bool xpFamily;
    int digitizer;
    bool touch;
  };
  // Touch needs the ready bit together with multi-input or integrated touch. External touch or
  // pens do not count on their own, and the XP family answers no whatever the digitizer bits say.
  const Case cases[] = {
      {"ready multi-touch", false, NID_READY | NID_MULTI_INPUT, true},
      {"ready integrated touch", false, NID_READY | NID_INTEGRATED_TOUCH, true},
      {"ready with both", false, NID_READY | NID_MULTI_INPUT | NID_INTEGRATED_TOUCH, true},
      {"ready pen only", false, NID_READY | NID_INTEGRATED_PEN | NID_EXTERNAL_PEN, false},
      {"ready external touch", false, NID_READY | NID_EXTERNAL_TOUCH, false},
      {"touch not ready", false, NID_MULTI_INPUT | NID_INTEGRATED_TOUCH, false},
      {"no digitizer", false, 0, false},
      {"XP family even with a digitizer", true, NID_READY | NID_MULTI_INPUT, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(touchInputFrom(c.xpFamily, c.digitizer), c.touch) << c.what;
  }
  // The running system answers without failing.
  EXPECT_EQ(detectTouchInput(), touchInputFrom(false, GetSystemMetrics(SM_DIGITIZER)));
}

TEST(ExecutionState, FlagsMapToTheSystemsRequests) {
  struct Case {
    const char* what;
    int flags;
    EXECUTION_STATE state;
  };
  // Bit 2 stands for continuous, 4 for display and 8 for system. The value -1 has every bit set
  // and still gives just those three requests, which shows that the other bits are dropped.
  const Case cases[] = {
      {"system awake, lasting", 8 | 2, ES_SYSTEM_REQUIRED | ES_CONTINUOUS},
      {"lasting alone", 2, ES_CONTINUOUS},
      {"display on", 4, ES_DISPLAY_REQUIRED},
      {"all three", 8 | 4 | 2, ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_CONTINUOUS},
      {"flag 1 is ignored", 1, 0},
      {"other bits are ignored", 1 | 16 | 32 | 0x100, 0},
      {"every bit", -1, ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED | ES_CONTINUOUS},
      {"nothing", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(executionStateOf(c.flags), c.state) << c.what;
}

TEST(ExecutionState, RequestReportsThePreviousState) {
  // This result is not checked, because it depends on the state that was in force before the test.
  requestExecutionState(8 | 2);
  // The lasting request just made is the previous state of this one, which ends it.
  EXPECT_TRUE(requestExecutionState(2));
}

namespace {

struct DpiCalls {
  HRESULT awarenessResult = S_OK;
  int awareness = 0;
  BOOL aware = FALSE;
  int awarenessAsked = 0;
  int awareAsked = 0;
  // Starts as a value other than null, so a null found later proves that the fake was called with
  // a null handle.
  HANDLE process = INVALID_HANDLE_VALUE;
};

DpiCalls* g_dpi = nullptr;

// Writes the awareness even when the result is a failure. A caller that used the value without
// looking at the result would then give a wrong answer that the tests can see.
HRESULT WINAPI fakeGetProcessDpiAwareness(HANDLE process, int* awareness) {
  ++g_dpi->awarenessAsked;
  g_dpi->process = process;
  *awareness = g_dpi->awareness;
  return g_dpi->awarenessResult;
}

BOOL WINAPI fakeIsProcessDPIAware() {
  ++g_dpi->awareAsked;
  return g_dpi->aware;
}

class DpiAwareness : public ::testing::Test {
 protected:
  void SetUp() override { g_dpi = &calls; }
  void TearDown() override { g_dpi = nullptr; }
  DpiCalls calls;
};

}  // namespace

TEST_F(DpiAwareness, AwarenessDecidesBeforeTheOlderQuestion) {
  struct Case {
    const char* what;
    bool hasAwareness;
    HRESULT result;
    int awareness;
    bool hasAware;
    BOOL aware;
    int decided;
    int awareAsked;
  };
  // Only S_OK makes the awareness count, and then any value but 0 decides 1: per-monitor awareness
  // of 2 gives 1 without the older question. S_FALSE with 2 is passed over, although it is a
  // success code, and the older question decides. That one must answer exactly TRUE, so an answer
  // of 2 gives 0.
  const Case cases[] = {
      {"unaware", true, S_OK, 0, true, TRUE, 0, 0},
      {"system aware", true, S_OK, 1, true, FALSE, 1, 0},
      {"per-monitor aware", true, S_OK, 2, true, FALSE, 1, 0},
      {"failed awareness asks the older question", true, E_FAIL, 2, true, TRUE, 1, 1},
      {"S_FALSE is no success", true, S_FALSE, 2, true, FALSE, 0, 1},
      {"older question says no", true, E_ACCESSDENIED, 0, true, FALSE, 0, 1},
      {"only the older question", false, S_OK, 0, true, TRUE, 1, 1},
      {"older question true other than 1", false, S_OK, 0, true, 2, 0, 1},
      {"neither", false, S_OK, 0, false, TRUE, 0, 0},
  };
  for (const Case& c : cases) {
    // Resets the counters and the handle too, so that no case sees the calls of the one before.
    calls = DpiCalls{};
    calls.awarenessResult = c.result;
    calls.awareness = c.awareness;
    calls.aware = c.aware;
    int decided = decideProcessDpiAware(c.hasAwareness ? &fakeGetProcessDpiAwareness : nullptr,
                                        c.hasAware ? &fakeIsProcessDPIAware : nullptr);
    EXPECT_EQ(decided, c.decided) << c.what;
    EXPECT_EQ(calls.awareAsked, c.awareAsked) << c.what;
    // Without the awareness function nothing records a handle. A null handle makes
    // GetProcessDpiAwareness ask about the current process.
    if (c.hasAwareness) {
      EXPECT_EQ(calls.process, nullptr) << c.what;
    }
  }
}

TEST_F(DpiAwareness, AwarenessValueOrItsFallbacks) {
  // When the function does not exist the answer is 1, unlike the 0 that follows from a failed call
  // below.
  EXPECT_EQ(queryProcessDpiAwareness(nullptr), 1);

  calls.awareness = 2;
  EXPECT_EQ(queryProcessDpiAwareness(&fakeGetProcessDpiAwareness), 2);
  EXPECT_EQ(calls.process, nullptr);

  calls.awarenessResult = E_FAIL;
  // The fake still delivers 2 here, so the 0 shows that the value of a failed call is discarded.
  // E_INVALIDARG is the one failure tested that throws instead.
  EXPECT_EQ(queryProcessDpiAwareness(&fakeGetProcessDpiAwareness), 0);

  calls.awarenessResult = E_INVALIDARG;
  EXPECT_THROW(queryProcessDpiAwareness(&fakeGetProcessDpiAwareness), CException);
}

TEST_F(DpiAwareness, DecidedOnceAndThenNeverAskedAgain) {
  calls.awareness = 2;
  calls.aware = TRUE;
  // An earlier test in the same process may have decided already, so the answer is kept for
  // comparison and not checked against a fixed value.
  bool first = queryProcessDpiAware(&fakeGetProcessDpiAwareness, &fakeIsProcessDPIAware);
  // Whichever call decided first, the process now has its answer; changes the queries
  // would report are not asked for.
  for (int awareness : {0, 1, 2}) {
    // Awareness 0 would decide false, 1 and 2 would decide true. Whatever the first answer was, at
    // least one round offers the opposite, and the zero counters show that the fakes were not
    // called.
    calls = DpiCalls{};
    calls.awareness = awareness;
    calls.aware = awareness != 0;
    EXPECT_EQ(queryProcessDpiAware(&fakeGetProcessDpiAwareness, &fakeIsProcessDPIAware), first);
    EXPECT_EQ(queryProcessDpiAware(), first);
    EXPECT_EQ(calls.awarenessAsked, 0);
    EXPECT_EQ(calls.awareAsked, 0);
  }
}

TEST(DpiAwarenessLive, DecidedOnceForTheWholeProcess) {
  int awareness = queryProcessDpiAwareness();
  EXPECT_GE(awareness, 0);
  EXPECT_LE(awareness, 2);

  // Has to come before the change of awareness below, as the test compares the later answers with
  // this one.
  bool first = queryProcessDpiAware();
  // The process changes its awareness; the answer stays as decided.
  typedef BOOL(WINAPI * SetAware)();
  auto setAware = reinterpret_cast<SetAware>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware")));
  // GetProcAddress gives null where the function is missing. The awareness is then left alone and
  // the comparisons still hold.
  if (setAware) setAware();
  EXPECT_EQ(queryProcessDpiAware(), first);
  EXPECT_EQ(queryProcessDpiAware(), first);
}
