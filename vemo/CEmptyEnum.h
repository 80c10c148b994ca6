#pragma once
#include "vemo/CObject.h"
#include "vemo/IConstEnum.h"
#include "vemo/IEnum.h"
#include "vemo/P.h"

namespace vemo {

// An enumeration without elements, usable as IEnum and as IConstEnum.
class CEmptyEnum : public CObject, public IEnum {
 public:
  bool hasNext() override { return false; }
  int getCount() override { return 0; }
  void next(PC<IBase>& element) override;
  void next(P<IBase>& element) override;
  void reset() override {}
};

}  // namespace vemo
