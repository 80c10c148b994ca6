#pragma once
#include "vemo/IBase.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// One value of a JSON-like tree: null, boolean, 64-bit integer, double, string, array
// or map. Which kind it is shows by casting to the concrete class.
class IVariant : public virtual IBase {
 public:
  // A text for the value. It is not IBase::toString (which stays the object text): the
  // two differ in constness, so this one is reached through a non-const variant.
  virtual String toString() = 0;
  using IBase::toString;
  // A deep copy: the copy shares no array or map with this variant.
  virtual P<IVariant> clone() const = 0;
};

}  // namespace vemo
