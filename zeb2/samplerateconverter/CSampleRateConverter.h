#pragma once
#include <cstdint>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/P.h"

struct SwrContext;

namespace vemo {
class IMemoryBlock;
class IMemoryManager;
}  // namespace vemo

namespace zeb2 {
namespace audio {
class IAudioChunk;
}

namespace samplerateconverter {

// Turns blocks of interleaved PCM of one format (rate, channels, bytes per sample)
// into timed audio chunks of another: every sample becomes signed 16-bit, the
// channels are mixed to the destination count, and each destination channel is
// resampled on its own (one resampler, one plane a channel). The resampler keeps what
// it has not consumed or not yet delivered, so a stream can be fed in blocks of any
// length; drain() hands out the rest at the end of the stream. At equal rates the
// resampler only copies: while there is none holding anything, input whose channels
// pass unchanged to interleaved 16-bit output goes straight to the chunk.
class CSampleRateConverter : public vemo::CObject {
 public:
  class CChannelConverter;
  class CMonoToMonoConverter;
  class CMonoToStereoConverter;
  class CMonoTo3ChannelConverter;
  class CMonoTo6ChannelConverter;
  class CStereoToMonoConverter;
  class CStereoToStereoConverter;
  class CStereoTo3ChannelConverter;
  class CStereoTo6ChannelConverter;
  class C3ChannelToMonoConverter;
  class C3ChannelToStereoConverter;
  class C3ChannelTo3ChannelConverter;
  class C3ChannelTo6ChannelConverterAcmod4;
  class C3ChannelTo6ChannelConverter;
  class C4ChannelToStereoConverterAcmod5;
  class C4ChannelToStereoConverter;
  class C4ChannelTo4ChannelConverter;
  class C4ChannelTo6ChannelConverterAcmod6;
  class C4ChannelTo6ChannelConverter;
  class C5ChannelToStereoConverter;
  class C5ChannelTo6Converter;
  class C6ChannelToMonoConverter;
  class C6ChannelToStereoConverter;
  class C6ChannelTo3ChannelConverter;
  class C6ChannelTo6ChannelConverter;
  class C8ChannelToStereoConverter;
  class C8ChannelTo6ChannelConverter;

  typedef std::vector<vemo::P<vemo::IMemoryBlock>> Blocks;

  // Most output frames one call hands out; the rest stays in the resampler.
  static constexpr int maxOutputFrames = 96000;

  // The values are stored; a rate below 1 Hz throws vemo::CError. A null memory manager
  // makes the converter use a private one.
  CSampleRateConverter(int sourceRate, int sourceChannels, int sourceSampleSize,
                       int destinationRate, int destinationChannels, int destinationSampleSize,
                       vemo::IMemoryManager* memoryManager, bool planar = false);
  ~CSampleRateConverter() override;

  // Converts one block of interleaved input. acmod is the AC-3 audio coding mode of
  // the input layout or -1; it only selects the channel converter. An empty block
  // gives an empty chunk and changes nothing.
  vemo::P<audio::IAudioChunk> convert(const void* data, int size, int acmod);

  // Hands out everything the resampler still holds, the filter's tail included, as one
  // chunk (empty when nothing is left). The stream's output then has exactly its input
  // frames times destination rate / source rate, rounded: the tail is cut or padded with
  // silence to that length. The next conversion starts a fresh stream; the time stamps
  // go on from the frames delivered so far.
  vemo::P<audio::IAudioChunk> drain();

  // The destination channel counts the channel converters make from a source count, in
  // ascending order; empty when no converter reads that count.
  static std::vector<int> destinationChannelsFor(int sourceChannels);

  // Stage 1: the samples as signed 16-bit; null for a sample size outside 1 to 4.
  vemo::P<vemo::IMemoryBlock> toShortSamples(const void* data, int size, int bytesPerSample);

  // Stages 1 and 2: one 16-bit block per destination channel, each starting with what
  // its carried block holds behind its consumed offset.
  Blocks convertChannels(const Blocks& carriedBlocks, const std::vector<int>& consumedOffsets,
                         const void* data, int size, int sourceChannels, int sourceSampleSize,
                         int destinationChannels, int destinationSampleSize, int acmod);

  // The converter a conversion of that channel pair and layout uses: the first exact
  // match in registration order, else the first for the pair's default layout.
  // Throws when there is none.
  CChannelConverter& findChannelConverter(int sourceChannels, int destinationChannels,
                                          int acmod) const;

  unsigned int getProducedFrames() const { return m_producedFrames; }

 private:
  void registerChannelConverters();
  CChannelConverter& checkConversion(int sourceChannels, int sourceSampleSize,
                                     int destinationChannels, int acmod) const;
  void checkDestinationFormat() const;
  // Whether frames of input may skip the channel planes and the resampler, giving
  // the samples they would give.
  bool passesThrough(const CChannelConverter& converter, int frames) const;
  vemo::P<audio::IAudioChunk> passThrough(const void* data, int frames);
  // Whether the resampler may read the input as it is, without the channel stage.
  bool readsInputDirectly(const CChannelConverter& converter) const;
  // Whether the chunks hold interleaved 16-bit samples, as the resampler can give them.
  bool givesInterleavedShorts() const;
  vemo::P<audio::IAudioChunk> resample(const void* data, int size, int acmod,
                                       const CChannelConverter& converter);
  void interleaveAgain(const Blocks& blocks, int count);
  vemo::P<audio::IAudioChunk> makeResampledChunk(const std::vector<short*>& planes, int count);
  // Made for the first conversion's channel converter: it reads the input directly
  // when that converter lets it.
  void startResampler(const CChannelConverter& converter);
  void freeResampler();
  // The chunk of the first count samples of each channel, stamped with the frames
  // delivered before it.
  vemo::P<audio::IAudioChunk> makeChunk(const std::vector<const short*>& channels, int count);
  vemo::P<audio::IAudioChunk> stampChunk(vemo::IMemoryBlock* block, int count);
  void packShorts(unsigned char* slot, const std::vector<const short*>& channels, int count) const;
  void packSample(unsigned char* slot, short sample) const;
  // The frames the current stream's output is to have in all.
  int64_t streamOutputLength() const;

  vemo::P<vemo::IMemoryManager> m_memoryManager;
  int m_sourceRate;
  int m_sourceChannels;
  int m_sourceSampleSize;
  int m_destinationRate;
  int m_destinationChannels;
  int m_destinationSampleSize;
  bool m_planar;
  unsigned int m_producedFrames;
  // Frames taken and delivered since the stream started (construction or last drain).
  int64_t m_streamInputFrames = 0;
  int64_t m_streamOutputFrames = 0;
  // One context filters every destination channel, each on its own plane.
  SwrContext* m_resampler = nullptr;
  // Whether the resampler takes interleaved 16-bit input rather than one plane a channel.
  bool m_interleavedInput = false;
  // Channel planes interleaved again for a resampler that takes interleaved input.
  std::vector<short> m_interleaved;
  // The resampler's output planes, room for maxOutputFrames frames, reused from call to
  // call.
  std::vector<std::vector<short>> m_resampled;
  std::vector<vemo::P<CChannelConverter>> m_channelConverters;
};

}  // namespace samplerateconverter
}  // namespace zeb2
