#pragma once
#include <cstdint>

#include "vemo/INetworkAdapterInformation.h"

namespace vemo {
namespace win32 {

// The facts of a network adapter that only the device class in the registry knows.
class IWin32NetworkAdapterInformation : public virtual INetworkAdapterInformation {
 public:
  virtual bool isPhysical() const = 0;
  // Always the negation of isPhysical.
  virtual bool isVirtual() const = 0;
  virtual int32_t getBusType() const = 0;
};

}  // namespace win32
}  // namespace vemo
