/*
 * Opens a WAV file, walks its chunks as far as the audio data and hands out whole frames from
 * there. The constructor does all the header work, so later calls can rely on a checked format
 * with a nonzero frame size. The format chunk has to come before the data chunk, because the frame
 * count is derived from it. Reading and seeking share the file position and m_framesRead, which
 * must move together.
 */
#include "host/zebhost/CWavReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/ShownNames.h"

namespace zeb2 {
namespace zebhost {

namespace {

const uint16_t kFormatPcm = 1;
const uint16_t kFormatExtensible = 0xFFFE;
const uint32_t kPlainFormatSize = 16;
const uint32_t kExtensibleFormatSize = 40;
const uint32_t kUnknownSize = 0xFFFFFFFF;

uint16_t le16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t le32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool isId(const char* id, const char* expected) { return std::memcmp(id, expected, 4) == 0; }

}  // namespace

CWavReader::CWavReader(const std::wstring& path) : m_path(path) {
  m_file = openInputFile(path);
  _fseeki64(m_file.get(), 0, SEEK_END);
  m_fileSize = _ftelli64(m_file.get());
  _fseeki64(m_file.get(), 0, SEEK_SET);
  readHeader();
}

void CWavReader::readHeader() {
  char riff[12];
  readExactly(riff, sizeof riff, "RIFF header");
  if (!isId(riff, "RIFF") || !isId(riff + 8, "WAVE")) fail("not a RIFF WAVE file");
  ChunkHeader chunk;
  while (nextChunk(chunk)) {
    if (isId(chunk.id, "fmt ")) {
      readFormatChunk(chunk.size);
    } else if (isId(chunk.id, "data")) {
      if (!m_haveFormat) fail("data chunk before the format chunk");
      int64_t left = m_fileSize - _ftelli64(m_file.get());
      // Tools that write to a pipe cannot know the size and leave the largest one.
      if (chunk.size == kUnknownSize)
        chunk.size = static_cast<uint32_t>(std::min<int64_t>(left, kUnknownSize));
      m_dataStart = _ftelli64(m_file.get());
      // A data chunk may claim more than the file holds, so frames are counted from the bytes
      // present; the division drops a partial last frame.
      uint32_t present = static_cast<uint32_t>(std::min<int64_t>(chunk.size, left));
      m_frameCount = present / static_cast<uint32_t>(m_format.bytesPerFrame());
      // A recording cut off by a crash keeps the size it was meant to reach: the frames
      // that are there are read, and the warning says how much is missing.
      if (chunk.size > left) {
        // A partial last frame counts as missing too: with 4-byte frames, 1000 bytes declared and
        // 402 present give 100 frames and 600 missing bytes.
        m_missingBytes =
            chunk.size - m_frameCount * static_cast<uint32_t>(m_format.bytesPerFrame());
        m_truncationWarning =
            shownName(m_path) + ": the data chunk declares " + std::to_string(chunk.size) +
            " bytes but only " + std::to_string(left) + " follow; " +
            std::to_string(m_missingBytes) + " bytes (" + durationText(m_missingBytes) +
            ") are missing, and the " + std::to_string(m_frameCount) + " frames present are read";
      }
      // The file now stands at the first frame, so read() needs no seek before it; chunks after
      // the data are not looked at.
      return;
    } else {
      // Chunks are padded to an even length and the declared size leaves the pad byte out: a chunk
      // of 5 bytes takes 6.
      skip(chunk.size + (chunk.size & 1));
    }
  }
  fail(m_haveFormat ? "no data chunk" : "no format chunk");
}

bool CWavReader::nextChunk(ChunkHeader& chunk) {
  uint8_t bytes[8];
  size_t got = std::fread(bytes, 1, sizeof bytes, m_file.get());
  // Nothing left is the normal end of the chunk list; 1 to 7 bytes are a header cut short.
  if (got == 0) return false;
  if (got < sizeof bytes) fail("truncated chunk header");
  std::memcpy(chunk.id, bytes, 4);
  chunk.size = le32(bytes + 4);
  return true;
}

void CWavReader::readFormatChunk(uint32_t size) {
  if (size < kPlainFormatSize) fail("format chunk too short");
  if (size > 1024) fail("format chunk too long");
  // The pad byte of an odd-sized chunk is read along, so that the next chunk header starts in the
  // right place.
  std::vector<uint8_t> bytes(size + (size & 1));
  readExactly(bytes.data(), bytes.size(), "format chunk");
  uint16_t tag = le16(&bytes[0]);
  if (tag == kFormatExtensible) {
    if (size < kExtensibleFormatSize) fail("extensible format chunk too short");
    tag = le16(&bytes[24]);  // the first two bytes of the sub-format GUID
  }
  if (tag != kFormatPcm) fail("not integer PCM (format tag " + std::to_string(tag) + ")");
  m_format.channels = le16(&bytes[2]);
  uint32_t rate = le32(&bytes[4]);
  // Compared unsigned, before the cast to int could turn a huge rate negative.
  if (rate > static_cast<uint32_t>(kMaxSampleRate)) {
    fail("a sample rate of " + std::to_string(rate) + " Hz; the host reads 1 to " +
         std::to_string(kMaxSampleRate) + " Hz");
  }
  m_format.sampleRate = static_cast<int>(rate);
  uint16_t blockAlign = le16(&bytes[12]);
  uint16_t bits = le16(&bytes[14]);
  // Rounded up, so 12 bits give 2 bytes here and are refused below for not filling whole bytes.
  m_format.bytesPerSample = (bits + 7) / 8;
  // Comes before the block size is compared, and keeps the frame size that readHeader() divides by
  // from being zero.
  checkFormat();
  if (bits % 8 != 0 || blockAlign != m_format.bytesPerFrame()) {
    fail("inconsistent format chunk: " + std::to_string(bits) + " bits, block of " +
         std::to_string(blockAlign) + " bytes");
  }
  m_haveFormat = true;
}

void CWavReader::checkFormat() const {
  if (m_format.channels == 0) fail("zero channels");
  if (m_format.sampleRate <= 0) fail("zero sample rate");
  if (m_format.bytesPerSample < 1 || m_format.bytesPerSample > 4) {
    fail("unsupported sample size of " + std::to_string(m_format.bytesPerSample) + " bytes");
  }
}

uint32_t CWavReader::read(void* buffer, uint32_t maxFrames) {
  uint32_t frames = std::min(maxFrames, framesLeft());
  if (frames == 0) return 0;
  size_t frameBytes = static_cast<size_t>(m_format.bytesPerFrame());
  size_t got = std::fread(buffer, frameBytes, frames, m_file.get());
  // The request was capped to the frames known to be present, so a short read is a real failure
  // and throws instead of returning fewer.
  if (got < frames) fail("read failed after " + std::to_string(m_framesRead + got) + " frames");
  m_framesRead += frames;
  return frames;
}

void CWavReader::seekFrame(uint32_t frame) {
  frame = std::min(frame, m_frameCount);
  _fseeki64(m_file.get(), m_dataStart + static_cast<int64_t>(frame) * m_format.bytesPerFrame(),
            SEEK_SET);
  m_framesRead = frame;
}

std::string CWavReader::durationText(uint32_t bytes) const {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s",
                static_cast<double>(bytes) / m_format.bytesPerFrame() / m_format.sampleRate);
  return text;
}

std::vector<uint8_t> CWavReader::readAll() {
  std::vector<uint8_t> data(static_cast<size_t>(framesLeft()) * m_format.bytesPerFrame());
  read(data.data(), framesLeft());
  return data;
}

void CWavReader::readExactly(void* buffer, size_t size, const char* what) {
  if (std::fread(buffer, 1, size, m_file.get()) != size) fail(std::string("truncated ") + what);
}

void CWavReader::skip(uint32_t size) {
  int64_t target = _ftelli64(m_file.get()) + size;
  // Seeking past the end can succeed, and the next header read would then look like the normal end
  // of the chunk list.
  if (target > m_fileSize) fail("truncated chunk");
  _fseeki64(m_file.get(), target, SEEK_SET);
}

void CWavReader::fail(const std::string& reason) const {
  throw CZebHostError(shownName(m_path) + ": unreadable WAV file: " + reason);
}

}  // namespace zebhost
}  // namespace zeb2
