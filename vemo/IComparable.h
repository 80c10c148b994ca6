#pragma once
#include "vemo/IBase.h"

namespace vemo {

// An object with an order: compareTo gives a negative value, 0 or a positive value.
class IComparable : public virtual IBase {
 public:
  virtual int compareTo(IBase* other) = 0;
};

}  // namespace vemo
