/*
 * Gives the Opus tests their inputs, their measurements and their access to the plug-in. Tones are
 * made as interleaved 16-bit samples, turned into the sample size under test, then written through
 * the plug-in's format or encoded with libopus and libogg alone, so that reading can be tested
 * without the plug-in's writer. Decoded bytes can be turned back into 16-bit samples and measured
 * by signal-to-noise ratio, level or tone power. The fixture reports failures to create or open an
 * object to GoogleTest, while a CException thrown during reading is recorded in the returned
 * Decoded for the test to judge.
 */
#include "OpusTestSupport.h"

#include <ogg/ogg.h>
#include <opus_multistream.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "host/SettingsRecords.h"
#include "host/TextConversion.h"
#include "vemo/CException.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CURI.h"
#include "vemo/IMemoryBlock.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/CZEBError.h"

using vemo::P;
using namespace zeb2;

namespace opustest {

const double kPi = 3.14159265358979323846;

namespace {

// GetTempPathW ends the path with a backslash, so a file name can be appended directly.
std::wstring tempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, buffer);
  return buffer;
}

std::wstring uniqueName(const wchar_t* extension) {
  // The process ID keeps apart test processes that run side by side, the counter the files within
  // one process.
  static std::atomic<int> counter{0};
  return L"zeb2_opus_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter) + extension;
}

// Writes the lowest byte first whatever the machine's byte order: 48000 (0xBB80) in 4 bytes
// becomes 80 BB 00 00.
void appendLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendText(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

// Pageout yields a page only once libogg finds it worth sending, flush forces out whatever is
// waiting. The page points into the stream's own storage, so its bytes are copied before the next
// libogg call.
void writePages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
}

// libogg copies the payload on packetin, so the vector behind it may go as soon as this returns.
void packetIn(ogg_stream_state& stream, std::vector<uint8_t>& data, bool bos, bool eos,
              int64_t granule, int64_t number) {
  ogg_packet packet = {};
  packet.packet = data.data();
  packet.bytes = static_cast<long>(data.size());
  packet.b_o_s = bos;
  packet.e_o_s = eos;
  packet.granulepos = granule;
  packet.packetno = number;
  ogg_stream_packetin(&stream, &packet);
}

}  // namespace

// Only the name is made here; the file appears when something writes to the path.
TempFile::TempFile(const wchar_t* extension) : m_path(tempFolder() + uniqueName(extension)) {}

TempFile::~TempFile() { DeleteFileW(m_path.c_str()); }

vemo::P<vemo::IURI> TempFile::uri() const {
  std::wstring slashed = m_path;
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  return vemo::make<vemo::CURI>(vemo::String::fromWChar((L"file:///" + slashed).c_str()));
}

std::string TempFile::uriText() const { return host::toUtf8(uri()->toASCIIString()); }

// Binary mode keeps Windows from translating line ends inside the data. A file that can't be
// opened reads as empty.
std::vector<uint8_t> TempFile::read() const {
  std::ifstream in(m_path.c_str(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempFile::write(const std::vector<uint8_t>& bytes) const {
  std::ofstream out(m_path.c_str(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The phase is computed afresh from n, so no rounding error builds up over long signals. At 48000
// Hz a 12000 Hz tone reaches its full amplitude at n = 1. The amplitude must stay within 32767 for
// the cast to hold.
std::vector<int16_t> tones(const std::vector<double>& frequencies, int rate, int frames,
                           double amplitude) {
  const int channels = static_cast<int>(frequencies.size());
  std::vector<int16_t> samples(static_cast<size_t>(frames) * channels);
  for (int n = 0; n < frames; ++n) {
    for (int c = 0; c < channels; ++c) {
      const double phase = 2.0 * kPi * frequencies[c] * n / rate;
      samples[static_cast<size_t>(n) * channels + c] =
          frequencies[c] > 0 ? static_cast<int16_t>(std::lround(amplitude * std::sin(phase))) : 0;
    }
  }
  return samples;
}

std::vector<uint8_t> toSampleSize(const std::vector<int16_t>& samples, int bytesPerSample) {
  std::vector<uint8_t> bytes;
  bytes.reserve(samples.size() * bytesPerSample);
  for (int16_t sample : samples) {
    if (bytesPerSample == 1) {
      // Unsigned 8-bit silence is 128: the sample 0 gives 128, -32768 gives 0 and 32767 gives 255.
      bytes.push_back(static_cast<uint8_t>((sample >> 8) + 128));
      continue;
    }
    // The padding goes below the value and is absent for 2 bytes: 0x1234 in 3 bytes becomes 00 34
    // 12.
    for (int i = 0; i < bytesPerSample - 2; ++i) bytes.push_back(0);
    appendLE(bytes, static_cast<uint16_t>(sample), 2);
  }
  return bytes;
}

// The inverse of toSampleSize, except that 8 bits have lost the low byte: 0x1234 comes back as
// 0x1200. Bytes after the last whole sample are dropped.
std::vector<int16_t> fromSampleSize(const std::vector<uint8_t>& bytes, int bytesPerSample) {
  std::vector<int16_t> samples(bytes.size() / bytesPerSample);
  for (size_t n = 0; n < samples.size(); ++n) {
    const uint8_t* sample = &bytes[n * bytesPerSample];
    if (bytesPerSample == 1) {
      samples[n] = static_cast<int16_t>((sample[0] - 128) * 256);
    } else {
      // Skips the low bytes, 1 of 3 or 2 of 4, so wider samples are truncated to 16 bits and not
      // rounded.
      const uint8_t* upper = sample + bytesPerSample - 2;
      samples[n] = static_cast<int16_t>(upper[0] | upper[1] << 8);
    }
  }
  return samples;
}

std::vector<int16_t> channelOf(const std::vector<int16_t>& interleaved, int channels, int channel) {
  std::vector<int16_t> samples;
  for (size_t n = channel; n < interleaved.size(); n += channels) samples.push_back(interleaved[n]);
  return samples;
}

// Sample n is compared with sample n without any search for an offset, so a decoder delay left in
// the output counts as noise. A signal with 100 times the energy of the noise gives 20 dB.
double snrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded,
             int margin) {
  const size_t length = std::min(original.size(), decoded.size());
  double signal = 0.0;
  double noise = 0.0;
  // Adding the margin to n avoids an unsigned subtraction that would wrap for short inputs. With
  // length 10 and margin 3 this visits samples 3 to 6.
  for (size_t n = margin; n + margin < length; ++n) {
    signal += double(original[n]) * original[n];
    const double error = double(original[n]) - decoded[n];
    noise += error * error;
  }
  // Stands in for infinity when no difference was summed, which is also the case when the margins
  // leave no samples; callers need more than 2 * margin samples for a meaningful figure.
  if (noise == 0.0) return 200.0;
  return 10.0 * std::log10(signal / noise);
}

double rootMeanSquare(const std::vector<int16_t>& samples) {
  double sum = 0.0;
  for (int16_t sample : samples) sum += double(sample) * sample;
  return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
}

// Runs a two-value recurrence over the samples and takes the power from its final state. Dividing
// by the squared length makes results comparable between lengths: a sine of amplitude A over whole
// cycles gives about A * A / 4, so 12000 gives about 36,000,000.
double tonePower(const std::vector<int16_t>& samples, int rate, double frequency) {
  const double coefficient = 2.0 * std::cos(2.0 * kPi * frequency / rate);
  double previous = 0.0;
  double beforePrevious = 0.0;
  for (int16_t sample : samples) {
    const double current = sample + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  const double power = previous * previous + beforePrevious * beforePrevious -
                       coefficient * previous * beforePrevious;
  return samples.empty() ? 0.0 : power / (double(samples.size()) * samples.size());
}

std::vector<uint8_t> encodeOggOpus(const std::vector<int16_t>& pcm, int channels, int serial) {
  const int family = channels <= 2 ? 0 : 1;
  int streams = 0;
  int coupled = 0;
  // libopus fills in the stream counts and this table, one entry a channel; family 1 goes up to 8
  // channels.
  unsigned char mapping[8] = {};
  int error = 0;
  OpusMSEncoder* encoder = opus_multistream_surround_encoder_create(
      48000, channels, family, &streams, &coupled, mapping, OPUS_APPLICATION_AUDIO, &error);
  EXPECT_EQ(error, OPUS_OK);
  // The expectation above doesn't stop the function, so a failed creation must leave here, with an
  // empty stream.
  if (!encoder) return {};
  // The encoder's delay in 48 kHz samples. It is stored in the header as the count a decoder must
  // skip, and added to the end position below, so that the two cancel out.
  opus_int32 lookahead = 0;
  opus_multistream_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&lookahead));

  std::vector<uint8_t> head;
  appendText(head, "OpusHead");
  head.push_back(1);
  head.push_back(static_cast<uint8_t>(channels));
  appendLE(head, static_cast<uint32_t>(lookahead), 2);
  appendLE(head, 48000, 4);
  appendLE(head, 0, 2);
  head.push_back(static_cast<uint8_t>(family));
  // A family 0 header ends with the family byte; the stream counts and the table belong to the
  // other families only.
  if (family == 1) {
    head.push_back(static_cast<uint8_t>(streams));
    head.push_back(static_cast<uint8_t>(coupled));
    head.insert(head.end(), mapping, mapping + channels);
  }
  std::vector<uint8_t> tags;
  appendText(tags, "OpusTags");
  // An empty vendor string and no comments, each given by a 32-bit zero.
  appendLE(tags, 0, 4);
  appendLE(tags, 0, 4);

  std::vector<uint8_t> out;
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  packetIn(stream, head, true, false, 0, 0);
  // Ogg Opus wants each header to finish its own page, so both are flushed before audio can share
  // a page with them.
  writePages(stream, out, true);
  packetIn(stream, tags, false, false, 0, 1);
  writePages(stream, out, true);

  const int frameSize = 960;
  const int frames = static_cast<int>(pcm.size() / channels);
  // Encoding must go on past the input until the delayed samples are out. With a lookahead of 312
  // and 1000 frames the end is 1312, so two packets are made, and the second carries granule 1312
  // instead of 1920, which tells the decoder to drop the padding.
  const int64_t endGranule = lookahead + frames;
  std::vector<int16_t> frame(static_cast<size_t>(frameSize) * channels);
  std::vector<uint8_t> packet(4000);
  int64_t granule = 0;
  // Numbers 0 and 1 went to the header packets.
  for (int64_t number = 2, start = 0; granule < endGranule; ++number, start += frameSize) {
    // Clears what the previous packet left, so a short or absent rest of the input is encoded as
    // silence.
    std::fill(frame.begin(), frame.end(), 0);
    for (int64_t n = start; n < std::min<int64_t>(start + frameSize, frames); ++n) {
      std::copy_n(&pcm[n * channels], channels, &frame[(n - start) * channels]);
    }
    const int size = opus_multistream_encode(encoder, frame.data(), frameSize, packet.data(),
                                             static_cast<opus_int32>(packet.size()));
    EXPECT_GT(size, 0);
    granule += frameSize;
    const bool last = granule >= endGranule;
    // An error code from the encoder is negative; the clamp keeps the range valid while the
    // expectation above reports it.
    std::vector<uint8_t> data(packet.begin(), packet.begin() + std::max(size, 0));
    packetIn(stream, data, false, last, last ? endGranule : granule, number);
    writePages(stream, out, last);
  }
  ogg_stream_clear(&stream);
  opus_multistream_encoder_destroy(encoder);
  return out;
}

// The sync state cuts the bytes into pages, and a stream state per serial number joins their
// segments into packets, so chained or interleaved streams don't mix.
std::vector<OggPage> parseOgg(const std::vector<uint8_t>& bytes) {
  std::vector<OggPage> pages;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  std::map<int, ogg_stream_state> streams;
  ogg_page page;
  // Any result but 1 ends the loop, be it the end of the data or bytes that had to be skipped, so
  // the list stops at the first gap.
  while (ogg_sync_pageout(&sync, &page) == 1) {
    const int serial = ogg_page_serialno(&page);
    if (!streams.count(serial)) ogg_stream_init(&streams[serial], serial);
    ogg_stream_state& stream = streams[serial];
    ogg_stream_pagein(&stream, &page);
    OggPage info{
        serial, ogg_page_granulepos(&page), ogg_page_bos(&page) != 0, ogg_page_eos(&page) != 0, {},
        {}};
    ogg_packet packet;
    while (ogg_stream_packetout(&stream, &packet) == 1) {
      // The packet points into the stream's storage, so its bytes are copied out.
      info.packets.emplace_back(packet.packet, packet.packet + packet.bytes);
      info.packetNumbers.push_back(packet.packetno);
    }
    pages.push_back(info);
  }
  for (auto& entry : streams) ogg_stream_clear(&entry.second);
  ogg_sync_clear(&sync);
  return pages;
}

// Loaded on the first call and shared by every later test in the process; only the host and the
// plug-in are renewed.
zeb2::host::CPluginModule* PluginTest::module() {
  static zeb2::host::CPluginModule loaded;
  return &loaded;
}

void PluginTest::SetUp() {
  m_host = vemo::make<zeb2::host::CStandInHost>();
  m_plugin = module()->createPlugin(m_host.get());
  ASSERT_TRUE(m_plugin);
}

void PluginTest::TearDown() {
  // The plug-in goes first so that its blocks are back before they are counted, and the host last
  // because the count comes from it.
  m_plugin = nullptr;
  EXPECT_EQ(m_host->memory()->getLiveBlocks(), 0) << "blocks of the host's memory manager leaked";
  m_host = nullptr;
}

// The result is null when nothing was created or the object is no IAudioFormat, so callers check
// it before use.
P<common::IAudioFormat> PluginTest::createFormat(vemo::IURI* uri, int rate, int channels,
                                                 int bytesPerSample) {
  const common::AudioFormatSettings settings =
      zeb2::host::makeFormatSettings(rate, channels, bytesPerSample);
  P<common::IFormat> format;
  m_plugin->createFormat(format, uri, common::kKindFormat, 0, &settings);
  return P<common::IAudioFormat>(dynamic_cast<common::IAudioFormat*>(format.get()));
}

P<common::IAudioSource> PluginTest::createSource(vemo::IURI* uri, int rate, int channels,
                                                 int bytesPerSample) {
  const common::AudioSourceSettings settings =
      zeb2::host::makeSourceSettings(rate, channels, bytesPerSample);
  P<common::ISource> source;
  m_plugin->createSource(source, uri, common::kKindSource, 0, &settings);
  return P<common::IAudioSource>(dynamic_cast<common::IAudioSource*>(source.get()));
}

void PluginTest::writeFile(vemo::IURI* uri, const std::vector<uint8_t>& pcm, int rate, int channels,
                           int bytesPerSample, int chunkFrames, int bitrate) {
  P<common::IAudioFormat> format = createFormat(uri, rate, channels, bytesPerSample);
  // A failed assertion leaves only this function; the calling test goes on.
  ASSERT_TRUE(format);
  format->setBitrate(bitrate, 0, 0);
  format->open();
  ASSERT_TRUE(format->isOpen()) << logText();
  // chunkFrames must be positive or the loop would not advance. For 30000 stereo 16-bit frames in
  // chunks of 4410, six chunks of 17640 bytes are followed by one of 14160.
  const size_t chunkBytes = static_cast<size_t>(chunkFrames) * channels * bytesPerSample;
  for (size_t offset = 0; offset < pcm.size(); offset += chunkBytes) {
    const int size = static_cast<int>(std::min(chunkBytes, pcm.size() - offset));
    P<vemo::IMemoryBlock> block = vemo::make<vemo::CMemoryBlock>(size);
    std::copy_n(&pcm[offset], size, block->getData());
    format->writeAudioChunk(vemo::make<audio::CAudioChunk>(0.0, block.get()));
  }
  format->close();
  EXPECT_FALSE(format->isOpen());
}

// A regular end is a null chunk followed by CZEBEOFError on the next request, giving endedWithNull
// and threwEOF with an empty error. An end thrown without the null chunk sets threwEOF alone.
// Whatever was read before an error is kept.
Decoded PluginTest::readAll(common::IAudioSource* source, int maxChunks) {
  Decoded decoded;
  try {
    for (int request = 0; request < maxChunks; ++request) {
      P<audio::IAudioChunk> chunk;
      source->getNextAudioChunk(chunk);
      if (!chunk) {
        decoded.endedWithNull = true;
        source->getNextAudioChunk(chunk);  // must throw the end
        // Reached only if the request above returned without throwing.
        decoded.error = "no end error after the null chunk";
        return decoded;
      }
      const uint8_t* data = static_cast<const uint8_t*>(chunk->getData());
      decoded.bytes.insert(decoded.bytes.end(), data, data + chunk->getSize());
      decoded.times.push_back(chunk->getTime());
      decoded.sizes.push_back(chunk->getSize());
    }
    decoded.error = "too many chunks";
  } catch (const common::CZEBEOFError&) {
    decoded.threwEOF = true;
  } catch (const vemo::CException& error) {
    decoded.error = zeb2::host::toUtf8(error.getDescription());
  }
  return decoded;
}

Decoded PluginTest::decodeFile(vemo::IURI* uri, int rate, int channels, int bytesPerSample) {
  P<common::IAudioSource> source = createSource(uri, rate, channels, bytesPerSample);
  // ASSERT macros can't be used in a function that returns a value, so each check is paired with
  // an early return of an empty result.
  EXPECT_TRUE(source);
  if (!source) return Decoded();
  source->open();
  EXPECT_TRUE(source->isOpen()) << logText();
  if (!source->isOpen()) return Decoded();
  Decoded decoded = readAll(source.get());
  source->close();
  return decoded;
}

bool PluginTest::logContains(const std::string& text) const {
  return m_host->log()->contains(text);
}

std::string PluginTest::logText() const {
  std::string text;
  for (const auto& entry : m_host->log()->entries()) {
    text += std::to_string(entry.level) + ": " + entry.text + "\n";
  }
  return text;
}

}  // namespace opustest
