#pragma once
#include "vemo/CMemoryIOStream.h"
#include "vemo/IMemoryManager.h"
#include "vemo/P.h"

namespace vemo {

// The working buffers of the stream adapters that collect or decode data in memory.

// The given manager, or a new one of the caller's own when none is given.
P<IMemoryManager> memoryManagerOrOwn(IMemoryManager* manager);

// A memory stream over a block from the manager that is empty but already has room for
// capacity bytes.
P<CMemoryIOStream> makeEmptyMemoryStream(IMemoryManager* manager, int capacity);

}  // namespace vemo
