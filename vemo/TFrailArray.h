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

  // Calls every entry present when the walk starts, the last added first, unless it
  // has been removed before its turn; each is held by a reference for its call. What a
  // call adds or removes shifts no other entry's turn: the walk goes by the objects
  // present at its start, not by indexes into the array that the removal compacts.
  template <class Call>
  void forEachFromLast(Call call) const {
    walk(true, [&call](T* object) {
      call(object);
      return false;
    });
  }
  // The same walk from the first added to the last.
  template <class Call>
  void forEachFromFirst(Call call) const {
    walk(false, [&call](T* object) {
      call(object);
      return false;
    });
  }
  // The walk from the last, ending at the first call that answers true; true then.
  template <class Predicate>
  bool findFromLast(Predicate found) const {
    return walk(true, found);
  }

 private:
  template <class Predicate>
  bool walk(bool fromLast, Predicate found) const {
    const std::vector<IBase*> objects = entryObjects();
    const int count = static_cast<int>(objects.size());
    for (int step = 0; step < count; ++step) {
      const int index = indexOf(objects[fromLast ? count - 1 - step : step]);
      if (index < 0) continue;
      P<T> object = get(index);
      if (object && found(object.get())) return true;
    }
    return false;
  }
};

}  // namespace vemo
