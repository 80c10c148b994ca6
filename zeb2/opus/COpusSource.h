#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/ISeekableInStream.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "zeb2/common/IAudioSource.h"
#include "zeb2/common/IPluginHost.h"
#include "zeb2/samplerateconverter/CSampleRateConverter.h"

struct OggOpusFile;

namespace vemo {
class CInstanceWrapperWeak;
}

namespace zeb2 {
namespace opus {

// Reads one Ogg Opus file for the host: libopusfile decodes it to 16-bit PCM at 48 kHz
// through stream callbacks, and each request converts the next stretch to the host's
// rate, channel count and sample size. Chunk times count from the start of the file,
// also after a seek and across the links of a chained file.
class COpusSource : public vemo::CObject, public common::IAudioSource {
 public:
  static const int kDecodingRate = 48000;
  // 120 ms of 16-bit samples at 48 kHz, per channel.
  static const int kDecodeBytesPerChannel = 11520;
  static const int kMaxReadsPerRequest = 10;

  COpusSource(common::IPluginHost* host, vemo::String pluginName, vemo::IURI* uri, int sampleRate,
              int channels, int bytesPerSample);
  ~COpusSource() override;

  // ISource
  bool isOpen() override;
  // Throws what the stream manager raises when the file cannot be opened; a file the
  // library refuses is logged and leaves the source closed. An open source is closed
  // first.
  void open() override;
  void close() override;
  // To whole seconds; a failure is logged and changes nothing.
  void seek(double seconds) override;
  double getDuration() override;
  int getPercent() override;
  bool isEOF() override;
  void setValue(double value) override;
  double getValue() override;
  void getURI(vemo::P<vemo::IURI>& out) override;
  bool isValid() override;
  void getPluginName(vemo::String& out) override;

  // IAudioSource
  void getInfoObject(vemo::P<vemo::IBase>& out) override;
  void setOption(int32_t option) override;
  // The next chunk; null for the request that meets the end of the data, then
  // zeb2::common::CZEBEOFError until the source is closed or seeks. A read failure
  // raises zeb2::common::CZEBError.
  void getNextAudioChunk(vemo::P<audio::IAudioChunk>& out) override;
  int getSampleRate() override;
  int getChannels() override;
  int getBytesPerSample() override;
  int getChannelLayout() override;

  // libopusfile's stream callbacks; the handle is a vemo::CInstanceWrapperWeak on the
  // input stream. Nothing raised by the stream gets through: failures return -1.
  static int readCallback(void* handle, unsigned char* buffer, int count);
  static int seekCallback(void* handle, int64_t offset, int whence);
  static int64_t tellCallback(void* handle);
  static int closeCallback(void* handle);

  // The texts of libopusfile's results, for log lines.
  static vemo::String getOpenErrorText(int code);
  static vemo::String getReadErrorText(int code);
  static vemo::String getSeekErrorText(int code);

 private:
  // Samples per channel decoded into the block, 0 at the end, -1 when every read of
  // this request met a hole. The link that was read is set.
  int decode(vemo::IMemoryBlock& block, int& link);
  vemo::P<audio::IAudioChunk> convertDecoded(vemo::IMemoryBlock& block, int frames, int link);
  // A new converter for the decoded channels whose chunks start at the given time.
  void startConverter(int decodedChannels, double startTime);
  // What the converter still holds, stamped; empty when nothing is left.
  vemo::P<audio::IAudioChunk> drainConverter();
  vemo::P<audio::IAudioChunk> stamped(const vemo::P<audio::IAudioChunk>& chunk);
  vemo::P<audio::IAudioChunk> joined(const vemo::P<audio::IAudioChunk>& first,
                                     const vemo::P<audio::IAudioChunk>& second);
  void throwIfNotOpen(const char* operation);
  vemo::P<vemo::IMemoryManager> memoryManager();
  void log(const vemo::String& text);
  // A line of the form "...'%d' (%s) for %s": the code, its text and the URI.
  vemo::String logLine(const char* format, int64_t code, const vemo::String& text);
  void logException(const vemo::String& description);
  vemo::String uriText() const;

  vemo::String m_pluginName;
  vemo::P<common::IPluginHost> m_host;
  vemo::P<vemo::IURI> m_uri;
  int m_sampleRate;
  int m_channels;
  int m_bytesPerSample;
  int m_decodedChannels;
  double m_duration;
  double m_value;
  bool m_endReached;
  OggOpusFile* m_decoder;
  vemo::P<samplerateconverter::CSampleRateConverter> m_converter;
  vemo::P<vemo::ISeekableInStream> m_inputStream;
  vemo::P<vemo::CInstanceWrapperWeak> m_streamHandle;
  // Time of the current converter's first frame in the file.
  double m_converterStart;
};

}  // namespace opus
}  // namespace zeb2
