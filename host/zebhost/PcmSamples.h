#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb2 {
namespace zebhost {

// Integer PCM as the WAV files hold it (8-bit unsigned, wider signed little-endian)
// to samples in -1..1 and back, for measuring and for making test signals.
std::vector<float> pcmToFloat(const uint8_t* data, size_t bytes, int bytesPerSample);
std::vector<uint8_t> floatToPcm(const std::vector<float>& samples, int bytesPerSample);

// Interleaved test audio: every channel a sweep of its own (rising, falling, at
// different ranges), so that swapped channels or shifted audio cannot match.
std::vector<float> makeTestSignal(int sampleRate, int channels, double seconds, float amplitude);

}  // namespace zebhost
}  // namespace zeb2
