#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A remembered stream position. Each resettable stream class has its own marker
// interface derived from this one and accepts only markers that offer it.
class IStreamMarker : public virtual IBase {
 public:
  virtual void reserved() = 0;
};

}  // namespace vemo
