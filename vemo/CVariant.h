#pragma once
#include "vemo/CObject.h"
#include "vemo/IVariant.h"

namespace vemo {

// A variant holding one value of T, fixed at construction.
template <class T>
class CVariant : public CObject, public virtual IVariant {
 public:
  explicit CVariant(const T& value) : m_value(value) {}
  using IVariant::toString;
  virtual T get() const { return m_value; }
  // The value as this class holds it, without a copy; a subclass may give another
  // through get.
  const T& held() const { return m_value; }

 protected:
  T m_value;
};

}  // namespace vemo
