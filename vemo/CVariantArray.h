#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IVariant.h"

namespace vemo {

// An ordered list of variants; the array holds one reference to each item.
class CVariantArray : public CObject, public virtual IVariant {
 public:
  CVariantArray();
  using IVariant::toString;
  // The items' texts in order, joined by ", ".
  String toString() override;
  P<IVariant> clone() const override;

  void add(const P<IVariant>& item);
  // Moves every item of the list to the end of the array, in its order.
  void addAll(std::vector<P<IVariant>>& items);
  int getCount() const { return static_cast<int>(m_items.size()); }
  // The item at index; an index outside 0 to count - 1 raises CInvalidArgError.
  const P<IVariant>& get(int index) const;

 private:
  std::vector<P<IVariant>> m_items;
};

}  // namespace vemo
