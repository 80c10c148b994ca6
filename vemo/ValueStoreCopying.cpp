#include "vemo/ValueStoreCopying.h"

#include "vemo/IString.h"
#include "vemo/NextAs.h"

namespace vemo {

void copyChildStores(IValueStore* source, IValueStore* target) {
  P<IConstEnum> names = source->getStoreNames();
  while (names->hasNext()) {
    String name(nextAs<IString>(names.get()));
    P<IValueStore> from = source->openStore(name, IValueStore::kModeRead);
    P<IValueStore> to = target->openStore(name, IValueStore::kModeReadWrite);
    if (from && to) from->assignTo(to);
  }
}

}  // namespace vemo
