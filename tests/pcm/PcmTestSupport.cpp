/*
 * Makes test signals, feeds them to a converter and measures what comes back. A typical run builds
 * interleaved tones with sineTones, cuts them with randomBlocks, lets feed collect the chunks in a
 * Delivery and passes its samples to risingCrossingFrequency or rms. Both measurements skip a
 * margin at each end and expect one channel, which channelOf extracts from interleaved samples.
 */
#include "PcmTestSupport.h"

#include <cmath>
#include <cstring>
#include <random>

namespace pcmtest {

std::vector<short> sineTones(const std::vector<double>& frequencies, int rate, int frames,
                             double amplitude) {
  const double twoPi = 2.0 * std::acos(-1.0);
  std::vector<short> samples;
  samples.reserve(frames * frequencies.size());
  for (int frame = 0; frame < frames; ++frame) {
    for (double frequency : frequencies) {
      // The amplitude has to stay within 32767, because the cast to short does not clip.
      samples.push_back(
          static_cast<short>(std::lround(amplitude * std::sin(twoPi * frequency * frame / rate))));
    }
  }
  return samples;
}

std::vector<short> samplesOf(const vemo::P<zeb2::audio::IAudioChunk>& chunk) {
  std::vector<short> samples(chunk->getSize() / 2);
  // An empty chunk may come without a data pointer, and memcpy must not be given a null one even
  // for 0 bytes.
  if (!samples.empty()) std::memcpy(samples.data(), chunk->getData(), 2 * samples.size());
  return samples;
}

std::vector<short> channelOf(const std::vector<short>& interleaved, int channels, int channel) {
  std::vector<short> samples;
  for (size_t n = channel; n < interleaved.size(); n += channels) samples.push_back(interleaved[n]);
  return samples;
}

namespace {
void take(Delivery& delivery, const vemo::P<zeb2::audio::IAudioChunk>& chunk, int frameBytes) {
  std::vector<short> samples = samplesOf(chunk);
  delivery.samples.insert(delivery.samples.end(), samples.begin(), samples.end());
  delivery.times.push_back(chunk->getTime());
  delivery.frames.push_back(chunk->getSize() / frameBytes);
}
}  // namespace

Delivery feed(zeb2::samplerateconverter::CSampleRateConverter& converter,
              const std::vector<short>& input, int channels, const std::vector<int>& blockFrames,
              bool drain) {
  Delivery delivery;
  const int totalFrames = static_cast<int>(input.size()) / channels;
  int frame = 0;
  for (size_t b = 0; b < blockFrames.size() && frame < totalFrames; ++b) {
    const bool last = b + 1 == blockFrames.size();
    // The last entry stretches to the end of the input, so a list that adds up to too little still
    // feeds everything.
    const int frames = last ? totalFrames - frame : std::min(blockFrames[b], totalFrames - frame);
    take(delivery,
         converter.convert(input.data() + frame * channels,
                           frames * channels * static_cast<int>(sizeof(short)), -1),
         2 * channels);
    frame += frames;
  }
  delivery.framesBeforeDrain = static_cast<int>(delivery.samples.size()) / channels;
  if (drain) take(delivery, converter.drain(), 2 * channels);
  return delivery;
}

std::vector<int> randomBlocks(int totalFrames, int maxFrames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> size(1, maxFrames);
  std::vector<int> blocks;
  for (int covered = 0; covered < totalFrames;) {
    blocks.push_back(size(random));
    // The sum may pass totalFrames by up to maxFrames - 1; feed trims the excess.
    covered += blocks.back();
  }
  return blocks;
}

double risingCrossingFrequency(const std::vector<short>& samples, int rate, int margin) {
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  // The margin is added on the left because subtracting it from the unsigned size would wrap
  // around for a short vector. Starting at margin + 1 keeps n - 1 inside the margin's limit.
  for (size_t n = margin + 1; n + margin < samples.size(); ++n) {
    if (samples[n - 1] < 0 && samples[n] >= 0) {
      // A step from -100 to 300 crosses zero a quarter of the way, at n - 0.75.
      const double at = (n - 1) + double(-samples[n - 1]) / (samples[n] - samples[n - 1]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  // N crossings enclose N - 1 periods, so a single one measures nothing and the result is 0.
  if (crossings < 2) return 0.0;
  return (crossings - 1) * rate / (last - first);
}

double rms(const std::vector<short>& samples, int margin) {
  double sum = 0.0;
  int count = 0;
  for (size_t n = margin; n + margin < samples.size(); ++n, ++count) {
    sum += double(samples[n]) * samples[n];
  }
  return count ? std::sqrt(sum / count) : 0.0;
}

}  // namespace pcmtest
