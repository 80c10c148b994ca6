#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/P.h"

namespace vemo {

// Hands out memory blocks whose buffers are recycled instead of freed.
class IMemoryManager : public virtual IBase {
 public:
  // A block of the given size (0 or above); its bytes are not cleared.
  virtual P<IMemoryBlock> allocate(int size) = 0;
  // Frees every cached block; blocks in use are not touched.
  virtual void purge() = 0;
  // Sum of half the capacities of the cached blocks; may lag the cache for a moment.
  virtual uint32_t getCachedSize() const = 0;
};

}  // namespace vemo
