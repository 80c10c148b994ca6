#pragma once
#include "vemo/CVariant.h"

namespace vemo {

// A text variant; the text is shared, never copied.
class CVariantString : public CVariant<String> {
 public:
  explicit CVariantString(const String& value) : CVariant(value) {}
  explicit CVariantString(const wchar_t* value) : CVariant(String(value)) {}
  String toString() override { return m_value; }
  P<IVariant> clone() const override;
};

}  // namespace vemo
