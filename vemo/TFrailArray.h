#pragma once
#include "vemo/CFrailArrayTemplateBase.h"
#include "vemo/IBase.h"
#include "vemo/P.h"

namespace vemo {

// A listener list: each entry either holds a reference to its listener (addHeld) or
// only points to it (add), in which case the listener must be removed before it
// dies. Owners walk it by index with get, which holds the listener for the call. No
// lock: the owner guards it.
template <class T>
class TFrailArray : public CFrailArrayTemplateBase {
 public:
  void add(T* object) { append(object, false); }
  void addHeld(T* object) { append(object, true); }
  // Removes the first entry of the object; false when there is none.
  bool remove(T* object) { return removeEntry(object); }
  // No range check: 0 <= index < count is the caller's duty. Null when the entry is
  // not a T.
  P<T> get(int index) const { return P<T>(dynamic_cast<T*>(entry(index))); }
};

}  // namespace vemo
