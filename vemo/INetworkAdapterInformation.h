#pragma once
#include "vemo/IBase.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

class CMacAddress;

// One network adapter as the system reports it; gathered once, then read-only.
class INetworkAdapterInformation : public virtual IBase {
 public:
  virtual String getDescription() const = 0;
  virtual String getFriendlyName() const = 0;
  virtual String getDnsSuffix() const = 0;
  virtual P<CMacAddress> getMacAddress() const = 0;
  virtual bool isDhcpEnabled() const = 0;
};

}  // namespace vemo
