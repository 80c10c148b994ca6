#include "zeb2/samplerateconverter/CSampleRateConverter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "vemo/CError.h"
#include "vemo/CMemoryManager.h"
#include "vemo/CStringFormat.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/IMemoryManager.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/samplerateconverter/CChannelConverter.h"
#include "zeb2/samplerateconverter/Swresample.h"

extern "C" {
#include <libswresample/swresample.h>
}

using vemo::IMemoryBlock;
using vemo::P;

namespace zeb2 {
namespace samplerateconverter {

namespace {

const char* const sourceChannelsZeroText =
    "CSampleRateConverter: source channel count should not be zero";
const char* const sourceSampleSizeZeroText =
    "CSampleRateConverter: source sample size should not be zero";
const char* const sourceSampleSizeText =
    "CSampleRateConverter: could not convert samples to short SrcBytesPerSample %d";
const char* const noChannelConversionText =
    "CSampleRateConverter: no suitable ChannelConversion found for %d -> %d";
const char* const rateText =
    "CSampleRateConverter: sample rates must be at least 1 Hz, not %d -> %d";
const char* const destinationSampleSizeText =
    "CSampleRateConverter: destination sample size %d is not supported";

vemo::String formatInts(const char* format, std::initializer_list<int> values) {
  vemo::CStringFormat text{vemo::String(format)};
  for (int value : values) text.doInt(value, true);
  return text.getResult();
}

unsigned char* bytesOf(IMemoryBlock* block) {
  return static_cast<unsigned char*>(block->getData());
}

short* samplesOf(IMemoryBlock* block) { return reinterpret_cast<short*>(bytesOf(block)); }

bool isSupportedSourceSampleSize(int bytesPerSample) {
  return bytesPerSample >= 1 && bytesPerSample <= 4;
}

// libswresample writes one sample past the room it is given when it fills the room of
// planar output: every output plane has these samples more than its room.
const int outputSlack = 16;

// Signed 16-bit samples in the planes of the resampler's formats. No input planes at
// all would flush the filter's tail, so input without samples (an empty block may have
// no data) still passes planes.
int resample(SwrContext* resampler, std::vector<short*>& output, int room,
             const std::vector<const short*>& input, int inputCount) {
  static const short noSamples[1] = {};
  std::vector<const uint8_t*> inputPlanes(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    inputPlanes[i] = reinterpret_cast<const uint8_t*>(inputCount > 0 ? input[i] : noSamples);
  }
  const int count = swr_convert(resampler, reinterpret_cast<uint8_t**>(output.data()), room,
                                inputPlanes.data(), inputCount);
  checkResampler("swr_convert", count);
  return count;
}

// Hands out the filter's tail; afterwards the resampler takes no more input.
int flush(SwrContext* resampler, std::vector<short*>& output, int room) {
  const int count =
      swr_convert(resampler, reinterpret_cast<uint8_t**>(output.data()), room, nullptr, 0);
  checkResampler("swr_convert", count);
  return count;
}

// Pointers to the first sample of each plane.
std::vector<short*> planesOf(std::vector<std::vector<short>>& planes) {
  std::vector<short*> pointers(planes.size());
  for (size_t i = 0; i < planes.size(); ++i) pointers[i] = planes[i].data();
  return pointers;
}

}  // namespace

CSampleRateConverter::CSampleRateConverter(int sourceRate, int sourceChannels, int sourceSampleSize,
                                           int destinationRate, int destinationChannels,
                                           int destinationSampleSize,
                                           vemo::IMemoryManager* memoryManager, bool planar)
    : m_memoryManager(memoryManager),
      m_sourceRate(sourceRate),
      m_sourceChannels(sourceChannels),
      m_sourceSampleSize(sourceSampleSize),
      m_destinationRate(destinationRate),
      m_destinationChannels(destinationChannels),
      m_destinationSampleSize(destinationSampleSize),
      m_planar(planar),
      m_producedFrames(0) {
  if (sourceRate < 1 || destinationRate < 1) {
    throw vemo::CError(formatInts(rateText, {sourceRate, destinationRate}));
  }
  if (!m_memoryManager) m_memoryManager = vemo::make<vemo::CMemoryManager>();
  registerChannelConverters();
}

std::vector<int> CSampleRateConverter::destinationChannelsFor(int sourceChannels) {
  const CSampleRateConverter table(1, 1, 2, 1, 1, 2, nullptr);
  std::vector<int> counts;
  for (const P<CChannelConverter>& converter : table.m_channelConverters) {
    if (converter->getSourceChannels() == sourceChannels) {
      counts.push_back(converter->getDestinationChannels());
    }
  }
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  return counts;
}

CSampleRateConverter::~CSampleRateConverter() { freeResampler(); }

// Registration order is search order: for a pair with two converters the first one
// registered for the default layout (acmod -1) wins.
void CSampleRateConverter::registerChannelConverters() {
  using vemo::make;
  m_channelConverters = {
      make<CMonoToMonoConverter>(),
      make<CMonoToStereoConverter>(),
      make<CMonoTo3ChannelConverter>(),
      make<CMonoTo6ChannelConverter>(),
      make<CStereoToMonoConverter>(),
      make<CStereoToStereoConverter>(),
      make<CStereoTo3ChannelConverter>(),
      make<CStereoTo6ChannelConverter>(),
      make<C3ChannelToMonoConverter>(),
      make<C3ChannelToStereoConverter>(),
      make<C3ChannelTo3ChannelConverter>(),
      make<C3ChannelTo6ChannelConverterAcmod4>(),
      make<C3ChannelTo6ChannelConverter>(),
      make<C4ChannelToStereoConverterAcmod5>(),
      make<C4ChannelToStereoConverter>(),
      make<C4ChannelTo4ChannelConverter>(),
      make<C4ChannelTo6ChannelConverterAcmod6>(),
      make<C4ChannelTo6ChannelConverter>(),
      make<C5ChannelToStereoConverter>(),
      make<C5ChannelTo6Converter>(),
      make<C6ChannelToMonoConverter>(),
      make<C6ChannelToStereoConverter>(),
      make<C6ChannelTo3ChannelConverter>(),
      make<C6ChannelTo6ChannelConverter>(),
      make<C8ChannelToStereoConverter>(),
      make<C8ChannelTo6ChannelConverter>(),
  };
}

CSampleRateConverter::CChannelConverter& CSampleRateConverter::findChannelConverter(
    int sourceChannels, int destinationChannels, int acmod) const {
  auto pairMatches = [&](const P<CChannelConverter>& converter) {
    return converter->getSourceChannels() == sourceChannels &&
           converter->getDestinationChannels() == destinationChannels;
  };
  for (const P<CChannelConverter>& converter : m_channelConverters) {
    if (pairMatches(converter) && converter->getAcmod() == acmod) return *converter;
  }
  for (const P<CChannelConverter>& converter : m_channelConverters) {
    if (pairMatches(converter) && converter->getAcmod() < 0) return *converter;
  }
  throw vemo::CError(formatInts(noChannelConversionText, {sourceChannels, destinationChannels}));
}

// The checks of a conversion in the order their errors are reported; returns the
// channel converter it uses.
CSampleRateConverter::CChannelConverter& CSampleRateConverter::checkConversion(
    int sourceChannels, int sourceSampleSize, int destinationChannels, int acmod) const {
  if (sourceChannels == 0) throw vemo::CError(vemo::String(sourceChannelsZeroText));
  if (sourceSampleSize == 0) throw vemo::CError(vemo::String(sourceSampleSizeZeroText));
  if (!isSupportedSourceSampleSize(sourceSampleSize)) {
    throw vemo::CError(formatInts(sourceSampleSizeText, {sourceSampleSize}));
  }
  return findChannelConverter(sourceChannels, destinationChannels, acmod);
}

P<IMemoryBlock> CSampleRateConverter::toShortSamples(const void* data, int size,
                                                     int bytesPerSample) {
  if (!isSupportedSourceSampleSize(bytesPerSample)) return nullptr;
  const int samples = std::max(size, 0) / bytesPerSample;
  P<IMemoryBlock> block = m_memoryManager->allocate(2 * samples);
  const unsigned char* input = static_cast<const unsigned char*>(data);
  short* output = samplesOf(block);
  if (bytesPerSample == 2) {
    if (samples > 0) std::memcpy(output, input, 2 * samples);
  } else if (bytesPerSample == 1) {
    for (int n = 0; n < samples; ++n) output[n] = static_cast<short>((input[n] - 128) * 256);
  } else {
    // Wider samples give their upper 16 bits, the last two bytes of each.
    const unsigned char* upper = input + bytesPerSample - 2;
    for (int n = 0; n < samples; ++n, upper += bytesPerSample) {
      output[n] = static_cast<short>(upper[0] | upper[1] << 8);
    }
  }
  return block;
}

CSampleRateConverter::Blocks CSampleRateConverter::convertChannels(
    const Blocks& carriedBlocks, const std::vector<int>& consumedOffsets, const void* data,
    int size, int sourceChannels, int sourceSampleSize, int destinationChannels,
    int /*destinationSampleSize*/, int acmod) {
  CChannelConverter& converter =
      checkConversion(sourceChannels, sourceSampleSize, destinationChannels, acmod);
  const int frames = std::max(size, 0) / sourceChannels / sourceSampleSize;
  P<IMemoryBlock> input =
      toShortSamples(data, frames * sourceChannels * sourceSampleSize, sourceSampleSize);

  // Unconsumed samples of the carried blocks go first, the same amount for every
  // channel (channel 0's).
  const bool carrying = carriedBlocks.size() == static_cast<size_t>(destinationChannels) &&
                        consumedOffsets.size() == carriedBlocks.size();
  const int carriedSamples =
      carrying ? std::max(0, carriedBlocks[0]->getSize() - consumedOffsets[0]) / 2 : 0;

  Blocks blocks(destinationChannels);
  CChannelConverter::DestinationPointers destination{};
  for (int i = 0; i < destinationChannels; ++i) {
    blocks[i] = m_memoryManager->allocate(2 * (carriedSamples + frames));
    short* samples = samplesOf(blocks[i]);
    if (carriedSamples > 0) {
      const int offset = std::max(0, consumedOffsets[i]);
      const int available =
          std::min(carriedSamples, std::max(0, carriedBlocks[i]->getSize() - offset) / 2);
      std::memcpy(samples, bytesOf(carriedBlocks[i]) + offset, 2 * available);
      std::fill(samples + available, samples + carriedSamples, 0);
    }
    destination[i] = samples + carriedSamples;
  }

  CChannelConverter::SourcePointers source{};
  for (int c = 0; c < sourceChannels; ++c) source[c] = samplesOf(input) + c;
  converter.convert(frames, source, 2 * sourceChannels, destination);
  return blocks;
}

P<audio::IAudioChunk> CSampleRateConverter::convert(const void* data, int size, int acmod) {
  const CChannelConverter& converter =
      checkConversion(m_sourceChannels, m_sourceSampleSize, m_destinationChannels, acmod);
  checkDestinationFormat();
  if (!data || size <= 0) return makeChunk({}, 0);
  const int frames = size / m_sourceChannels / m_sourceSampleSize;
  P<audio::IAudioChunk> chunk;
  if (passesThrough(converter, frames)) {
    chunk = passThrough(data, frames);
  } else {
    if (!m_resampler) startResampler(converter);
    chunk = resample(data, size, acmod, converter);
  }
  m_streamInputFrames += frames;
  return chunk;
}

// A resampler between equal rates delivers its input unchanged and at once, up to its
// output room; a resampler that already exists may hold samples that must come first.
bool CSampleRateConverter::passesThrough(const CChannelConverter& converter, int frames) const {
  return m_sourceRate == m_destinationRate && m_sourceRate > 0 && !m_resampler &&
         frames <= maxOutputFrames && converter.copiesUnchanged() && !m_planar &&
         m_destinationSampleSize == 2;
}

// The 16-bit samples of the input are the interleaved chunk itself.
P<audio::IAudioChunk> CSampleRateConverter::passThrough(const void* data, int frames) {
  P<IMemoryBlock> block =
      toShortSamples(data, frames * m_sourceChannels * m_sourceSampleSize, m_sourceSampleSize);
  return stampChunk(block.get(), frames);
}

bool CSampleRateConverter::readsInputDirectly(const CChannelConverter& converter) const {
  return m_sourceSampleSize == 2 && converter.copiesUnchanged();
}

bool CSampleRateConverter::givesInterleavedShorts() const {
  return !m_planar && m_destinationSampleSize == 2;
}

// The resampler's planes are the interleaved input itself where the channel stage
// would only copy it, and the interleaved chunk where the output is 16-bit; one plane
// a channel otherwise. Each channel is filtered alike in either form.
P<audio::IAudioChunk> CSampleRateConverter::resample(const void* data, int size, int acmod,
                                                     const CChannelConverter& converter) {
  const int channels = m_destinationChannels;
  std::vector<const short*> input;
  int inputCount = 0;
  Blocks blocks;
  if (m_interleavedInput && readsInputDirectly(converter)) {
    input.push_back(static_cast<const short*>(data));
    inputCount = size / m_sourceChannels / m_sourceSampleSize;
  } else {
    // The resampler keeps what it has not consumed, so nothing is carried here.
    blocks = convertChannels(Blocks(), {}, data, size, m_sourceChannels, m_sourceSampleSize,
                             channels, m_destinationSampleSize, acmod);
    inputCount = blocks[0]->getSize() / 2;
    if (m_interleavedInput) {
      interleaveAgain(blocks, inputCount);
      input.push_back(m_interleaved.data());
    } else {
      for (const P<IMemoryBlock>& block : blocks) input.push_back(samplesOf(block));
    }
  }
  if (givesInterleavedShorts()) {
    // The resampler writes straight into the chunk, sized for the most it can give.
    const int bound = swr_get_out_samples(m_resampler, inputCount);
    checkResampler("swr_get_out_samples", bound);
    const int room = std::min(maxOutputFrames, bound);
    P<IMemoryBlock> block = m_memoryManager->allocate(2 * (room + outputSlack) * channels);
    std::vector<short*> output{samplesOf(block)};
    const int count = samplerateconverter::resample(m_resampler, output, room, input, inputCount);
    block->setSize(2 * count * channels);
    return stampChunk(block.get(), count);
  }
  if (m_resampled.size() != static_cast<size_t>(channels)) {
    m_resampled.assign(channels, std::vector<short>(maxOutputFrames + outputSlack));
  }
  std::vector<short*> output = planesOf(m_resampled);
  const int count =
      samplerateconverter::resample(m_resampler, output, maxOutputFrames, input, inputCount);
  return makeResampledChunk(output, count);
}

// A resampler made for input that the channel stage only copies meets, should the
// layout change the channel converter, planes of another one: their samples go in
// interleaved as well.
void CSampleRateConverter::interleaveAgain(const Blocks& blocks, int count) {
  const size_t channels = blocks.size();
  m_interleaved.resize(count * channels);
  for (size_t i = 0; i < channels; ++i) {
    const short* samples = samplesOf(blocks[i]);
    for (int j = 0; j < count; ++j) m_interleaved[j * channels + i] = samples[j];
  }
}

// The chunk of the first count frames of the resampler's output planes.
P<audio::IAudioChunk> CSampleRateConverter::makeResampledChunk(const std::vector<short*>& planes,
                                                               int count) {
  if (!givesInterleavedShorts()) {
    return makeChunk(std::vector<const short*>(planes.begin(), planes.end()), count);
  }
  const int bytes = 2 * count * m_destinationChannels;
  P<IMemoryBlock> block = m_memoryManager->allocate(bytes);
  if (bytes > 0) std::memcpy(bytesOf(block), planes[0], bytes);
  return stampChunk(block.get(), count);
}

P<audio::IAudioChunk> CSampleRateConverter::drain() {
  const int64_t missing = std::max<int64_t>(0, streamOutputLength() - m_streamOutputFrames);
  m_streamInputFrames = 0;
  m_streamOutputFrames = 0;
  if (!m_resampler && missing == 0) return makeChunk({}, 0);
  const size_t samplesPerFrame = givesInterleavedShorts() ? m_destinationChannels : 1;
  std::vector<std::vector<short>> tails(givesInterleavedShorts() ? 1 : m_destinationChannels);
  if (m_resampler) {
    for (int delivered = maxOutputFrames; delivered == maxOutputFrames;) {
      const size_t start = tails[0].size();
      for (std::vector<short>& tail : tails) {
        tail.resize(start + (maxOutputFrames + outputSlack) * samplesPerFrame);
      }
      std::vector<short*> output = planesOf(tails);
      for (short*& plane : output) plane += start;
      delivered = flush(m_resampler, output, maxOutputFrames);
      for (std::vector<short>& tail : tails) tail.resize(start + delivered * samplesPerFrame);
    }
  }
  // A flushed resampler cannot take more input: the next conversion makes a new one.
  freeResampler();
  // The filter's tail is cut to the stream's length, or padded with silence where the
  // filter has not reached it (a stream of a few samples).
  for (std::vector<short>& tail : tails)
    tail.resize(static_cast<size_t>(missing) * samplesPerFrame);
  P<audio::IAudioChunk> chunk = makeResampledChunk(planesOf(tails), static_cast<int>(missing));
  m_streamOutputFrames = 0;
  return chunk;
}

int64_t CSampleRateConverter::streamOutputLength() const {
  const int64_t scaled = m_streamInputFrames * m_destinationRate;
  return (2 * scaled + m_sourceRate) / (2 * static_cast<int64_t>(m_sourceRate));
}

void CSampleRateConverter::checkDestinationFormat() const {
  if (m_destinationSampleSize < 1) {
    throw vemo::CError(formatInts(destinationSampleSizeText, {m_destinationSampleSize}));
  }
}

void CSampleRateConverter::startResampler(const CChannelConverter& converter) {
  m_interleavedInput = readsInputDirectly(converter);
  m_resampler = createResampler(m_destinationChannels, m_sourceRate, m_destinationRate,
                                !m_interleavedInput, !givesInterleavedShorts());
}

void CSampleRateConverter::freeResampler() { swr_free(&m_resampler); }

P<audio::IAudioChunk> CSampleRateConverter::makeChunk(const std::vector<const short*>& channels,
                                                      int count) {
  const int sampleSize = m_destinationSampleSize;
  P<IMemoryBlock> block =
      m_memoryManager->allocate(count * sampleSize * static_cast<int>(channels.size()));
  unsigned char* slot = bytesOf(block);
  if (sampleSize == 2) {
    packShorts(slot, channels, count);
  } else if (m_planar) {
    for (const short* channel : channels) {
      for (int j = 0; j < count; ++j, slot += sampleSize) packSample(slot, channel[j]);
    }
  } else {
    for (int j = 0; j < count; ++j) {
      for (const short* channel : channels) {
        packSample(slot, channel[j]);
        slot += sampleSize;
      }
    }
  }
  return stampChunk(block.get(), count);
}

P<audio::IAudioChunk> CSampleRateConverter::stampChunk(IMemoryBlock* block, int count) {
  const double time = m_producedFrames / static_cast<double>(m_destinationRate);
  m_producedFrames += count;
  m_streamOutputFrames += count;
  return vemo::make<audio::CAudioChunk>(time, block);
}

// 16-bit slots hold the samples as the machine stores them.
void CSampleRateConverter::packShorts(unsigned char* slot,
                                      const std::vector<const short*>& channels, int count) const {
  if (count <= 0) return;
  short* output = reinterpret_cast<short*>(slot);
  const size_t channelCount = channels.size();
  if (m_planar) {
    for (const short* channel : channels) {
      std::memcpy(output, channel, 2 * count);
      output += count;
    }
    return;
  }
  for (size_t i = 0; i < channelCount; ++i) {
    const short* channel = channels[i];
    for (int j = 0; j < count; ++j) output[j * channelCount + i] = channel[j];
  }
}

// 8-bit output is unsigned (-32768 -> 0, 0 -> 127, 32767 -> 254); wider slots hold
// the sample in their upper two bytes, little-endian.
void CSampleRateConverter::packSample(unsigned char* slot, short sample) const {
  if (m_destinationSampleSize == 1) {
    *slot = static_cast<unsigned char>(static_cast<int>((sample / 65535.0 + 0.5) * 255.0));
    return;
  }
  std::fill(slot, slot + m_destinationSampleSize - 2, 0);
  slot[m_destinationSampleSize - 2] = static_cast<unsigned char>(sample & 0xff);
  slot[m_destinationSampleSize - 1] = static_cast<unsigned char>((sample >> 8) & 0xff);
}

}  // namespace samplerateconverter
}  // namespace zeb2
