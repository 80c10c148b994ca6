#include "zeb2/opus/VorbisChannelOrder.h"

#include <algorithm>

namespace zeb2 {
namespace opus {

namespace {

const int kMaxChannels = 8;

// For each channel count, the Vorbis position of each converter position.
const int kVorbisPositions[kMaxChannels + 1][kMaxChannels] = {
    {},
    {0},
    {0, 1},
    {0, 2, 1},                 // L C R
    {0, 1, 2, 3},              // FL FR RL RR
    {0, 2, 1, 3, 4},           // FL C FR RL RR
    {0, 2, 1, 5, 3, 4},        // FL C FR RL RR LFE
    {0, 2, 1, 6, 3, 4, 5},     // FL C FR SL SR RC LFE
    {0, 2, 1, 7, 3, 4, 5, 6},  // FL C FR SL SR RL RR LFE
};

}  // namespace

void reorderVorbisChannels(int16_t* samples, int frames, int channels) {
  if (channels < 3 || channels > kMaxChannels || channels == 4) return;
  const int* positions = kVorbisPositions[channels];
  int16_t frame[kMaxChannels];
  for (int16_t* end = samples + frames * channels; samples < end; samples += channels) {
    std::copy(samples, samples + channels, frame);
    for (int c = 0; c < channels; ++c) samples[c] = frame[positions[c]];
  }
}

}  // namespace opus
}  // namespace zeb2
