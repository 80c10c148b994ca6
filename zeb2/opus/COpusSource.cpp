/*
 * Decodes an Ogg Opus stream on request and hands out PCM in the host's format. open() ties the
 * input stream to libopusfile through four static callbacks and starts a converter; each
 * getNextAudioChunk() then decodes into a fresh block, converts it and shifts its time by
 * m_converterStart. A seek or a new channel count between links replaces the converter, and
 * startConverter() sets its start time and input channel count with it. At the end of the data the
 * converter is drained before m_endReached is set. seek() and getNextAudioChunk() throw when the
 * source is not open.
 */
#include "zeb2/opus/COpusSource.h"

#include <opusfile.h>

#include <cmath>
#include <cstring>
#include <exception>

#include "vemo/CException.h"
#include "vemo/CInstanceWrapperWeak.h"
#include "vemo/CStringFormat.h"
#include "vemo/IInStream.h"
#include "vemo/IMemoryManager.h"
#include "vemo/IStreamManager.h"
#include "zeb2/audio/CAudioChunk.h"
#include "zeb2/common/CZEBEOFError.h"
#include "zeb2/common/CZEBError.h"
#include "zeb2/opus/HostLogLines.h"
#include "zeb2/opus/VorbisChannelOrder.h"

namespace zeb2 {
namespace opus {

namespace {

const char kTryingToOpen[] = "COpusSource: trying to open %s";
const char kOpened[] = "COpusSource: %s opened";
const char kClosed[] = "COpusSource: %s closed";
// logLine() fills this and the next three formats in one fixed order, so a reworded text must keep
// the %d before its two %s.
const char kOpenFailed[] = "COpusSource: op_open_callbacks returned '%d' (%s) for %s";
const char kTotalFailed[] = "COpusSource: op_pcm_total returned '%d' (%s) for %s";
const char kReadFailed[] = "COpusSource: op_read returned '%d' (%s) for %s";
const char kSeekFailed[] = "COpusSource: op_pcm_seek returned '%d' (%s) for %s";
const char kExceptionCaught[] = "COpusSource: Exception '%s' for %s";
const char kEndOfData[] = "COpusSource::getNextAudioChunk()";
const char kNotOpen[] = "COpusSource: %s on a source that is not open";

const char kUnseekableTotal[] = "The source is not seekable (so we can't know the length).";

// The library's codes mean different things depending on the call: OP_EREAD stands in all three
// tables with a text of its own, so a code must be looked up in the table of the call that
// returned it.
const CodeText kOpenErrorTexts[] = {
    {OP_EREAD,
     "An underlying read, seek, or tell operation failed when it should have succeeded, or we "
     "failed to find data in the stream we had seen before."},
    {OP_EFAULT, "There was a memory allocation failure, or an internal library error."},
    {OP_EIMPL,
     "The stream used a feature that is not implemented, such as an unsupported channel "
     "family."},
    {OP_EINVAL,
     "seek() was implemented and succeeded on this source, but tell() did not, or the starting "
     "position indicator was not equal to _initial_bytes."},
    {OP_ENOTFORMAT,
     "The stream contained a link that did not have any logical Opus streams in it."},
    {OP_EBADHEADER,
     "A required header packet was not properly formatted, contained illegal values, or was "
     "missing altogether."},
    {OP_EVERSION, "An ID header contained an unrecognized version number."},
    {OP_EBADLINK, "We failed to find data we had seen before after seeking."},
    {OP_EBADTIMESTAMP, "The first or last timestamp in a link failed basic validity checks."},
};

const CodeText kReadErrorTexts[] = {
    {OP_HOLE,
     "There was a hole in the data, and some samples may have been skipped. Call this function "
     "again to continue decoding past the hole."},
    {OP_EREAD,
     "An underlying read operation failed. This may signal a truncation attack from an <https:> "
     "source."},
    {OP_EFAULT, "An internal memory allocation failed."},
    {OP_EIMPL,
     "An unseekable stream encountered a new link that used a feature that is not implemented, "
     "such as an unsupported channel family."},
    {OP_EINVAL, "The stream was only partially open."},
    {OP_ENOTFORMAT,
     "An unseekable stream encountered a new link that did not have any logical Opus streams in "
     "it."},
    {OP_EBADHEADER,
     "An unseekable stream encountered a new link with a required header packet that was not "
     "properly formatted, contained illegal values, or was missing altogether."},
    {OP_EVERSION,
     "An unseekable stream encountered a new link with an ID header that contained an "
     "unrecognized version number."},
    {OP_EBADPACKET, "Failed to properly decode the next packet."},
    {OP_EBADLINK, "We failed to find data we had seen before."},
    {OP_EBADTIMESTAMP,
     "An unseekable stream encountered a new link with a starting timestamp that failed basic "
     "validity checks."},
};

const CodeText kSeekErrorTexts[] = {
    {OP_EREAD, "An underlying read or seek operation failed."},
    {OP_EINVAL,
     "The stream was only partially open, or the target was outside the valid range for the "
     "stream."},
    {OP_EBADLINK,
     "We failed to find data we had seen before, or the bitstream structure was sufficiently "
     "malformed that seeking to the target destination was impossible."},
    {OP_ENOSEEK, "This stream is not seekable."},
};

const int kShareRead = 1;
const int kAnyLayout = -1;

// The cast is valid only because open() passes a pointer of exactly this type as the handle; a
// change of the handle's type must be made in both places.
vemo::CInstanceWrapperWeak* wrapperOf(void* handle) {
  return static_cast<vemo::CInstanceWrapperWeak*>(handle);
}

// Whole seconds as a 48 kHz sample offset, truncated toward zero. A target no stream can
// have (not a number, or beyond the 64-bit range) becomes one the library refuses.
int64_t seekTarget(double seconds) {
  // The limit is 1.875e14 seconds, so the product below stays within 9.0e18, under the int64_t
  // maximum of about 9.22e18. An ordinary 12.9 s becomes 12 and then sample 576000.
  const double limit = 9.0e18 / COpusSource::kDecodingRate;
  // Tested first because fmin and fmax drop a NaN operand and would turn it into the limit.
  if (std::isnan(seconds)) return -1;
  const double whole = std::trunc(std::fmax(-limit, std::fmin(seconds, limit)));
  return static_cast<int64_t>(whole) * COpusSource::kDecodingRate;
}

int channelCountOf(OggOpusFile* decoder, int link) {
  const OpusHead* head = op_head(decoder, link);
  return head ? head->channel_count : 0;
}

// Mapping family 1 is the surround family with Vorbis channel order; family 0 is mono or stereo
// and needs no reordering.
bool usesVorbisOrder(OggOpusFile* decoder, int link) {
  const OpusHead* head = op_head(decoder, link);
  return head && head->mapping_family == 1;
}

}  // namespace

COpusSource::COpusSource(common::IPluginHost* host, vemo::String pluginName, vemo::IURI* uri,
                         int sampleRate, int channels, int bytesPerSample)
    : m_pluginName(pluginName),
      m_host(host),
      m_uri(uri->clone()),
      m_sampleRate(sampleRate),
      m_channels(channels),
      m_bytesPerSample(bytesPerSample),
      m_decodedChannels(0),
      m_duration(0.0),
      m_value(0.0),
      m_endReached(false),
      m_decoder(nullptr),
      m_converterStart(0.0) {}

COpusSource::~COpusSource() {
  // With nothing held, close() is skipped, which also spares the host a "closed" line for a source
  // that was never opened.
  if (!m_decoder && !m_inputStream) return;
  // A destructor must not throw: what closing raises is only logged.
  try {
    close();
  } catch (const vemo::CException& error) {
    logException(error.getDescription());
  } catch (const std::exception& error) {
    logException(vemo::String::fromCodePage(error.what()));
  }
}

// The stream can be closed while the decoder still exists, so the pointers alone do not make the
// source open.
bool COpusSource::isOpen() { return m_decoder && m_inputStream && !m_inputStream->isClosed(); }

void COpusSource::open() {
  vemo::CStringFormat trying{vemo::String(kTryingToOpen)};
  log(trying.doString(uriText()).getResult());
  // Tests the members rather than isOpen(), so a decoder whose stream has already been closed is
  // released too.
  if (m_decoder || m_inputStream) close();

  // When this throws, both the stream and the decoder member are still null, and the source stays
  // closed.
  m_inputStream = vemo::openSeekableInStream(m_uri.get(), kShareRead);
  m_streamHandle = vemo::make<vemo::CInstanceWrapperWeak>(m_inputStream.get());
  const OpusFileCallbacks callbacks = {&readCallback, &seekCallback, &tellCallback, &closeCallback};
  int error = 0;
  // No initial bytes are passed, so the library reads everything through the callbacks. On failure
  // it does not run the close callback; close() below then closes the stream itself.
  m_decoder = op_open_callbacks(m_streamHandle.get(), &callbacks, nullptr, 0, &error);
  if (error < 0 || !m_decoder) {
    log(logLine(kOpenFailed, error, getOpenErrorText(error)));
    close();
    return;
  }
  // The whole stream: a chained file plays all its links.
  const int64_t total = op_pcm_total(m_decoder, -1);
  // A total of 0 is refused like an error, so a source that opens has a positive duration: 1440000
  // samples give 30.0 s.
  if (total <= 0) {
    const char* text = total == OP_EINVAL ? kUnseekableTotal : "Unknown error";
    log(logLine(kTotalFailed, total, vemo::String(text)));
    close();
    return;
  }
  m_duration = total / static_cast<double>(kDecodingRate);
  try {
    startConverter(channelCountOf(m_decoder, op_current_link(m_decoder)), 0.0);
  } catch (const vemo::CException& error) {
    // A format the converter refuses (a rate below 1 Hz) is the host's request failing.
    logException(error.getDescription());
    close();
    return;
  }
  vemo::CStringFormat opened{vemo::String(kOpened)};
  log(opened.doString(uriText()).getResult());
}

void COpusSource::close() {
  // The decoder goes first: its close callback still needs the handle and the stream, which are
  // released only afterwards.
  if (m_decoder) op_free(m_decoder);  // runs the close callback
  m_decoder = nullptr;
  m_streamHandle = nullptr;
  m_endReached = false;
  // The member is cleared before the stream is closed, so an exception from closing leaves the
  // source closed, not half open. After a normal op_free the stream is already closed and the
  // second close is skipped.
  vemo::P<vemo::ISeekableInStream> stream = m_inputStream;
  m_inputStream = nullptr;
  if (stream && !stream->isClosed()) stream->close();
  vemo::CStringFormat closed{vemo::String(kClosed)};
  log(closed.doString(uriText()).getResult());
}

void COpusSource::seek(double seconds) {
  throwIfNotOpen("seek");
  const int64_t target = seekTarget(seconds);
  const int result = op_pcm_seek(m_decoder, target);
  // Returning here keeps the converter, its start time and the end flag as they were, so reading
  // goes on from the old position.
  if (result != 0) {
    log(logLine(kSeekFailed, result, getSeekErrorText(result)));
    return;
  }
  // Audio the converter holds from before the seek does not belong after it.
  m_endReached = false;
  // Replacing the converter without draining it discards its held audio. The new start is the
  // truncated target, not the requested time: 90.7 s starts chunks at 90.0. The channel count is
  // read after the seek because the target may lie in another link.
  startConverter(channelCountOf(m_decoder, op_current_link(m_decoder)),
                 target / static_cast<double>(kDecodingRate));
}

double COpusSource::getDuration() { return m_duration; }

int COpusSource::getPercent() { return 100; }

bool COpusSource::isEOF() { return m_endReached; }

void COpusSource::setValue(double value) { m_value = value; }

double COpusSource::getValue() { return m_value; }

void COpusSource::getURI(vemo::P<vemo::IURI>& out) { out = m_uri; }

bool COpusSource::isValid() { return true; }

void COpusSource::getPluginName(vemo::String& out) { out = m_pluginName; }

void COpusSource::getInfoObject(vemo::P<vemo::IBase>& out) { out = nullptr; }

void COpusSource::setOption(int32_t) {}

void COpusSource::getNextAudioChunk(vemo::P<audio::IAudioChunk>& out) {
  // Cleared before any check, so the caller holds no old chunk when this throws.
  out = nullptr;
  throwIfNotOpen("getNextAudioChunk");
  if (m_endReached) throw common::CZEBEOFError(vemo::String(kEndOfData));

  vemo::P<vemo::IMemoryBlock> block =
      memoryManager()->allocate(m_decodedChannels * kDecodeBytesPerChannel);
  // The zeros matter when all reads meet holes, since the block is then converted as it is.
  block->fill(0);
  int link = -1;
  const int frames = decode(*block, link);
  if (frames > 0) {
    out = convertDecoded(*block, frames, link);
  } else if (frames < 0) {
    // Only holes this time: the skipped stretch is handed out as the zeroed buffer, 120 ms
    // of silence, and the data goes on.
    out = stamped(m_converter->convert(block->getData(), block->getSize(), kAnyLayout));
  } else {
    // The resampler's tail first; the request after it meets the end again.
    out = drainConverter();
    // The end flag stays clear while a tail is handed out. With a tail left, the requests at the
    // end give the tail, then null, then CZEBEOFError; without one, null comes at once.
    if (out->getSize() > 0) return;
    out = nullptr;
    m_endReached = true;
  }
}

int COpusSource::decode(vemo::IMemoryBlock& block, int& link) {
  opus_int16* samples = reinterpret_cast<opus_int16*>(block.getData());
  for (int reads = 0; reads < kMaxReadsPerRequest; ++reads) {
    // op_read takes its capacity in 16-bit values over all channels, hence the division by 2, but
    // returns samples per channel; 0 means the end of the data.
    const int result = op_read(m_decoder, samples, block.getSize() / 2, &link);
    if (result >= 0) return result;
    const vemo::String line = logLine(kReadFailed, result, getReadErrorText(result));
    log(line);
    // Only a hole is worth another read, as decoding can continue past it. The retries are
    // bounded, so a badly damaged stretch cannot hold one request forever.
    if (result != OP_HOLE) throw common::CZEBError(line);
  }
  return -1;
}

vemo::P<audio::IAudioChunk> COpusSource::convertDecoded(vemo::IMemoryBlock& block, int frames,
                                                        int link) {
  // A link of a chained file may have a channel count of its own.
  vemo::P<audio::IAudioChunk> tail;
  const int channels = channelCountOf(m_decoder, link);
  if (channels != m_decodedChannels) {
    // The old converter must be drained before it is replaced: the tail is stamped with the old
    // start time, and the produced frames then include it. A start of 0.0 with 441000 frames at
    // 44100 Hz puts the new converter at 10.0 s.
    tail = drainConverter();
    startConverter(channels, m_converterStart + m_converter->getProducedFrames() /
                                                    static_cast<double>(m_sampleRate));
  }
  // Cuts the block to what was decoded, so the zeros behind it are not converted as audio: 960
  // stereo frames keep 3840 bytes. It uses the new link's channel count.
  block.setSize(frames * channels * 2);
  // Reordering happens in place and before the conversion, while the samples are still 16-bit and
  // in the link's own channels.
  if (usesVorbisOrder(m_decoder, link)) {
    reorderVorbisChannels(reinterpret_cast<int16_t*>(block.getData()), frames, channels);
  }
  vemo::P<audio::IAudioChunk> chunk =
      stamped(m_converter->convert(block.getData(), block.getSize(), kAnyLayout));
  // A request hands out one chunk, so the tail is put in front of the new audio; the times fit
  // because the new converter starts where the tail ends.
  return tail && tail->getSize() > 0 ? joined(tail, chunk) : chunk;
}

// Input is fixed at 48 kHz and 2 bytes per sample; only the channel count varies. Whatever the
// previous converter held is lost unless the caller drained it.
void COpusSource::startConverter(int decodedChannels, double startTime) {
  m_decodedChannels = decodedChannels;
  m_converterStart = startTime;
  m_converter = vemo::make<samplerateconverter::CSampleRateConverter>(
      kDecodingRate, m_decodedChannels, 2, m_sampleRate, m_channels, m_bytesPerSample,
      memoryManager().get());
}

vemo::P<audio::IAudioChunk> COpusSource::drainConverter() { return stamped(m_converter->drain()); }

// Converter times count from its own first frame. With a start of 90.0, a chunk at 0.12 is wrapped
// anew at 90.12; with a start of 0.0 it passes through unchanged.
vemo::P<audio::IAudioChunk> COpusSource::stamped(const vemo::P<audio::IAudioChunk>& chunk) {
  if (m_converterStart == 0.0) return chunk;
  vemo::P<vemo::IMemoryBlock> block;
  chunk->getMemoryBlock(block);
  return vemo::make<audio::CAudioChunk>(m_converterStart + chunk->getTime(), block.get());
}

// Plain concatenation of bytes is enough because both chunks are already in the host's format. The
// result takes the first chunk's time, so the second must follow it without a gap.
vemo::P<audio::IAudioChunk> COpusSource::joined(const vemo::P<audio::IAudioChunk>& first,
                                                const vemo::P<audio::IAudioChunk>& second) {
  vemo::P<vemo::IMemoryBlock> block =
      memoryManager()->allocate(first->getSize() + second->getSize());
  std::memcpy(block->getData(), first->getData(), first->getSize());
  std::memcpy(block->getData() + first->getSize(), second->getData(), second->getSize());
  return vemo::make<audio::CAudioChunk>(first->getTime(), block.get());
}

int COpusSource::getSampleRate() { return m_sampleRate; }

int COpusSource::getChannels() { return m_channels; }

int COpusSource::getBytesPerSample() { return m_bytesPerSample; }

// Depends on the channel count the host asked for, not on the file's; counts other than 1 and 2
// give 0.
int COpusSource::getChannelLayout() {
  switch (getChannels()) {
    case 1:
      return 4;
    case 2:
      return 3;
    default:
      return 0;
  }
}

// Exceptions must stop here because the caller is C code. The stream is looked up on each call,
// and a null result is reported as a read error, not as the end of the data, which would be 0.
int COpusSource::readCallback(void* handle, unsigned char* buffer, int count) {
  try {
    vemo::P<vemo::IInStream> stream = wrapperOf(handle)->get<vemo::IInStream>();
    return stream ? stream->readSome(buffer, count) : -1;
  } catch (...) {
    return -1;
  }
}

int COpusSource::seekCallback(void* handle, int64_t offset, int whence) {
  try {
    vemo::P<vemo::ISeekableInStream> stream = wrapperOf(handle)->get<vemo::ISeekableInStream>();
    if (!stream) return -1;
    switch (whence) {
      case SEEK_SET:
        stream->seek(offset);
        return 0;
      case SEEK_CUR:
        stream->seekRelative(offset);
        return 0;
      case SEEK_END:
        stream->seekFromEnd(offset);
        return 0;
      default:
        return -1;
    }
  } catch (...) {
    return -1;
  }
}

int64_t COpusSource::tellCallback(void* handle) {
  try {
    vemo::P<vemo::IInStream> stream = wrapperOf(handle)->get<vemo::IInStream>();
    return stream ? stream->getPosition() : -1;
  } catch (...) {
    return -1;
  }
}

int COpusSource::closeCallback(void* handle) {
  try {
    vemo::P<vemo::IInStream> stream = wrapperOf(handle)->get<vemo::IInStream>();
    // The check lets op_free run after the stream was closed elsewhere.
    if (stream && !stream->isClosed()) stream->close();
    return 0;
  } catch (...) {
    return EOF;
  }
}

vemo::String COpusSource::getOpenErrorText(int code) {
  return vemo::String(textForCode(kOpenErrorTexts, code, "Unknown error"));
}

vemo::String COpusSource::getReadErrorText(int code) {
  return vemo::String(textForCode(kReadErrorTexts, code, "Unknown error code"));
}

vemo::String COpusSource::getSeekErrorText(int code) {
  return vemo::String(textForCode(kSeekErrorTexts, code, "Unknown error while seeking"));
}

void COpusSource::throwIfNotOpen(const char* operation) {
  if (isOpen()) return;
  vemo::CStringFormat text{vemo::String(kNotOpen)};
  throw common::CZEBError(text.doString(vemo::String(operation)).getResult());
}

// Asks the host on each call instead of keeping the manager in a member.
vemo::P<vemo::IMemoryManager> COpusSource::memoryManager() {
  vemo::P<vemo::IMemoryManager> memory;
  m_host->getMemoryManager(memory);
  return memory;
}

// Failures go out at the same progress level as the open and close messages.
void COpusSource::log(const vemo::String& text) {
  writeHostLog(m_host.get(), kHostLogProgress, text);
}

vemo::String COpusSource::logLine(const char* format, int64_t code, const vemo::String& text) {
  vemo::CStringFormat line{vemo::String(format)};
  return line.doInt(code).doString(text).doString(uriText()).getResult();
}

void COpusSource::logException(const vemo::String& description) {
  vemo::CStringFormat line{vemo::String(kExceptionCaught)};
  log(line.doString(description).doString(uriText()).getResult());
}

vemo::String COpusSource::uriText() const { return m_uri->toASCIIString(); }

}  // namespace opus
}  // namespace zeb2
