#pragma once
#include <cstdint>

#include "zeb2/audio/IAudioChunk.h"
#include "zeb2/common/ISource.h"

namespace zeb2 {
namespace common {

// A source of timed PCM chunks in the format the host asked for.
class IAudioSource : public ISource {
 public:
  virtual void getInfoObject(vemo::P<vemo::IBase>& out) = 0;
  virtual void setOption(int32_t option) = 0;
  virtual void getNextAudioChunk(vemo::P<audio::IAudioChunk>& out) = 0;
  virtual int getSampleRate() = 0;
  virtual int getChannels() = 0;
  virtual int getBytesPerSample() = 0;
  virtual int getChannelLayout() = 0;
};

}  // namespace common
}  // namespace zeb2
