#pragma once
#include <cstdint>

namespace zeb2 {
namespace zebhost {

// The PCM layout of a WAV file: interleaved integer samples, 8-bit unsigned and
// wider ones signed little-endian.
// The highest sample rate the host reads or asks the plug-in for.
const int kMaxSampleRate = 768000;

struct WavFormat {
  int sampleRate = 0;
  int channels = 0;
  int bytesPerSample = 0;

  int bytesPerFrame() const { return channels * bytesPerSample; }
  bool operator==(const WavFormat& other) const {
    return sampleRate == other.sampleRate && channels == other.channels &&
           bytesPerSample == other.bytesPerSample;
  }
};

}  // namespace zebhost
}  // namespace zeb2
