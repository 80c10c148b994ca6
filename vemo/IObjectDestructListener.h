#pragma once
#include "vemo/IBase.h"

namespace vemo {

// Told when an object it watches is being destroyed; the object is still whole during
// the call but must not be kept.
class IObjectDestructListener : public virtual IBase {
 public:
  virtual void onObjectDestruct(IBase* object) = 0;
};

}  // namespace vemo
