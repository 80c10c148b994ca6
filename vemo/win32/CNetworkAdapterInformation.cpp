// clang-format off
#include <winsock2.h>
#include <iphlpapi.h>
// clang-format on

#include "vemo/win32/CNetworkAdapterInformation.h"

#include "vemo/CException.h"
#include "vemo/CInt.h"
#include "vemo/CURI.h"
#include "vemo/IString.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/NextAs.h"

namespace vemo {
namespace win32 {

const char CNetworkAdapterInformation::kAdapterClassStoreURI[] =
    "registry:HKEY_LOCAL_MACHINE/SYSTEM/CurrentControlSet/Control/Class/"
    "{4D36E972-E325-11CE-BFC1-08002BE10318}";

namespace {

const char kInstanceIdValue[] = "NetCfgInstanceId";
const char kCharacteristicsValue[] = "Characteristics";
const char kBusTypeValue[] = "BusType";
const char kNoMacAddress[] = "00-00-00-00-00-00";

// The physical-device bit of the class entry's characteristics.
const int32_t kPhysicalDeviceBit = 0x4;
// A missing characteristics value counts as a physical device.
const int32_t kMissingCharacteristics = -1;
const int32_t kUnreadableBusType = -1;
// The bus type of an entry that names none.
const int32_t kNoBusType = 0;

String wideText(const wchar_t* text) { return text ? String::fromWChar(text) : String(""); }

String codePageText(const char* text) { return text ? String::fromCodePage(text) : String(""); }

String orFallback(const String& text, const String& fallback) {
  return text.getLength() == 0 ? fallback : text;
}

int32_t readBusType(IValueStore* entry) {
  if (!entry->hasValue(String(kBusTypeValue))) return kNoBusType;
  try {
    return CInt::parse(entry->loadString(String(kBusTypeValue), String("-1")), 10);
  } catch (const CException&) {
    return kUnreadableBusType;
  }
}

P<CMacAddress> macAddressOf(const IP_ADAPTER_ADDRESSES* adapter) {
  if (adapter->PhysicalAddressLength == 0) return make<CMacAddress>(String(kNoMacAddress));
  return make<CMacAddress>(adapter->PhysicalAddress);
}

}  // namespace

CNetworkAdapterInformation::CNetworkAdapterInformation(const AdapterAddressRecord* adapter) {
  String adapterName = codePageText(adapter->AdapterName);
  m_description = orFallback(wideText(adapter->Description), adapterName);
  m_friendlyName = orFallback(wideText(adapter->FriendlyName), adapterName);
  readClassKeyFacts(adapterName);
  m_dnsSuffix = wideText(adapter->DnsSuffix);
  m_macAddress = macAddressOf(adapter);
  m_dhcpEnabled = (adapter->Flags & IP_ADAPTER_DHCP_ENABLED) != 0;
}

void CNetworkAdapterInformation::readClassKeyFacts(const String& adapterName) {
  // The class key is an extra: a missing key, a refused access or a value of the wrong
  // type leaves the facts unknown and the adapter still described.
  try {
    P<IValueStore> adapterClass = getValueStoreManager()->createValueStore(
        make<CURI>(String(kAdapterClassStoreURI)), IValueStore::kModeRead);
    if (!adapterClass) return;
    P<IConstEnum> names = adapterClass->getStoreNames();
    while (names->hasNext()) {
      P<IValueStore> entry =
          adapterClass->openStore(String(nextAs<IString>(names)), IValueStore::kModeRead);
      if (!entry) continue;
      if (!entry->loadString(String(kInstanceIdValue), String("")).equalsIgnoreCase(adapterName)) {
        continue;
      }
      int32_t characteristics =
          entry->loadInt(String(kCharacteristicsValue), kMissingCharacteristics);
      m_physical = (characteristics & kPhysicalDeviceBit) != 0;
      m_busType = readBusType(entry.get());
      return;
    }
  } catch (const CException&) {
  }
}

}  // namespace win32
}  // namespace vemo
