/*
 * Converts frames of interleaved 16-bit samples to separate destination channels, either by
 * routing or by mixing. Routing converters hold a table and fill one destination channel at a
 * time; mixing converters run a short row of steps on each frame through forEachFrame.
 * CSampleRateConverter picks a converter by source count, destination count and acmod, so the
 * numbers given to the constructors decide which one is found. The six-channel order is left,
 * right, centre, low-frequency, left surround, right surround.
 */
#include "zeb2/samplerateconverter/CChannelConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zeb2 {
namespace samplerateconverter {

typedef CSampleRateConverter::CChannelConverter CChannelConverter;

CChannelConverter::CChannelConverter(int sourceChannels, int destinationChannels, int acmod)
    : m_sourceChannels(sourceChannels),
      m_destinationChannels(destinationChannels),
      m_acmod(acmod) {}

// The cast drops the fraction: 10000 gives 7071 and -32768 gives -23170.
short CChannelConverter::scaleSample(short sample) {
  static const double k = std::sqrt(2.0) * 0.5;
  return static_cast<short>(sample * k);
}

// Two samples of one sign approach full scale without passing it: the product term
// takes away what the plain sum would overshoot.
void CChannelConverter::mixSample(short* destination, const short* source, int count, bool scale) {
  for (int n = 0; n < count; ++n) {
    int a = scale ? scaleSample(source[n]) : source[n];
    int d = destination[n];
    // With both at -32768 the product is 2^30, which still fits an int, and the result is -65536 +
    // 32768 = -32768.
    if (a < 0 && d < 0) {
      d = a + d + a * d / 32768;
    } else if (a > 0 && d > 0) {
      // The divisor is the positive full scale here, so 32767 with 32767 stays 32767; 16384 with
      // 16384 gives 32768 - 8192 = 24576.
      d = a + d - a * d / 32767;
    } else {
      // Opposite signs, or a zero, cannot leave the 16-bit range, so the plain sum is exact.
      d = a + d;
    }
    destination[n] = static_cast<short>(d);
  }
}

namespace {
// The steps of the mixing converters' rows: set, scaled set and (scaled) mix.
inline void mix(short* d, const short* s) { CChannelConverter::mixSample(d, s, 1, false); }
// Mixing reads the destination's old value, so a row must first set each destination with a plain
// or scaled assignment.
inline void mixk(short* d, const short* s) { CChannelConverter::mixSample(d, s, 1, true); }
inline short k(const short* s) { return CChannelConverter::scaleSample(*s); }
}  // namespace

// A route list shorter than eight entries is filled up with 0, which means source channel 0 and
// not silence. The loops stop at the destination count, so a route must list at least that many
// entries.
CRoutingChannelConverter::CRoutingChannelConverter(int sourceChannels, int destinationChannels,
                                                   int acmod, std::array<int, maxChannels> route)
    : CChannelConverter(sourceChannels, destinationChannels, acmod), m_route(route) {}

// One destination channel after another: each is a strided copy or silence.
void CRoutingChannelConverter::convert(int frames, SourcePointers source, int sourceStride,
                                       DestinationPointers destination) {
  for (int i = 0; i < getDestinationChannels(); ++i) {
    short* output = destination[i];
    if (m_route[i] < 0) {
      // A negative frame count would put the end before the start, hence the clamp to zero.
      std::fill(output, output + std::max(frames, 0), 0);
      continue;
    }
    // The stride is in bytes, so the pointer advances as char and is read as short.
    const char* input = reinterpret_cast<const char*>(source[m_route[i]]);
    for (int frame = 0; frame < frames; ++frame, input += sourceStride) {
      output[frame] = *reinterpret_cast<const short*>(input);
    }
  }
}

// CSampleRateConverter uses a true result to bypass convert() and use its input directly, so only
// an identity route over equal channel counts may give it.
bool CRoutingChannelConverter::copiesUnchanged() const {
  if (getSourceChannels() != getDestinationChannels()) return false;
  for (int i = 0; i < getDestinationChannels(); ++i) {
    if (m_route[i] != i) return false;
  }
  return true;
}

// The body runs once a frame with s and d standing on that frame's samples. Commas in it must lie
// inside parentheses, because braces do not keep the preprocessor from splitting macro arguments.
#define ZEB2_MIXING_CONVERT(name, body)                                                         \
  void CSampleRateConverter::name::convert(int frames, SourcePointers source, int sourceStride, \
                                           DestinationPointers destination) {                   \
    forEachFrame(frames, source, sourceStride, destination,                                     \
                 [](const SourcePointers& s, const DestinationPointers& d) { body; });          \
  }

// Silent destination channels in a route.
static const int none = -1;

CSampleRateConverter::CMonoToMonoConverter::CMonoToMonoConverter() : CChannelConverter(1, 1, -1) {}
void CSampleRateConverter::CMonoToMonoConverter::convert(int frames, SourcePointers source, int,
                                                         DestinationPointers destination) {
  // The stride is ignored because mono frames are adjacent. The check keeps a negative count from
  // turning into a huge size.
  if (frames > 0) std::memcpy(destination[0], source[0], frames * sizeof(short));
}

CSampleRateConverter::CMonoToStereoConverter::CMonoToStereoConverter()
    : CRoutingChannelConverter(1, 2, -1, {0, 0}) {}

// Mono goes to the centre alone, leaving left and right silent.
CSampleRateConverter::CMonoTo3ChannelConverter::CMonoTo3ChannelConverter()
    : CRoutingChannelConverter(1, 3, -1, {none, none, 0}) {}

CSampleRateConverter::CMonoTo6ChannelConverter::CMonoTo6ChannelConverter()
    : CRoutingChannelConverter(1, 6, -1, {none, none, 0, none, none, none}) {}

CSampleRateConverter::CStereoToMonoConverter::CStereoToMonoConverter()
    : CChannelConverter(2, 1, -1) {}
// The channels are mixed, not averaged: 16384 on both sides gives 24576.
ZEB2_MIXING_CONVERT(CStereoToMonoConverter, {
  *d[0] = *s[0];
  mix(d[0], s[1]);
})

CSampleRateConverter::CStereoToStereoConverter::CStereoToStereoConverter()
    : CRoutingChannelConverter(2, 2, -1, {0, 1}) {}

CSampleRateConverter::CStereoTo3ChannelConverter::CStereoTo3ChannelConverter()
    : CRoutingChannelConverter(2, 3, -1, {0, 1, none}) {}

CSampleRateConverter::CStereoTo6ChannelConverter::CStereoTo6ChannelConverter()
    : CRoutingChannelConverter(2, 6, -1, {0, 1, none, none, none, none}) {}

CSampleRateConverter::C3ChannelToMonoConverter::C3ChannelToMonoConverter()
    : CChannelConverter(3, 1, -1) {}
ZEB2_MIXING_CONVERT(C3ChannelToMonoConverter, {
  *d[0] = *s[2];
  mix(d[0], s[0]);
  mix(d[0], s[1]);
})

CSampleRateConverter::C3ChannelToStereoConverter::C3ChannelToStereoConverter()
    : CChannelConverter(3, 2, -1) {}
// The centre goes to both sides at sqrt(2)/2. With centre 10000 and left 5000, the left output is
// 7071 + 5000 - 1078 = 10993.
ZEB2_MIXING_CONVERT(C3ChannelToStereoConverter, {
  *d[0] = k(s[2]);
  *d[1] = k(s[2]);
  mix(d[0], s[0]);
  mix(d[1], s[1]);
})

CSampleRateConverter::C3ChannelTo3ChannelConverter::C3ChannelTo3ChannelConverter()
    : CRoutingChannelConverter(3, 3, -1, {0, 1, 2}) {}

// Found only when acmod 4 is asked for: the third input channel is a single surround, copied to
// both surround outputs at full level.
CSampleRateConverter::C3ChannelTo6ChannelConverterAcmod4::C3ChannelTo6ChannelConverterAcmod4()
    : CRoutingChannelConverter(3, 6, 4, {0, 1, none, none, 2, 2}) {}

// The default for 3 -> 6 takes the third input channel as the centre.
CSampleRateConverter::C3ChannelTo6ChannelConverter::C3ChannelTo6ChannelConverter()
    : CRoutingChannelConverter(3, 6, -1, {0, 1, 2, none, none, none}) {}

CSampleRateConverter::C4ChannelToStereoConverterAcmod5::C4ChannelToStereoConverterAcmod5()
    : CChannelConverter(4, 2, 5) {}
// Channel 2 is the centre and channel 3 the one surround, so both go to both sides.
ZEB2_MIXING_CONVERT(C4ChannelToStereoConverterAcmod5, {
  *d[0] = *s[0];
  *d[1] = *s[1];
  mixk(d[0], s[2]);
  mixk(d[1], s[2]);
  mixk(d[0], s[3]);
  mixk(d[1], s[3]);
})

CSampleRateConverter::C4ChannelToStereoConverter::C4ChannelToStereoConverter()
    : CChannelConverter(4, 2, -1) {}
// In the default layout channels 2 and 3 are the left and right surround, and each stays on its
// own side.
ZEB2_MIXING_CONVERT(C4ChannelToStereoConverter, {
  *d[0] = *s[0];
  *d[1] = *s[1];
  mixk(d[0], s[2]);
  mixk(d[1], s[3]);
})

CSampleRateConverter::C4ChannelTo4ChannelConverter::C4ChannelTo4ChannelConverter()
    : CRoutingChannelConverter(4, 4, -1, {0, 1, 2, 3}) {}

// The 2/2 layout, registered as the default for 4 -> 6.
CSampleRateConverter::C4ChannelTo6ChannelConverterAcmod6::C4ChannelTo6ChannelConverterAcmod6()
    : CRoutingChannelConverter(4, 6, -1, {0, 1, none, none, 2, 3}) {}

// The 3/1 layout: centre kept, the one surround on both surround channels.
CSampleRateConverter::C4ChannelTo6ChannelConverter::C4ChannelTo6ChannelConverter()
    : CRoutingChannelConverter(4, 6, 5, {0, 1, 2, none, 3, 3}) {}

CSampleRateConverter::C5ChannelToStereoConverter::C5ChannelToStereoConverter()
    : CChannelConverter(5, 2, -1) {}
// Five channels have no low-frequency channel, so the surrounds are 3 and 4 here, not 4 and 5 as
// with six.
ZEB2_MIXING_CONVERT(C5ChannelToStereoConverter, {
  *d[0] = *s[0];
  mixk(d[0], s[2]);
  mixk(d[0], s[3]);
  *d[1] = *s[1];
  mixk(d[1], s[2]);
  mixk(d[1], s[4]);
})

CSampleRateConverter::C5ChannelTo6Converter::C5ChannelTo6Converter()
    : CRoutingChannelConverter(5, 6, -1, {0, 1, 2, none, 3, 4}) {}

// The low-frequency channel 3 is left out.
CSampleRateConverter::C6ChannelToMonoConverter::C6ChannelToMonoConverter()
    : CChannelConverter(6, 1, -1) {}
// The order of the steps affects the result when signs differ: 20000, 20000, -20000 gives 27793
// and then 7793, while 20000, -20000, 20000 gives 20000.
ZEB2_MIXING_CONVERT(C6ChannelToMonoConverter, {
  *d[0] = *s[2];
  mix(d[0], s[0]);
  mix(d[0], s[1]);
  mix(d[0], s[4]);
  mix(d[0], s[5]);
})

CSampleRateConverter::C6ChannelToStereoConverter::C6ChannelToStereoConverter()
    : C6ChannelToStereoConverter(6) {}
// The count is what the converter search matches and how many source pointers are stepped; the
// mixing row stays the same.
CSampleRateConverter::C6ChannelToStereoConverter::C6ChannelToStereoConverter(int sourceChannels)
    : CChannelConverter(sourceChannels, 2, -1) {}
ZEB2_MIXING_CONVERT(C6ChannelToStereoConverter, {
  *d[0] = *s[0];
  mixk(d[0], s[2]);
  mixk(d[0], s[4]);
  *d[1] = *s[1];
  mixk(d[1], s[2]);
  mixk(d[1], s[5]);
})

CSampleRateConverter::C6ChannelTo3ChannelConverter::C6ChannelTo3ChannelConverter()
    : CChannelConverter(6, 3, -1) {}
// The surrounds fold into their own front side and the centre passes unmixed; low-frequency
// channel 3 is dropped.
ZEB2_MIXING_CONVERT(C6ChannelTo3ChannelConverter, {
  *d[0] = *s[0];
  mixk(d[0], s[4]);
  *d[1] = *s[1];
  mixk(d[1], s[5]);
  *d[2] = *s[2];
})

CSampleRateConverter::C6ChannelTo6ChannelConverter::C6ChannelTo6ChannelConverter()
    : CRoutingChannelConverter(6, 6, -1, {0, 1, 2, 3, 4, 5}) {}

CSampleRateConverter::C8ChannelToStereoConverter::C8ChannelToStereoConverter()
    : C6ChannelToStereoConverter(8) {}

CSampleRateConverter::C8ChannelTo6ChannelConverter::C8ChannelTo6ChannelConverter()
    : CChannelConverter(8, 6, -1) {}
// The first six channels, low-frequency included, are copied before 6 and 7 are mixed at sqrt(2)/2
// into surrounds 4 and 5; copying later would overwrite the mix.
ZEB2_MIXING_CONVERT(C8ChannelTo6ChannelConverter, {
  for (int i = 0; i < 6; ++i) *d[i] = *s[i];
  mixk(d[4], s[6]);
  mixk(d[5], s[7]);
})

#undef ZEB2_MIXING_CONVERT

}  // namespace samplerateconverter
}  // namespace zeb2
