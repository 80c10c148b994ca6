#pragma once
#include "vemo/CObject.h"
#include "vemo/IMemoryBlock.h"
#include "zeb2/audio/IAudioChunk.h"

namespace zeb2 {
namespace audio {

class CAudioChunk : public vemo::CObject, public IAudioChunk {
 public:
  CAudioChunk(double time, vemo::IMemoryBlock* block);

  double getTime() const override;
  const void* getData() const override;
  int getSize() const override;
  void getMemoryBlock(vemo::P<vemo::IMemoryBlock>& out) const override;

  // The time as a double, then the block's own serialised form.
  void serialize(vemo::IDataOutStream* out) override;
  bool deserialize(vemo::IDataInStream* in) override;

 private:
  double m_time;
  vemo::P<vemo::IMemoryBlock> m_block;
};

}  // namespace audio
}  // namespace zeb2
