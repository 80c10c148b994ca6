#pragma once
#include <cstdint>

#include "vemo/CMacAddress.h"
#include "vemo/CObject.h"
#include "vemo/win32/IWin32NetworkAdapterInformation.h"

// The adapter record of GetAdaptersAddresses (IP_ADAPTER_ADDRESSES), declared here so
// that users of this header need not order the socket headers before windows.h.
struct _IP_ADAPTER_ADDRESSES_LH;

namespace vemo {
namespace win32 {

typedef _IP_ADAPTER_ADDRESSES_LH AdapterAddressRecord;

// One network adapter: the texts, hardware address and DHCP flag of the adapter record
// Windows returned, and whether it is a physical device and on which bus, from the
// adapter's entry in the network device class key. Everything is gathered in the
// constructor; the object is immutable afterwards.
class CNetworkAdapterInformation : public CObject, public IWin32NetworkAdapterInformation {
 public:
  // The registry store of the network adapter device class.
  static const char kAdapterClassStoreURI[];

  explicit CNetworkAdapterInformation(const AdapterAddressRecord* adapter);

  String getDescription() const override { return m_description; }
  String getFriendlyName() const override { return m_friendlyName; }
  String getDnsSuffix() const override { return m_dnsSuffix; }
  P<CMacAddress> getMacAddress() const override { return m_macAddress; }
  bool isDhcpEnabled() const override { return m_dhcpEnabled; }
  bool isPhysical() const override { return m_physical; }
  bool isVirtual() const override { return !m_physical; }
  int32_t getBusType() const override { return m_busType; }

 private:
  // Physical flag and bus type from the first class-key entry of the adapter; any
  // failure leaves them as they stand.
  void readClassKeyFacts(const String& adapterName);

  String m_description;
  String m_friendlyName;
  String m_dnsSuffix;
  // -1 and not physical while no class-key entry names the adapter.
  int32_t m_busType = -1;
  bool m_physical = false;
  bool m_dhcpEnabled = false;
  P<CMacAddress> m_macAddress;
};

}  // namespace win32
}  // namespace vemo
