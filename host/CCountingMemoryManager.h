#pragma once
#include <atomic>

#include "vemo/CObject.h"
#include "vemo/IMemoryManager.h"
#include "vemo/P.h"

namespace zeb2 {
namespace host {

// The stand-in host's memory manager: plain blocks, with a count of the blocks still
// alive so that tests can catch a block the module never gives back.
class CCountingMemoryManager : public vemo::CObject, public vemo::IMemoryManager {
 public:
  vemo::P<vemo::IMemoryBlock> allocate(int size) override;
  void purge() override;
  uint32_t getCachedSize() const override;

  int getLiveBlocks() const { return m_liveBlocks; }
  int getAllocations() const { return m_allocations; }
  void blockReleased() { --m_liveBlocks; }

 private:
  std::atomic<int> m_liveBlocks{0};
  std::atomic<int> m_allocations{0};
};

}  // namespace host
}  // namespace zeb2
