#pragma once
#include <cstdint>

#include "vemo/CVariant.h"

namespace vemo {

// A 64-bit signed integer variant.
class CVariantInt64 : public CVariant<int64_t> {
 public:
  explicit CVariantInt64(int64_t value) : CVariant(value) {}
  String toString() override;
  P<IVariant> clone() const override;
};

}  // namespace vemo
