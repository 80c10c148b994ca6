// Allocating and releasing buffers through the caching memory manager against malloc
// and free, for the buffer sizes of the Opus reading and writing roads.
#include <cstdio>
#include <cstdlib>

#include "BenchTimer.h"
#include "vemo/CMemoryManager.h"
#include "vemo/P.h"

namespace {
const int kRounds = 200000;

struct Road {
  const char* what;
  int size;
};

// Touches the first byte so that neither loop can drop the buffer.
void useBuffer(void* data) { asm volatile("" : : "r"(data) : "memory"); }

void throughManager(vemo::IMemoryManager* manager, int size) {
  for (int i = 0; i < kRounds; ++i) {
    vemo::P<vemo::IMemoryBlock> block = manager->allocate(size);
    useBuffer(block->getData());
  }
}

void throughMalloc(int size) {
  for (int i = 0; i < kRounds; ++i) {
    void* data = std::malloc(size);
    useBuffer(data);
    std::free(data);
  }
}
}  // namespace

int main() {
  const Road roads[] = {
      {"11520 x 1 channel (60 ms PCM frame)", 11520 * 1},
      {"11520 x 2 channels", 11520 * 2},
      {"11520 x 6 channels", 11520 * 6},
      {"192000 (decode buffer)", 192000},
      {"1024 (stream buffer)", 1024},
  };
  vemo::P<vemo::CMemoryManager> manager = vemo::make<vemo::CMemoryManager>();
  for (const Road& road : roads) {
    char what[96];
    std::snprintf(what, sizeof(what), "allocate/release %s vs malloc/free", road.what);
    double ours = bench::bestSeconds([&] { throughManager(manager, road.size); });
    double baseline = bench::bestSeconds([&] { throughMalloc(road.size); });
    bench::printRatio(what, ours, baseline);
  }
  return 0;
}
