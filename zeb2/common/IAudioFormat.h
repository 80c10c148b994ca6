#pragma once
#include <cstdint>

#include "zeb2/audio/IAudioChunk.h"
#include "zeb2/common/IFormat.h"

namespace zeb2 {
namespace common {

// A format the host hands PCM chunks to.
class IAudioFormat : public IFormat {
 public:
  virtual int getSampleRate() = 0;
  virtual int getChannels() = 0;
  virtual int getBytesPerSample() = 0;
  virtual void setOption(int32_t first, int32_t second) = 0;
  virtual void setBitrate(int bitsPerSecond, int32_t first, int32_t second) = 0;
  virtual void writeAudioChunk(vemo::P<audio::IAudioChunk> chunk) = 0;
};

}  // namespace common
}  // namespace zeb2
