#pragma once
#include <vector>

#include "vemo/P.h"
#include "zeb2/audio/IAudioChunk.h"
#include "zeb2/samplerateconverter/CSampleRateConverter.h"

namespace pcmtest {

// Interleaved 16-bit sine tones, channel c at frequencies[c].
std::vector<short> sineTones(const std::vector<double>& frequencies, int rate, int frames,
                             double amplitude);

// The chunk's bytes as 16-bit samples.
std::vector<short> samplesOf(const vemo::P<zeb2::audio::IAudioChunk>& chunk);

// One channel of interleaved samples.
std::vector<short> channelOf(const std::vector<short>& interleaved, int channels, int channel);

// What a converter delivered for a stream fed block by block.
struct Delivery {
  std::vector<short> samples;  // every chunk's samples, in order
  std::vector<double> times;   // each chunk's time
  std::vector<int> frames;     // each chunk's frame count
  int framesBeforeDrain = 0;
};

// Feeds 16-bit input in blocks of the given frame counts (the last block takes what is
// left) and drains the converter at the end when asked.
Delivery feed(zeb2::samplerateconverter::CSampleRateConverter& converter,
              const std::vector<short>& input, int channels, const std::vector<int>& blockFrames,
              bool drain);

// Block sizes of 1 to maxFrames frames from a fixed seed, enough to cover totalFrames.
std::vector<int> randomBlocks(int totalFrames, int maxFrames, unsigned seed);

// The tone's frequency from the first to the last rising zero crossing (interpolated),
// skipping margin samples at both ends.
double risingCrossingFrequency(const std::vector<short>& samples, int rate, int margin);

double rms(const std::vector<short>& samples, int margin);

}  // namespace pcmtest
