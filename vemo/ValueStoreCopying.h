#pragma once
#include "vemo/IValueStore.h"

namespace vemo {

// The child-store half of IValueStore::assignTo: each child of the source, opened for
// reading, is assigned to the target's child of the same name, opened for writing (so
// created when missing).
void copyChildStores(IValueStore* source, IValueStore* target);

}  // namespace vemo
