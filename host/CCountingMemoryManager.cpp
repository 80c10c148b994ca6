#include "host/CCountingMemoryManager.h"

#include "vemo/CMemoryBlock.h"

namespace zeb2 {
namespace host {

namespace {

// A plain block that tells its manager when it dies; it keeps the manager alive.
class CCountedMemoryBlock : public vemo::CMemoryBlock {
 public:
  CCountedMemoryBlock(int size, CCountingMemoryManager* manager)
      : vemo::CMemoryBlock(size), m_manager(manager) {}
  ~CCountedMemoryBlock() override { m_manager->blockReleased(); }

 private:
  vemo::P<CCountingMemoryManager> m_manager;
};

}  // namespace

vemo::P<vemo::IMemoryBlock> CCountingMemoryManager::allocate(int size) {
  vemo::P<vemo::IMemoryBlock> block = vemo::make<CCountedMemoryBlock>(size, this);
  ++m_liveBlocks;
  ++m_allocations;
  return block;
}

void CCountingMemoryManager::purge() {}

uint32_t CCountingMemoryManager::getCachedSize() const { return 0; }

}  // namespace host
}  // namespace zeb2
