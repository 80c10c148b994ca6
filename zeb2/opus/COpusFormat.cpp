/*
 * Encodes PCM chunks into an Ogg Opus stream. Each chunk is converted in slices to 16-bit samples
 * at the encoder's rate and queued; whole frames leave the queue, are encoded, wrapped as Ogg
 * packets and written out as pages. Opening creates the encoder, the Ogg stream and the two header
 * packets, in that order. Closing drains the converter, pads the last frame, marks the end of the
 * stream and resets the state, so the object can be opened again. Exceptions in open and the
 * destructor end up in the host's log, while close and writeAudioChunk let them through.
 */
#include "zeb2/opus/COpusFormat.h"

#include <opus.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "vemo/CException.h"
#include "vemo/CMemoryManager.h"
#include "vemo/CStringFormat.h"
#include "vemo/CURI.h"
#include "vemo/IMemoryBlock.h"
#include "vemo/IMemoryManager.h"
#include "vemo/IStreamManager.h"
#include "vemo/win32/SystemRandom.h"
#include "zeb2/audio/IAudioChunk.h"
#include "zeb2/common/CZEBError.h"
#include "zeb2/opus/COpusHeader.h"
#include "zeb2/opus/COpusTags.h"
#include "zeb2/opus/HostLogLines.h"

namespace zeb2 {
namespace opus {

namespace {

const char kTryingToOpen[] = "COpusFormat: trying to open %s";
const char kEncoderCreateFailed[] = "COpusFormat: opus_encoder_create returned '%d' (%s) for %s";
const char kOggInitFailed[] = "COpusFormat: ogg_stream_init returned '%d' for %s";
const char kEncodeFailed[] = "COpusFormat: opus_encode returned '%d' (%s) for %s";
const char kExceptionCaught[] = "COpusFormat: Exception '%s' for %s";
const char kUnknownException[] = "COpusFormat: Unknown exception for %s";
const char kNotOpen[] = "COGGFormat: writeAudioChunk failed (format not open)";

const CodeText kErrorTexts[] = {
    {OPUS_BAD_ARG, "\tOne or more invalid/out of range arguments."},
    {OPUS_BUFFER_TOO_SMALL, "The mode struct passed is invalid."},
    {OPUS_INTERNAL_ERROR, "An internal error was detected."},
    {OPUS_INVALID_PACKET, "The compressed data passed is corrupted."},
    {OPUS_UNIMPLEMENTED, "Invalid/unsupported request number."},
    {OPUS_INVALID_STATE, "An encoder or decoder structure is invalid or already freed."},
    {OPUS_ALLOC_FAIL, "Memory allocation has failed."},
};

const int kDecodingRate = 48000;
const int kHeaderBlockSize = 1024;
const int kShareNone = 0;
const int kCreateAlways = 2;
// Keeps a slice's bytes far from the 32-bit limit whatever the host's rate.
const int64_t kMaxSliceFrames = 1 << 20;

// A 60 ms packet without frame data (TOC configuration 3, one frame of 0 bytes), which
// decoders play as silence. It ends the stream when the encoder fails on the last frame.
unsigned char silentPacketToc(int channels) { return channels == 2 ? 0x1c : 0x18; }

}  // namespace

COpusFormat::COpusFormat(vemo::P<common::IPluginHost> host, vemo::String pluginName,
                         vemo::IURI* uri, int inputRate, int channels, int inputSampleSize)
    : m_pluginName(pluginName),
      m_host(host),
      m_uri(vemo::make<vemo::CURI>(*uri)),
      m_encoderRate(chooseEncoderRate(inputRate)),
      m_inputRate(inputRate),
      m_channels(channels),
      m_inputSampleSize(inputSampleSize),
      m_bitrate(OPUS_AUTO),
      m_granulePosition(0),
      m_lookahead(0),
      m_audioPacketCount(-1),
      m_inputFrames(0),
      m_encoder(nullptr),
      m_oggStream(),
      m_oggStreamReady(false) {
  // Closing clears this queue even if the format was never opened, so it must exist from
  // construction on. Both statements here use m_host, which is already set by then.
  m_pcmQueue = vemo::make<vemo::CBufferedIOStream>(memoryManager().get());
  startConverter();
}

COpusFormat::~COpusFormat() { runGuarded(&COpusFormat::close); }

// Opus encoders accept 8, 12, 16, 24 and 48 kHz. Rates are mostly rounded down to one of these, so
// 22050 gives 16000 and 32000 gives 24000, but 44100 is raised to 48000 to keep its full
// bandwidth, and rates below 8000 are raised to 8000.
int COpusFormat::chooseEncoderRate(int inputRate) {
  if (inputRate >= 44100) return 48000;
  if (inputRate >= 24000) return 24000;
  if (inputRate >= 16000) return 16000;
  if (inputRate >= 12000) return 12000;
  return 8000;
}

vemo::String COpusFormat::getErrorText(int result) {
  return vemo::String(textForCode(kErrorTexts, result, "Unknown error"));
}

// Judged by the output stream alone, which writeHeaders creates, so the format still counts as
// closed while the encoder and the Ogg stream are being set up.
bool COpusFormat::isOpen() { return m_output && !m_output->isClosed(); }

void COpusFormat::open() {
  vemo::CStringFormat line{vemo::String(kTryingToOpen)};
  writeHostLog(m_host.get(), kHostLogProgress, line.doString(uriText()).getResult());
  runGuarded(&COpusFormat::openOrThrow);
}

// Nothing may leave open or the destructor: every failure is logged to the host.
void COpusFormat::runGuarded(void (COpusFormat::*step)()) {
  try {
    (this->*step)();
  } catch (const vemo::CException& error) {
    logException(error.getDescription());
  } catch (const std::exception& error) {
    logException(vemo::String::fromCodePage(error.what()));
  } catch (...) {
    vemo::CStringFormat line{vemo::String(kUnknownException)};
    writeHostLog(m_host.get(), kHostLogException, line.doString(uriText()).getResult());
  }
}

void COpusFormat::openOrThrow() {
  // A format still open finishes its file first; a failed open may have left state.
  close();
  // A new converter ensures that no samples held from an earlier file reach this one.
  startConverter();
  // If this step or the next fails, no output is opened and isOpen stays false; what was already
  // built is released by the next close.
  if (!createEncoder()) return;
  if (!initOggStream()) return;
  writeHeaders();
}

// The host's format to 16-bit PCM at the encoder's rate.
void COpusFormat::startConverter() {
  m_converter = vemo::make<samplerateconverter::CSampleRateConverter>(
      m_inputRate, m_channels, m_inputSampleSize, m_encoderRate, m_channels, 2,
      memoryManager().get());
}

vemo::P<vemo::IMemoryManager> COpusFormat::memoryManager() {
  vemo::P<vemo::IMemoryManager> memory;
  m_host->getMemoryManager(memory);
  return memory;
}

// Each call runs only if the one before it succeeded, so error keeps the first failure. The
// lookahead has to be known before the headers are written, because preSkip is derived from it.
bool COpusFormat::createEncoder() {
  int error = 0;
  m_encoder = opus_encoder_create(m_encoderRate, m_channels, OPUS_APPLICATION_AUDIO, &error);
  if (error == OPUS_OK) error = opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(m_bitrate));
  if (error == OPUS_OK) error = opus_encoder_ctl(m_encoder, OPUS_GET_LOOKAHEAD(&m_lookahead));
  if (error == OPUS_OK) return true;
  logResult(kEncoderCreateFailed, error);
  destroyEncoder();
  return false;
}

bool COpusFormat::initOggStream() {
  // All 32 bits of the serial, drawn afresh in each process: files of one chain, written
  // by any number of processes, must not share one.
  const int serial = static_cast<int>(vemo::win32::drawSystemRandom32());
  if (ogg_stream_init(&m_oggStream, serial) == -1) {
    vemo::CStringFormat line{vemo::String(kOggInitFailed)};
    writeHostLog(m_host.get(), kHostLogProgress, line.doInt(-1).doString(uriText()).getResult());
    return false;
  }
  // Set only after success, so releaseStreamState never clears a stream that was not initialised.
  m_oggStreamReady = true;
  return true;
}

// Each header packet is flushed before the next packet is submitted, because Ogg Opus wants the
// identification header alone on the first page and the audio to start on a fresh page after the
// tags.
void COpusFormat::writeHeaders() {
  vemo::P<COpusHeader> header = vemo::make<COpusHeader>(m_channels, m_inputRate, preSkip());
  vemo::P<vemo::IMemoryBlock> headerBlock = vemo::getMemoryManager()->allocate(kHeaderBlockSize);
  header->write(*headerBlock);
  submitHeaderPacket(*headerBlock, 0);

  // Opened only once the encoder and the Ogg stream are ready, so a failure of either does not
  // touch the target. It must precede the first flush, since writePage discards pages while
  // m_output is null.
  m_output = vemo::openSeekableOutStream(m_uri.get(), kShareNone, kCreateAlways, false);
  flushPages();

  vemo::P<COpusTags> tags = vemo::make<COpusTags>();
  tags->add(vemo::String("ENCODER"), vemo::String("Zebulite 2"));
  vemo::P<vemo::IMemoryBlock> tagsBlock = vemo::getMemoryManager()->allocate(kHeaderBlockSize);
  tags->write(*tagsBlock);
  submitHeaderPacket(*tagsBlock, 1);
  flushPages();
}

void COpusFormat::submitHeaderPacket(vemo::IMemoryBlock& block, int packetNumber) {
  ogg_packet packet = {};
  packet.packet = block.getData();
  packet.bytes = block.getSize();
  packet.b_o_s = packetNumber == 0 ? 1 : 0;
  packet.granulepos = 0;
  packet.packetno = packetNumber;
  // libogg copies the packet's bytes, so the caller's buffer need not outlive this call.
  ogg_stream_packetin(&m_oggStream, &packet);
}

// Finishes the stream if there is an encoder and an open output, then releases the state even when
// finishing throws. A second close finds no encoder and encodes nothing.
void COpusFormat::close() {
  try {
    if (m_encoder && isOpen()) {
      // What the resampler still holds belongs to the end of the audio.
      vemo::P<vemo::IMemoryBlock> tail;
      m_converter->drain()->getMemoryBlock(tail);
      m_pcmQueue->appendBlock(tail.get());
      // The drained tail must be queued before this call, which pads the last frame and ends the
      // stream.
      encodePending(true);
    }
  } catch (...) {
    releaseStreamState();
    throw;
  }
  releaseStreamState();
}

// Puts the counters back to their starting values for the next open. The output is closed last, so
// the rest is already reset if that throws.
void COpusFormat::releaseStreamState() {
  destroyEncoder();
  m_audioPacketCount = -1;
  m_granulePosition = 0;
  m_inputFrames = 0;
  m_pcmQueue->clear();
  if (m_oggStreamReady) ogg_stream_clear(&m_oggStream);
  m_oggStreamReady = false;
  if (isOpen()) m_output->close();
}

void COpusFormat::destroyEncoder() {
  if (m_encoder) opus_encoder_destroy(m_encoder);
  m_encoder = nullptr;
}

void COpusFormat::getURI(vemo::P<vemo::IURI>& out) { out = m_uri; }

bool COpusFormat::isValid() { return true; }

void COpusFormat::getPluginName(vemo::String& out) { out = m_pluginName; }

int64_t COpusFormat::getValue64(int32_t, int32_t) { return 0; }

int COpusFormat::getSampleRate() { return m_inputRate; }

int COpusFormat::getChannels() { return m_channels; }

int COpusFormat::getBytesPerSample() { return m_inputSampleSize; }

void COpusFormat::setOption(int32_t, int32_t) {}

// The clamped value reaches the encoder only in createEncoder, so a change made while the format
// is open takes effect at the next open.
void COpusFormat::setBitrate(int bitsPerSecond, int32_t, int32_t) {
  m_bitrate = bitsPerSecond <= kMinBitrate ? kMinBitrate : std::min(bitsPerSecond, kMaxBitrate);
}

void COpusFormat::writeAudioChunk(vemo::P<audio::IAudioChunk> chunk) {
  // This test comes first, so even a null or empty chunk throws when the format is closed; on an
  // open one it is ignored.
  if (!isOpen()) throw common::CZEBError(vemo::String(kNotOpen));
  if (!chunk || chunk->getSize() <= 0) return;
  // The converter hands out a bounded amount per call and keeps the rest, so a long
  // chunk goes in slices that it converts whole; each slice is encoded before the next.
  const int inputFrameBytes = m_channels * m_inputSampleSize;
  // A whole number of input frames, so no frame is split between two slices.
  const int sliceBytes = sliceFrames() * inputFrameBytes;
  const unsigned char* data = static_cast<const unsigned char*>(chunk->getData());
  for (int offset = 0, size = chunk->getSize(); offset < size; offset += sliceBytes) {
    const int bytes = std::min(sliceBytes, size - offset);
    vemo::P<audio::IAudioChunk> converted = m_converter->convert(data + offset, bytes, -1);
    // Counts whole frames only: with 4-byte frames, 10 bytes add 2. endGranulePosition later
    // derives the stream's length from this sum.
    m_inputFrames += bytes / inputFrameBytes;
    vemo::P<vemo::IMemoryBlock> block;
    converted->getMemoryBlock(block);
    m_pcmQueue->appendBlock(block.get());
    encodePending(false);
  }
}

// Input frames that give at most half the converter's output per call, which leaves it
// room for what it holds from before.
int COpusFormat::sliceFrames() const {
  // With 96000 Hz in and 48000 Hz out, half the maximum is doubled, giving about maxOutputFrames
  // input frames. The lower bound of 1 matters because a slice of 0 would keep the loop in
  // writeAudioChunk from advancing.
  const int64_t frames =
      static_cast<int64_t>(samplerateconverter::CSampleRateConverter::maxOutputFrames) / 2 *
      m_inputRate / m_encoderRate;
  return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(frames, kMaxSliceFrames)));
}

// Encodes whole frames and, unless final is set, leaves a partial one queued for the next chunk. A
// failed encode stops the pass.
void COpusFormat::encodePending(bool final) {
  bool encoded = true;
  while (encoded && m_pcmQueue->getSize() >= frameBytes()) encoded = encodeFrame(false);
  if (!final) return;
  // The decoder drops the pre-skip: frames go on until the packets cover it and every
  // input sample.
  bool ended = false;
  while (encoded && !ended) {
    // Looks one packet ahead, so that the flag goes on the packet that reaches the end. If a
    // packet held 960 granules and the end were 2512, the third packet would be the last, as 1920
    // + 960 is at least 2512.
    ended = m_granulePosition + kGranulesPerPacket >= endGranulePosition();
    encoded = encodeFrame(ended);
  }
  // Also reached when the first loop failed, in which case the padding loop has not run at all.
  if (!encoded) endWithSilentPacket();
}

// Takes up to one frame from the queue and fills the rest with zeros, since opus_encode needs a
// full frame. Once the queue is empty, the frame is pure silence, which pushes the encoder's
// delayed samples out.
bool COpusFormat::encodeFrame(bool endOfStream) {
  vemo::P<vemo::IMemoryManager> memory = memoryManager();
  const int bytes = frameBytes();
  vemo::P<vemo::IMemoryBlock> frame = memory->allocate(bytes);
  const int queued = static_cast<int>(std::min<int64_t>(m_pcmQueue->getSize(), bytes));
  if (queued > 0) m_pcmQueue->readFully(frame->getData(), queued);
  std::memset(frame->getData() + queued, 0, bytes - queued);

  vemo::P<vemo::IMemoryBlock> packet = memory->allocate(bytes);
  const int result = opus_encode(m_encoder, reinterpret_cast<const opus_int16*>(frame->getData()),
                                 frameSamples(), packet->getData(), bytes);
  // A negative result is an Opus error code; otherwise it is the packet's length in bytes.
  if (result < 0) {
    logResult(kEncodeFailed, result);
    return false;
  }
  submitAudioPacket(packet->getData(), result, endOfStream);
  return true;
}

void COpusFormat::endWithSilentPacket() {
  unsigned char toc = silentPacketToc(m_channels);
  submitAudioPacket(&toc, 1, true);
}

void COpusFormat::submitAudioPacket(unsigned char* data, int size, bool endOfStream) {
  const int64_t previous = m_granulePosition;
  m_granulePosition += kGranulesPerPacket;
  ++m_audioPacketCount;
  // The last page trims the silence the last frame was padded with.
  if (endOfStream) m_granulePosition = std::max(endGranulePosition(), previous);
  ogg_packet packet = {};
  packet.packet = data;
  packet.bytes = size;
  packet.e_o_s = endOfStream ? 1 : 0;
  packet.granulepos = m_granulePosition;
  // The headers are packets 0 and 1. The count starts at -1 and is raised first, so the first
  // audio packet gets number 2.
  packet.packetno = m_audioPacketCount + 2;
  ogg_stream_packetin(&m_oggStream, &packet);
  writePages(endOfStream);
}

// During normal writing at most one page goes out per packet, when libogg has gathered enough for
// it; at the end of the stream the loop empties everything left.
void COpusFormat::writePages(bool flushAll) {
  ogg_page page;
  if (!flushAll) {
    if (ogg_stream_pageout_fill(&m_oggStream, &page, kPageFillTarget)) writePage(page);
    return;
  }
  while (ogg_stream_flush_fill(&m_oggStream, &page, kPageFillTarget)) writePage(page);
}

void COpusFormat::flushPages() {
  ogg_page page;
  while (ogg_stream_flush(&m_oggStream, &page)) writePage(page);
}

void COpusFormat::writePage(const ogg_page& page) {
  if (!m_output) return;
  m_output->write(page.header, static_cast<int>(page.header_len));
  m_output->write(page.body, static_cast<int>(page.body_len));
}

// Suits only formats that take a number, its text and the URI in that order. kOggInitFailed has no
// place for the text, so initOggStream builds its own line.
void COpusFormat::logResult(const char* format, int result) {
  vemo::CStringFormat line{vemo::String(format)};
  line.doInt(result).doString(getErrorText(result)).doString(uriText());
  writeHostLog(m_host.get(), kHostLogProgress, line.getResult());
}

void COpusFormat::logException(const vemo::String& description) {
  vemo::CStringFormat line{vemo::String(kExceptionCaught)};
  line.doString(description).doString(uriText());
  writeHostLog(m_host.get(), kHostLogException, line.getResult());
}

int COpusFormat::frameSamples() const { return m_encoderRate * kFrameMilliseconds / 1000; }

// Two bytes per 16-bit sample: each 10 ms of stereo at 48000 Hz is 480 samples per channel, or
// 1920 bytes.
int COpusFormat::frameBytes() const { return m_channels * frameSamples() * 2; }

// Opus counts the pre-skip at 48 kHz whatever the encoder's rate, so a lookahead of 156 samples at
// 24000 Hz becomes 312.
int COpusFormat::preSkip() const { return m_lookahead * kDecodingRate / m_encoderRate; }

// The pre-skip plus the host's frames at 48 kHz.
int64_t COpusFormat::endGranulePosition() const {
  // Avoids dividing by zero; the stream then ends at the position already reached.
  if (m_inputRate <= 0) return m_granulePosition;
  // Adding half the rate rounds to the nearest granule: 1001 frames at 44100 Hz are about 1089.5
  // granules and give 1090.
  const int64_t decoded = (m_inputFrames * kDecodingRate + m_inputRate / 2) / m_inputRate;
  return preSkip() + decoded;
}

vemo::String COpusFormat::uriText() const { return m_uri->toASCIIString(); }

}  // namespace opus
}  // namespace zeb2
