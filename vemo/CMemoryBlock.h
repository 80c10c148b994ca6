#pragma once
#include "vemo/CMemoryBlockBase.h"
#include "vemo/IBase.h"
#include "vemo/P.h"

namespace vemo {

// A plain block holding exactly the bytes asked for: growing it reallocates to the new
// size. make<CMemoryBlock>() is empty, make<CMemoryBlock>(size) has uninitialised
// bytes, make<CMemoryBlock>(size, bytes) holds a copy of the bytes.
class CMemoryBlock : public CMemoryBlockBase {
 public:
  explicit CMemoryBlock(int size = 0, const void* bytes = nullptr);
  ~CMemoryBlock() override;
  CMemoryBlock(const CMemoryBlock&) = delete;
  CMemoryBlock& operator=(const CMemoryBlock&) = delete;

  void setCapacity(int capacity) override;
  void assign(const void* bytes, int count) override;
  void ensureOwnData() override;

 private:
  // Keeps borrowed bytes valid while m_ownsData is false.
  P<IBase> m_keepAlive;
  bool m_ownsData;
};

}  // namespace vemo
