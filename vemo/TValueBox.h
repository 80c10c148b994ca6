#pragma once
#include "vemo/CObject.h"

namespace vemo {

// The one implementation of the boxed-value interfaces: a mutable value behind its
// interface I. The boxes take no lock.
template <class I, class V>
class TValueBox : public CObject, public I {
 public:
  explicit TValueBox(const V& value) : m_value(value) {}
  void set(V value) override { m_value = value; }
  V get() const override { return m_value; }

 private:
  V m_value;
};

}  // namespace vemo
