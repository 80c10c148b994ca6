#pragma once
#include <ogg/ogg.h>

#include <cstdint>

#include "vemo/CBufferedIOStream.h"
#include "vemo/CObject.h"
#include "vemo/ISeekableOutStream.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "zeb2/common/IAudioFormat.h"
#include "zeb2/common/IPluginHost.h"
#include "zeb2/samplerateconverter/CSampleRateConverter.h"

struct OpusEncoder;

namespace vemo {
class IMemoryBlock;
class IMemoryManager;
}  // namespace vemo

namespace zeb2 {
namespace opus {

// Writes an Ogg Opus file (RFC 7845) from the host's PCM: each chunk is converted to
// the encoder's rate as 16-bit PCM, queued, and encoded in 60 ms frames, one Ogg packet
// a frame. The identification and comment headers come first, each on pages of its own.
// The file decodes to exactly the samples written: the last page's granule position
// trims the padding of the last frame.
class COpusFormat : public vemo::CObject, public common::IAudioFormat {
 public:
  static const int kFrameMilliseconds = 60;
  // Every packet advances the granule position by 60 ms at 48 kHz.
  static const int kGranulesPerPacket = 2880;
  static const int kPageFillTarget = 65025;
  static const int kMinBitrate = 6000;
  static const int kMaxBitrate = 510000;

  COpusFormat(vemo::P<common::IPluginHost> host, vemo::String pluginName, vemo::IURI* uri,
              int inputRate, int channels, int inputSampleSize);
  ~COpusFormat() override;

  // IFormat
  bool isOpen() override;
  // Never throws: failures are logged and leave the format closed.
  void open() override;
  void close() override;
  void getURI(vemo::P<vemo::IURI>& out) override;
  bool isValid() override;
  void getPluginName(vemo::String& out) override;
  int64_t getValue64(int32_t first, int32_t second) override;

  // IAudioFormat
  int getSampleRate() override;
  int getChannels() override;
  int getBytesPerSample() override;
  void setOption(int32_t first, int32_t second) override;
  // Clamped to 6000..510000 bits per second; takes effect at the next open. A format
  // whose bitrate is never set lets the encoder choose.
  void setBitrate(int bitsPerSecond, int32_t first, int32_t second) override;
  void writeAudioChunk(vemo::P<audio::IAudioChunk> chunk) override;

  // The text of a libopus result code, for log lines.
  static vemo::String getErrorText(int result);
  // The encoder's rate for a host rate: 48, 24, 16, 12 or 8 kHz.
  static int chooseEncoderRate(int inputRate);

  int getEncoderRate() const { return m_encoderRate; }
  int getBitrate() const { return m_bitrate; }
  // Of the last audio packet, in 48 kHz samples; 0 when none has been written.
  int64_t getGranulePosition() const { return m_granulePosition; }

 private:
  // Runs the step, logging whatever it raises to the host.
  void runGuarded(void (COpusFormat::*step)());
  void openOrThrow();
  void startConverter();
  vemo::P<vemo::IMemoryManager> memoryManager();
  bool createEncoder();
  void destroyEncoder();
  bool initOggStream();
  void writeHeaders();
  void submitHeaderPacket(vemo::IMemoryBlock& block, int packetNumber);
  // Encodes every complete frame of the queue; at the end of the stream also the rest,
  // padded with silence, and as many silent frames as the encoder's delay still needs.
  void encodePending(bool final);
  bool encodeFrame(bool endOfStream);
  void endWithSilentPacket();
  void submitAudioPacket(unsigned char* data, int size, bool endOfStream);
  // One page when one is complete, or every page when the stream ends.
  void writePages(bool flushAll);
  void flushPages();
  void writePage(const ogg_page& page);
  void releaseStreamState();
  void logResult(const char* format, int result);
  void logException(const vemo::String& description);

  int frameSamples() const;
  int frameBytes() const;
  int sliceFrames() const;
  int preSkip() const;
  int64_t endGranulePosition() const;
  vemo::String uriText() const;

  vemo::String m_pluginName;
  vemo::P<common::IPluginHost> m_host;
  vemo::P<vemo::IURI> m_uri;
  int m_encoderRate;
  int m_inputRate;
  int m_channels;
  int m_inputSampleSize;
  int m_bitrate;
  int64_t m_granulePosition;
  int m_lookahead;
  int m_audioPacketCount;
  // Host frames written since open, for the end trimming.
  int64_t m_inputFrames;
  vemo::P<vemo::ISeekableOutStream> m_output;
  vemo::P<vemo::CBufferedIOStream> m_pcmQueue;
  vemo::P<samplerateconverter::CSampleRateConverter> m_converter;
  OpusEncoder* m_encoder;
  ogg_stream_state m_oggStream;
  bool m_oggStreamReady;
};

}  // namespace opus
}  // namespace zeb2
