#pragma once

namespace vemo {

// The null string of the string class C: an empty, owning, zero-terminated string of
// C's encoding that answers true to isNull.
template <class Unit, class C>
class TNullString : public C {
 public:
  explicit TNullString(const Unit* emptyText) : C(emptyText) {}
  bool isNull() override { return true; }
};

}  // namespace vemo
