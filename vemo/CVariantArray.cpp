#include "vemo/CVariantArray.h"

namespace vemo {

CVariantArray::CVariantArray() { m_items.reserve(10); }

String CVariantArray::toString() {
  String text;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (i > 0) text += ", ";
    text += m_items[i]->toString();
  }
  return text;
}

P<IVariant> CVariantArray::clone() const {
  P<CVariantArray> copy = make<CVariantArray>();
  for (const P<IVariant>& item : m_items) copy->add(item->clone());
  return copy;
}

void CVariantArray::add(const P<IVariant>& item) { m_items.push_back(item); }

}  // namespace vemo
