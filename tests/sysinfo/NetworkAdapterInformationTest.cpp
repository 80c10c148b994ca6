/*
 * Builds adapter objects from synthetic adapter records and checks the answers they give. The
 * first tests need the record alone: texts, hardware address and DHCP flag. The fixture tests also
 * write entries into the adapter class store, where the object finds its physical flag and bus
 * type by matching the adapter's name. There the order of calls matters: entries are added and
 * filled before the adapter is described, and the entries go away with the object that added them.
 */
#include <gtest/gtest.h>

#include "SysinfoTestSupport.h"
#include "vemo/CURI.h"
#include "vemo/IString.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/NextAs.h"
#include "vemo/win32/CNetworkAdapterInformation.h"

using namespace vemo;
using namespace sysinfotest;
using vemo::win32::CNetworkAdapterInformation;

namespace {

// The object reflects the adapter's fields as they stand at this call, so a test that changes a
// field describes the adapter again before it checks the effect.
P<CNetworkAdapterInformation> describe(SyntheticAdapter& adapter) {
  return make<CNetworkAdapterInformation>(adapter.record());
}

// A fresh name for each test keeps entries of other tests and of the machine's own adapters from
// matching by accident. The store itself is shared, so the entries a test adds have to be removed
// again, which the destruction of the entries object does.
class NetworkAdapterClassKey : public ::testing::Test {
 protected:
  void SetUp() override { adapter.adapterName = uniqueAdapterName(); }

  AdapterClassEntries entries;
  SyntheticAdapter adapter;
};

}  // namespace

TEST(NetworkAdapterInformation, ReportsTheTextsAddressAndDhcpFlagOfTheRecord) {
  SyntheticAdapter adapter;
  P<CNetworkAdapterInformation> info = describe(adapter);
  EXPECT_EQ(text(info->getDescription()), "Test Ethernet Controller");
  EXPECT_EQ(text(info->getFriendlyName()), "Local Area Connection");
  EXPECT_EQ(text(info->getDnsSuffix()), "example.org");
  EXPECT_EQ(text(info->getMacAddress()->toString()), "00-1A-2B-3C-4D-5E");
  EXPECT_TRUE(info->isDhcpEnabled());
  // One shared address object.
  EXPECT_EQ(info->getMacAddress().get(), info->getMacAddress().get());
}

TEST(NetworkAdapterInformation, DhcpFlagIsOnlyItsOwnBit) {
  struct Case {
    const char* what;
    DWORD flags;
    bool dhcp;
  };
  // The third row sets all bits except the DHCP one and still expects false, so a test for "flags
  // not zero" would fail here. The last row has a second bit set beside it, so a comparison for
  // equality would fail there.
  const Case cases[] = {
      {"no flags", 0, false},
      {"dhcp alone", IP_ADAPTER_DHCP_ENABLED, true},
      {"every other bit", ~static_cast<DWORD>(IP_ADAPTER_DHCP_ENABLED), false},
      {"dhcp among others", IP_ADAPTER_DDNS_ENABLED | IP_ADAPTER_DHCP_ENABLED, true},
  };
  for (const Case& c : cases) {
    SyntheticAdapter adapter;
    adapter.flags = c.flags;
    EXPECT_EQ(describe(adapter)->isDhcpEnabled(), c.dhcp) << c.what;
  }
}

// Description and friendly name fall back to the adapter name when they are empty. The DNS suffix
// has no such fallback and stays empty.
TEST(NetworkAdapterInformation, MissingTextsFallBackToTheIdentifier) {
  SyntheticAdapter adapter;
  adapter.adapterName = "{6B29FC40-CA47-1067-B31D-00DD010662DA}";
  adapter.description.clear();
  adapter.friendlyName.clear();
  adapter.dnsSuffix.clear();
  P<CNetworkAdapterInformation> info = describe(adapter);
  EXPECT_EQ(text(info->getDescription()), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(text(info->getFriendlyName()), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(text(info->getDnsSuffix()), "");

  // Each text falls back on its own.
  adapter.friendlyName = L"Wireless";
  info = describe(adapter);
  EXPECT_EQ(text(info->getDescription()), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(text(info->getFriendlyName()), "Wireless");

  // Null text pointers in the record count like empty texts: the description becomes the
  // identifier again and the suffix an empty text.
  adapter.nullTexts = true;
  info = describe(adapter);
  EXPECT_EQ(text(info->getDescription()), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(text(info->getDnsSuffix()), "");
}

// The text has six groups whatever the length of the address in the record: a missing address is
// filled with zeros, and a longer one is cut.
TEST(NetworkAdapterInformation, AdapterWithoutHardwareAddressReportsZeros) {
  SyntheticAdapter adapter;
  adapter.physicalAddress.clear();
  EXPECT_EQ(text(describe(adapter)->getMacAddress()->toString()), "00-00-00-00-00-00");

  // An eight-byte address gives its first six bytes.
  adapter.physicalAddress = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22};
  EXPECT_EQ(text(describe(adapter)->getMacAddress()->toString()), "AA-BB-CC-DD-EE-FF");
}

TEST_F(NetworkAdapterClassKey, WithoutAMatchingEntryTheAdapterIsVirtualOnNoBus) {
  // This entry belongs to another adapter name but holds values that would read as physical on bus
  // 5. Getting virtual and -1 instead proves that the entry was passed over and that these are the
  // answers when nothing matches.
  std::wstring other = entries.add(uniqueAdapterName());
  entries.setDword(other, L"Characteristics", 0x84);
  entries.setString(other, L"BusType", "5");
  P<CNetworkAdapterInformation> info = describe(adapter);
  EXPECT_FALSE(info->isPhysical());
  EXPECT_TRUE(info->isVirtual());
  EXPECT_EQ(info->getBusType(), -1);
}

// The physical flag is bit 0x4 of Characteristics: 0x84 & 0x4 is 4, so physical, while 0x1 & 0x4
// is 0, so virtual. A missing value counts as physical, unlike a missing entry. For the bus type,
// an absent value gives 0, but one that is present and cannot be read as a numeric text gives -1,
// which includes the empty text and a value stored as a number.
TEST_F(NetworkAdapterClassKey, MatchingEntryGivesPhysicalFlagAndBusType) {
  struct Case {
    const char* what;
    // False leaves the value out of the entry altogether, which is a different case from storing
    // 0.
    bool hasCharacteristics;
    DWORD characteristics;
    enum { kNoBusType, kTextBusType, kNumberBusType } busKind;
    // Used for kTextBusType alone; the number case stores 5 and the remaining case stores nothing.
    const char* busText;
    bool physical;
    int busType;
  };
  const Case cases[] = {
      {"physical bit among others", true, 0x84, Case::kTextBusType, "5", true, 5},
      {"no physical bit", true, 0x1, Case::kTextBusType, "5", false, 5},
      {"missing characteristics count as physical", false, 0, Case::kTextBusType, "15", true, 15},
      {"no bus type value", true, 0x4, Case::kNoBusType, "", true, 0},
      {"bus type that is no number", true, 0x4, Case::kTextBusType, "x5", true, -1},
      {"empty bus type", true, 0x4, Case::kTextBusType, "", true, -1},
      {"bus type stored as a number", true, 0x4, Case::kNumberBusType, "", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Created inside the loop so that the entry of one case is removed before the next case
    // starts.
    AdapterClassEntries own;
    SyntheticAdapter subject;
    subject.adapterName = uniqueAdapterName();
    std::wstring entry = own.add(subject.adapterName);
    if (c.hasCharacteristics) own.setDword(entry, L"Characteristics", c.characteristics);
    if (c.busKind == Case::kTextBusType) own.setString(entry, L"BusType", c.busText);
    if (c.busKind == Case::kNumberBusType) own.setDword(entry, L"BusType", 5);
    P<CNetworkAdapterInformation> info = describe(subject);
    EXPECT_EQ(info->isPhysical(), c.physical);
    EXPECT_EQ(info->isVirtual(), !c.physical);
    EXPECT_EQ(info->getBusType(), c.busType);
  }
}

TEST_F(NetworkAdapterClassKey, InstanceIdIsComparedIgnoringCase) {
  // The lower-case copy is taken before the adapter's own name is turned to upper case, so the
  // entry and the record differ in the case of their letters and in nothing else.
  std::string lower = adapter.adapterName;
  for (char& c : lower) c = static_cast<char>(tolower(c));
  for (char& c : adapter.adapterName) c = static_cast<char>(toupper(c));
  std::wstring entry = entries.add(lower);
  entries.setDword(entry, L"Characteristics", 0x4);
  entries.setString(entry, L"BusType", "8");
  P<CNetworkAdapterInformation> info = describe(adapter);
  EXPECT_TRUE(info->isPhysical());
  EXPECT_EQ(info->getBusType(), 8);
}

// Two entries match the same adapter and differ in both values, so an answer mixed from the two
// would be noticed: the first gives physical on bus 1, the second virtual on bus 2.
TEST_F(NetworkAdapterClassKey, FirstEntryInTheStoresOrderWins) {
  std::wstring a = entries.add(adapter.adapterName);
  std::wstring b = entries.add(adapter.adapterName);
  entries.setDword(a, L"Characteristics", 0x4);
  entries.setString(a, L"BusType", "1");
  entries.setDword(b, L"Characteristics", 0x1);
  entries.setString(b, L"BusType", "2");

  // Which of the two comes first is the store's own order of its children.
  P<IValueStore> adapterClass = getValueStoreManager()->createValueStore(
      make<CURI>(String(CNetworkAdapterInformation::kAdapterClassStoreURI)), 1);
  ASSERT_FALSE(adapterClass.isNull());
  P<IConstEnum> names = adapterClass->getStoreNames();
  bool aFirst = false;
  bool seen = false;
  while (names->hasNext() && !seen) {
    std::string name = text(String(nextAs<IString>(names)));
    // Copying character by character narrows the wide names, which keeps them intact as long as
    // they are plain ASCII.
    std::string aName(a.begin(), a.end());
    std::string bName(b.begin(), b.end());
    if (name == aName || name == bName) {
      // The walk stops at whichever of the two names turns up first, and that one decides which
      // pair of answers is expected below.
      aFirst = name == aName;
      seen = true;
    }
  }
  ASSERT_TRUE(seen);

  P<CNetworkAdapterInformation> info = describe(adapter);
  EXPECT_EQ(info->isPhysical(), aFirst);
  EXPECT_EQ(info->getBusType(), aFirst ? 1 : 2);
}

TEST_F(NetworkAdapterClassKey, EntriesAreRemovedWhenTheTestEnds) {
  std::wstring entry;
  {
    // The inner block ends the life of this object, and with it the entry. The fixture's own
    // object is asked afterwards, since this one no longer exists by then.
    AdapterClassEntries own;
    entry = own.add(adapter.adapterName);
    EXPECT_TRUE(own.exists(entry));
  }
  EXPECT_FALSE(entries.exists(entry));
}
