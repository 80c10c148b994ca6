#pragma once
#include "vemo/IBase.h"
#include "vemo/ISerializable.h"
#include "vemo/P.h"

namespace vemo {
class IMemoryBlock;
}

namespace zeb2 {
namespace audio {

// A time in seconds and a block of PCM bytes; the format belongs to whoever hands it over.
class IAudioChunk : public virtual vemo::IBase, public virtual vemo::ISerializable {
 public:
  virtual double getTime() const = 0;
  virtual const void* getData() const = 0;
  virtual int getSize() const = 0;
  virtual void getMemoryBlock(vemo::P<vemo::IMemoryBlock>& out) const = 0;
};

}  // namespace audio
}  // namespace zeb2
