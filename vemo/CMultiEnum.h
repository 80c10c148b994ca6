#pragma once
#include "vemo/IEnum.h"
#include "vemo/P.h"
#include "vemo/TMultiEnum.h"

namespace vemo {

// A multi enumeration of IEnum subs (see TMultiEnum).
class CMultiEnum : public TMultiEnum<IEnum, IEnum> {
 public:
  CMultiEnum();
  void next(P<IBase>& element) override { openCurrent()->next(element); }
  // Through the mutable next, as every IEnum does.
  void next(PC<IBase>& element) override {
    P<IBase> mutableElement;
    next(mutableElement);
    element = mutableElement;
  }
};

}  // namespace vemo
