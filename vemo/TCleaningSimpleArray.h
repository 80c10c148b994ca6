#pragma once
#include "vemo/CObject.h"
#include "vemo/TSimpleArray.h"

namespace vemo {

// The reference-counted storage object of an array: one TSimpleArray held by value,
// shared by the array and its enumerations so that an enumeration keeps the items
// alive on its own. Every operation that vacates a slot releases what it held.
template <class T>
class TCleaningSimpleArray : public CObject {
 public:
  explicit TCleaningSimpleArray(int growthStep = TSimpleArray<T>::kDefaultGrowthStep)
      : m_array(growthStep) {}

  TSimpleArray<T>& array() { return m_array; }
  const TSimpleArray<T>& array() const { return m_array; }

  void clear() { m_array.clear(); }
  void setCount(int n) { m_array.setCount(n); }
  bool remove(typename TSimpleArray<T>::Pointer item) { return m_array.remove(item); }
  void removeAt(int index) { m_array.removeAt(index); }
  void move(int to, int from) { m_array.moveTo(to, from); }

 private:
  TSimpleArray<T> m_array;
};

}  // namespace vemo
