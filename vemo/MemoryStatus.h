#pragma once
#include <cstdint>

namespace vemo {

// The machine's memory, all in bytes.
struct MemoryStatus {
  uint64_t totalVirtual;
  uint64_t availableVirtual;
  uint64_t totalPhysical;
  uint64_t availablePhysical;
};

}  // namespace vemo
