#pragma once
#include <cstdint>

namespace zeb2 {
namespace opus {

// libopusfile hands out streams of channel mapping family 1 in the Vorbis channel order
// (RFC 7845 section 5.1.1.2: left, centre, right, ... low-frequency last). The channel
// converters expect left, right, centre, low-frequency, left surround, right surround,
// then further surrounds. Reorders interleaved frames in place; counts without a
// Vorbis order of their own (1, 2, 4 and above 8) stay as they are.
void reorderVorbisChannels(int16_t* samples, int frames, int channels);

}  // namespace opus
}  // namespace zeb2
