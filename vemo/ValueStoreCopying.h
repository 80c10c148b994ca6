#pragma once
#include "vemo/IValueStore.h"

namespace vemo {

// The child-store half of IValueStore::assignTo: each child of the source, opened for
// reading, is assigned to the target's child of the same name, opened for reading and
// writing: created when missing, and open to the copy when it exists (a store that
// checks its mode refuses an existing child to a caller without read access).
void copyChildStores(IValueStore* source, IValueStore* target);

}  // namespace vemo
