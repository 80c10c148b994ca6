/*
 * Picks the memory manager and prepares the empty buffer for in-memory streams.
 */
#include "vemo/MemoryStreamBuffers.h"

#include "vemo/CMemoryManager.h"

namespace vemo {

P<IMemoryManager> memoryManagerOrOwn(IMemoryManager* manager) {
  if (manager) return manager;
  return make<CMemoryManager>();
}

P<CMemoryIOStream> makeEmptyMemoryStream(IMemoryManager* manager, int capacity) {
  // The manager must not be null. A capacity of -5 asks for 0 bytes.
  P<IMemoryBlock> block = manager->allocate(capacity > 0 ? capacity : 0);
  block->setSize(0);
  return make<CMemoryIOStream>(block.get());
}

}  // namespace vemo
