/*
 * A variant without state: its text is always "null", and a clone is simply a new instance.
 */
#pragma once
#include "vemo/CObject.h"
#include "vemo/IVariant.h"

namespace vemo {

// The null variant.
class CVariantNull : public CObject, public virtual IVariant {
 public:
  using IVariant::toString;
  String toString() override { return String("null"); }
  P<IVariant> clone() const override { return make<CVariantNull>(); }
};

}  // namespace vemo
