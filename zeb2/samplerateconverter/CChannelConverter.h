#pragma once
#include <array>

#include "zeb2/samplerateconverter/CSampleRateConverter.h"

namespace zeb2 {
namespace samplerateconverter {

// Stage 2 of the sample-rate converter: turns frames of interleaved 16-bit input with
// a fixed channel count into one block per destination channel by a fixed rule.
class CSampleRateConverter::CChannelConverter : public vemo::CObject {
 public:
  static constexpr int maxChannels = 8;
  // Source pointer c addresses channel c of the first input frame; destination pointer
  // i the first free sample of destination channel i.
  typedef std::array<const short*, maxChannels> SourcePointers;
  typedef std::array<short*, maxChannels> DestinationPointers;

  int getSourceChannels() const { return m_sourceChannels; }
  int getDestinationChannels() const { return m_destinationChannels; }
  int getAcmod() const { return m_acmod; }

  // Source pointers step by sourceStride bytes a frame, destination pointers by one
  // sample.
  virtual void convert(int frames, SourcePointers source, int sourceStride,
                       DestinationPointers destination) = 0;
  // True when destination channel i is source channel i for every channel, unchanged.
  virtual bool copiesUnchanged() const { return false; }

  // Mixes count source samples into the destination samples in place with soft
  // clipping that never leaves the 16-bit range; scale first weights the source by
  // sqrt(2)/2.
  static void mixSample(short* destination, const short* source, int count, bool scale);
  // The source sample weighted by sqrt(2)/2, truncated toward zero.
  static short scaleSample(short sample);

 protected:
  CChannelConverter(int sourceChannels, int destinationChannels, int acmod);

  // Runs mixFrame(source, destination) once a frame, the pointers standing on that
  // frame's samples.
  template <class MixFrame>
  void forEachFrame(int frames, SourcePointers& source, int sourceStride,
                    DestinationPointers& destination, MixFrame mixFrame) const {
    for (int frame = 0; frame < frames; ++frame) {
      mixFrame(source, destination);
      for (int c = 0; c < m_sourceChannels; ++c) {
        source[c] =
            reinterpret_cast<const short*>(reinterpret_cast<const char*>(source[c]) + sourceStride);
      }
      for (int i = 0; i < m_destinationChannels; ++i) ++destination[i];
    }
  }

 private:
  int m_sourceChannels;
  int m_destinationChannels;
  int m_acmod;
};

// A converter that only copies and silences: destination channel i carries source
// channel route[i], or silence where route[i] is negative.
class CRoutingChannelConverter : public CSampleRateConverter::CChannelConverter {
 public:
  void convert(int frames, SourcePointers source, int sourceStride,
               DestinationPointers destination) override;
  bool copiesUnchanged() const override;

 protected:
  CRoutingChannelConverter(int sourceChannels, int destinationChannels, int acmod,
                           std::array<int, maxChannels> route);

 private:
  std::array<int, maxChannels> m_route;
};

#define ZEB2_ROUTING_CONVERTER(name)                                   \
  class CSampleRateConverter::name : public CRoutingChannelConverter { \
   public:                                                             \
    name();                                                            \
  };

#define ZEB2_MIXING_CONVERTER(name)                                                   \
  class CSampleRateConverter::name : public CSampleRateConverter::CChannelConverter { \
   public:                                                                            \
    name();                                                                           \
    void convert(int frames, SourcePointers source, int sourceStride,                 \
                 DestinationPointers destination) override;                           \
  };

// Mono input is contiguous: copied as one run.
class CSampleRateConverter::CMonoToMonoConverter : public CSampleRateConverter::CChannelConverter {
 public:
  CMonoToMonoConverter();
  void convert(int frames, SourcePointers source, int sourceStride,
               DestinationPointers destination) override;
  bool copiesUnchanged() const override { return true; }
};
ZEB2_ROUTING_CONVERTER(CMonoToStereoConverter)
ZEB2_ROUTING_CONVERTER(CMonoTo3ChannelConverter)
ZEB2_ROUTING_CONVERTER(CMonoTo6ChannelConverter)
ZEB2_MIXING_CONVERTER(CStereoToMonoConverter)
ZEB2_ROUTING_CONVERTER(CStereoToStereoConverter)
ZEB2_ROUTING_CONVERTER(CStereoTo3ChannelConverter)
ZEB2_ROUTING_CONVERTER(CStereoTo6ChannelConverter)
ZEB2_MIXING_CONVERTER(C3ChannelToMonoConverter)
ZEB2_MIXING_CONVERTER(C3ChannelToStereoConverter)
ZEB2_ROUTING_CONVERTER(C3ChannelTo3ChannelConverter)
ZEB2_ROUTING_CONVERTER(C3ChannelTo6ChannelConverterAcmod4)
ZEB2_ROUTING_CONVERTER(C3ChannelTo6ChannelConverter)
ZEB2_MIXING_CONVERTER(C4ChannelToStereoConverterAcmod5)
ZEB2_MIXING_CONVERTER(C4ChannelToStereoConverter)
ZEB2_ROUTING_CONVERTER(C4ChannelTo4ChannelConverter)
ZEB2_ROUTING_CONVERTER(C4ChannelTo6ChannelConverterAcmod6)
ZEB2_ROUTING_CONVERTER(C4ChannelTo6ChannelConverter)
ZEB2_MIXING_CONVERTER(C5ChannelToStereoConverter)
ZEB2_ROUTING_CONVERTER(C5ChannelTo6Converter)
ZEB2_MIXING_CONVERTER(C6ChannelToMonoConverter)

// Shared by 6 and 8 channels: channels 3, 6 and 7 are not read.
class CSampleRateConverter::C6ChannelToStereoConverter
    : public CSampleRateConverter::CChannelConverter {
 public:
  C6ChannelToStereoConverter();
  void convert(int frames, SourcePointers source, int sourceStride,
               DestinationPointers destination) override;

 protected:
  explicit C6ChannelToStereoConverter(int sourceChannels);
};
ZEB2_MIXING_CONVERTER(C6ChannelTo3ChannelConverter)
ZEB2_ROUTING_CONVERTER(C6ChannelTo6ChannelConverter)

class CSampleRateConverter::C8ChannelToStereoConverter
    : public CSampleRateConverter::C6ChannelToStereoConverter {
 public:
  C8ChannelToStereoConverter();
};
ZEB2_MIXING_CONVERTER(C8ChannelTo6ChannelConverter)

#undef ZEB2_ROUTING_CONVERTER
#undef ZEB2_MIXING_CONVERTER

}  // namespace samplerateconverter
}  // namespace zeb2
