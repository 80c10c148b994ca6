#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/CPluginModule.h"
#include "host/CStandInHost.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "zeb2/common/IAudioFormat.h"
#include "zeb2/common/IAudioSource.h"
#include "zeb2/common/IZEBPlugin.h"

namespace opustest {

// A file in the temporary folder, deleted when the object goes.
class TempFile {
 public:
  explicit TempFile(const wchar_t* extension = L".opus");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  vemo::P<vemo::IURI> uri() const;
  std::string uriText() const;
  std::vector<uint8_t> read() const;
  void write(const std::vector<uint8_t>& bytes) const;

 private:
  std::wstring m_path;
};

// Interleaved 16-bit tones, channel c at frequencies[c] (0 for silence).
std::vector<int16_t> tones(const std::vector<double>& frequencies, int rate, int frames,
                           double amplitude = 12000.0);
// 16-bit samples in the host's sample sizes: 1 unsigned 8-bit, 3 and 4 little-endian
// with the 16-bit value in the upper bytes.
std::vector<uint8_t> toSampleSize(const std::vector<int16_t>& samples, int bytesPerSample);
std::vector<int16_t> fromSampleSize(const std::vector<uint8_t>& bytes, int bytesPerSample);
std::vector<int16_t> channelOf(const std::vector<int16_t>& interleaved, int channels, int channel);

// Signal-to-noise ratio in dB of the decoded channel against the original, over the
// common length without the first and last margin samples.
double snrDb(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded, int margin);
double rootMeanSquare(const std::vector<int16_t>& samples);
// Power of one frequency in the samples (Goertzel), normalised by the length.
double tonePower(const std::vector<int16_t>& samples, int rate, double frequency);

// An Ogg Opus stream made with libopus and libogg directly (20 ms packets), for the
// reader's tests: mapping family 0 for one or two channels, else family 1 with the
// input in Vorbis order.
std::vector<uint8_t> encodeOggOpus(const std::vector<int16_t>& pcm, int channels, int serial);

// The pages of an Ogg stream, with the packets they complete.
struct OggPage {
  int serial;
  int64_t granule;
  bool bos;
  bool eos;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<int64_t> packetNumbers;
};
std::vector<OggPage> parseOgg(const std::vector<uint8_t>& bytes);

// What a source delivered until the end.
struct Decoded {
  std::vector<uint8_t> bytes;
  std::vector<double> times;
  std::vector<int> sizes;
  bool endedWithNull = false;
  bool threwEOF = false;
  std::string error;  // the description of any other error
};

// The real module, a fresh stand-in host and a plug-in object per test. Every block of
// the host's memory manager must be back when the test ends.
class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  vemo::P<zeb2::common::IAudioFormat> createFormat(vemo::IURI* uri, int rate, int channels,
                                                   int bytesPerSample);
  vemo::P<zeb2::common::IAudioSource> createSource(vemo::IURI* uri, int rate, int channels,
                                                   int bytesPerSample);
  // Opens a format, writes the PCM in chunks of chunkFrames frames and closes it.
  void writeFile(vemo::IURI* uri, const std::vector<uint8_t>& pcm, int rate, int channels,
                 int bytesPerSample, int chunkFrames, int bitrate = 128000);
  // Reads an open source to its end (at most maxChunks requests).
  Decoded readAll(zeb2::common::IAudioSource* source, int maxChunks = 100000);
  // Opens a source for the file and reads it all.
  Decoded decodeFile(vemo::IURI* uri, int rate, int channels, int bytesPerSample);
  bool logContains(const std::string& text) const;
  std::string logText() const;

  static zeb2::host::CPluginModule* module();

  vemo::P<zeb2::host::CStandInHost> m_host;
  vemo::P<zeb2::common::IZEBPlugin> m_plugin;
};

}  // namespace opustest
