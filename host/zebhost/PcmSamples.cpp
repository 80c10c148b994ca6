/*
 * Converts between packed integer PCM and float samples, and synthesizes sweeps for tests. Both
 * directions pass through a 32-bit integer whose top bits hold the sample, so one sign rule and
 * one scale serve widths of 1 to 4 bytes.
 */
#include "host/zebhost/PcmSamples.h"

#include <cmath>

namespace zeb2 {
namespace zebhost {

namespace {

const double kPi = 3.14159265358979323846;

int32_t readSample(const uint8_t* at, int bytesPerSample) {
  switch (bytesPerSample) {
    // Unsigned 8-bit audio has its zero at 128: 128 becomes 0 and 255 becomes 127 in the top byte.
    case 1:
      return (at[0] - 128) << 24;
    case 2:
      return static_cast<int32_t>(static_cast<uint32_t>(at[0]) << 16 | static_cast<uint32_t>(at[1])
                                                                           << 24);
    case 3:
      return static_cast<int32_t>(static_cast<uint32_t>(at[0]) << 8 |
                                  static_cast<uint32_t>(at[1]) << 16 |
                                  static_cast<uint32_t>(at[2]) << 24);
    default:
      return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                  static_cast<uint32_t>(at[2]) << 16 |
                                  static_cast<uint32_t>(at[3]) << 24);
  }
}

void writeSample(uint8_t* at, int32_t value, int bytesPerSample) {
  uint32_t bits = static_cast<uint32_t>(value);
  if (bytesPerSample == 1) {
    // Flipping the top bit restores the offset of 128, so 0 is stored as 0x80.
    at[0] = static_cast<uint8_t>((bits >> 24) ^ 0x80);
    return;
  }
  for (int i = 0; i < bytesPerSample; ++i) {
    // Takes the top bytes, lowest first: for two bytes the shifts are 16 and 24.
    at[i] = static_cast<uint8_t>(bits >> (32 - 8 * (bytesPerSample - i)));
  }
}

// Full scale of a 32-bit left-aligned sample.
const double kScale = 2147483648.0;

}  // namespace

std::vector<float> pcmToFloat(const uint8_t* data, size_t bytes, int bytesPerSample) {
  // The division drops an incomplete last sample: 7 bytes of 16-bit data give 3 samples.
  size_t count = bytes / static_cast<size_t>(bytesPerSample);
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<float>(readSample(data + i * bytesPerSample, bytesPerSample) / kScale);
  }
  return samples;
}

std::vector<uint8_t> floatToPcm(const std::vector<float>& samples, int bytesPerSample) {
  std::vector<uint8_t> data(samples.size() * static_cast<size_t>(bytesPerSample));
  // Rounded at the target width, then left-aligned to 32 bits.
  const int shift = 32 - 8 * bytesPerSample;
  const double top = std::ldexp(1.0, 8 * bytesPerSample - 1);
  for (size_t i = 0; i < samples.size(); ++i) {
    double scaled = std::round(samples[i] * top);
    // Positive full scale has no integer of its own: at 16 bits, 1.0 scales to 32768 and is held
    // to 32767, while -1.0 keeps -32768.
    scaled = std::fmax(-top, std::fmin(top - 1, scaled));
    // Multiplying in 64 bits keeps negative values well defined and cannot overflow before the
    // cast.
    int64_t aligned = static_cast<int64_t>(scaled) * (int64_t{1} << shift);
    writeSample(&data[i * bytesPerSample], static_cast<int32_t>(aligned), bytesPerSample);
  }
  return data;
}

std::vector<float> makeTestSignal(int sampleRate, int channels, double seconds, float amplitude) {
  size_t frames = static_cast<size_t>(std::llround(seconds * sampleRate));
  std::vector<float> samples(frames * static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) {
    // Sweeps kept well inside the narrowest band (8 kHz files keep 4 kHz).
    double from = 200.0 + 230.0 * c;
    // Channel 0 rises from 200 to 2800 Hz and channel 1 falls from 430 to 210 Hz.
    double to = (c % 2 == 0) ? 2800.0 - 150.0 * c : 150.0 + 60.0 * c;
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
      double frequency = from + (to - from) * static_cast<double>(i) / static_cast<double>(frames);
      // The phase is accumulated from step to step, so the wave stays continuous while its
      // frequency changes.
      phase += 2.0 * kPi * frequency / sampleRate;
      samples[i * channels + c] = static_cast<float>(amplitude * std::sin(phase));
    }
  }
  return samples;
}

}  // namespace zebhost
}  // namespace zeb2
