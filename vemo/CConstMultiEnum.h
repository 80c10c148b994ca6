#pragma once
#include "vemo/IConstEnum.h"
#include "vemo/TMultiEnum.h"

namespace vemo {

// A multi enumeration of IConstEnum subs (see TMultiEnum).
class CConstMultiEnum : public TMultiEnum<IConstEnum, IConstEnum> {
 public:
  CConstMultiEnum();
};

}  // namespace vemo
