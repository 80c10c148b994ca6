#pragma once
#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/P.h"

namespace vemo {

// The same walk as IConstEnum with mutable elements.
class IEnum : public virtual IConstEnum, public virtual IBase {
 public:
  using IConstEnum::next;
  virtual void next(P<IBase>& element) = 0;
};

}  // namespace vemo
