#pragma once
#include <cstdint>

namespace zeb2 {
namespace common {

// Settings records begin with their own size in bytes; the host may pass a shorter
// record than the plug-in knows, or a longer one.

// What a source is to deliver: read as 32 bytes.
struct AudioSourceSettings {
  uint32_t size;
  uint32_t reserved4;
  int32_t sampleRate;
  int32_t channels;
  int32_t bytesPerSample;
  uint8_t reserved20[12];
};
static_assert(sizeof(AudioSourceSettings) == 32, "the source record is 32 bytes");

// What a format will be given: read as 120 bytes.
struct AudioFormatSettings {
  uint32_t size;
  uint8_t reserved4[92];
  int32_t sampleRate;
  int32_t channels;
  int32_t bytesPerSample;
  uint8_t reserved108[12];
};
static_assert(sizeof(AudioFormatSettings) == 120, "the format record is 120 bytes");

}  // namespace common
}  // namespace zeb2
