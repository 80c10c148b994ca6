/*
 * Declares the double case of CVariant, which supplies the storage and get.
 */
#pragma once

#include "vemo/CVariant.h"

namespace vemo {

// A double variant.
class CVariantDouble : public CVariant<double> {
 public:
  explicit CVariantDouble(double value) : CVariant(value) {}
  String toString() override;
  P<IVariant> clone() const override;
};

}  // namespace vemo
