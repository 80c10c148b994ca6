#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A wrapper of one object.
class IInstanceWrapper : public virtual IBase {
 public:
  virtual IBase* getInstance() const = 0;
};

}  // namespace vemo
