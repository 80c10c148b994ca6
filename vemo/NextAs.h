#pragma once
#include "vemo/IConstEnum.h"
#include "vemo/IEnum.h"
#include "vemo/P.h"

namespace vemo {

// The next element of an enumeration as T (by the runtime's dynamic cast), or null
// when the element is not a T. Raises CEndOfEnumError past the end, like next.
//
//   while (names->hasNext()) { P<IString> name = nextAs<IString>(names); ... }
template <class T>
P<T> nextAs(IConstEnum* e) {
  PC<IBase> element;
  e->next(element);
  return P<T>(const_cast<T*>(dynamic_cast<const T*>(element.get())));
}

template <class T>
P<T> nextAs(IEnum* e) {
  P<IBase> element;
  e->next(element);
  return P<T>(dynamic_cast<T*>(element.get()));
}

}  // namespace vemo
