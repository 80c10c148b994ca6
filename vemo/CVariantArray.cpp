#include "vemo/CVariantArray.h"

namespace vemo {

CVariantArray::CVariantArray() {}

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

void CVariantArray::addAll(std::vector<P<IVariant>>& items) {
  m_items.reserve(m_items.size() + items.size());
  for (P<IVariant>& item : items) m_items.push_back(std::move(item));
  items.clear();
}

}  // namespace vemo
