/*
 * Names createSignalFactory as the maker behind the shared signal factory accessor.
 */
#include "vemo/ISignalFactory.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<ISignalFactory>& getSignalFactory() {
  return singletonOf<ISignalFactory, &createSignalFactory>();
}

}  // namespace vemo
