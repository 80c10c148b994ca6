/*
 * Declares the bool case of CVariant, adding the text form and the copy.
 */
#pragma once

#include "vemo/CVariant.h"

namespace vemo {

// A boolean variant.
class CVariantBoolean : public CVariant<bool> {
 public:
  explicit CVariantBoolean(bool value) : CVariant(value) {}
  String toString() override;
  P<IVariant> clone() const override;
};

}  // namespace vemo
