/*
 * Keeps variants in order in a vector; toString and clone call the same method on each item, so
 * nested arrays are covered as well. Neither tests for null, so items must not be null.
 */
#include "vemo/CVariantArray.h"

#include "vemo/CInvalidArgError.h"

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

const P<IVariant>& CVariantArray::get(int index) const {
  if (index < 0 || index >= getCount()) {
    throw CInvalidArgError(String("index (out of range)"), String("CVariantArray::get"), this);
  }
  return m_items[index];
}

void CVariantArray::add(const P<IVariant>& item) { m_items.push_back(item); }

void CVariantArray::addAll(std::vector<P<IVariant>>& items) {
  // Reserving once avoids repeated growth; moving hands over the references, and clearing leaves
  // the caller's list empty.
  m_items.reserve(m_items.size() + items.size());
  for (P<IVariant>& item : items) m_items.push_back(std::move(item));
  items.clear();
}

}  // namespace vemo
