#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/zebhost/FileHandle.h"
#include "host/zebhost/WavFormat.h"

namespace zeb2 {
namespace zebhost {

// Reads the PCM frames of a RIFF WAV file (integer PCM of 1 to 4 bytes a sample, plain
// or extensible format chunk). The constructor checks the whole header and throws
// CZebHostError naming what is wrong. A data chunk cut short is read as far as it goes,
// with a warning.
class CWavReader {
 public:
  explicit CWavReader(const std::wstring& path);

  const WavFormat& format() const { return m_format; }
  uint32_t frameCount() const { return m_frameCount; }
  uint32_t framesLeft() const { return m_frameCount - m_framesRead; }
  // Reads up to maxFrames whole frames into the buffer; returns the frames read.
  uint32_t read(void* buffer, uint32_t maxFrames);
  std::vector<uint8_t> readAll();
  // Reads on from that frame (at most the frame count).
  void seekFrame(uint32_t frame);

  // Bytes the data chunk declares beyond the end of the file (0: none), and the warning
  // that says so (empty when none are missing).
  uint32_t missingBytes() const { return m_missingBytes; }
  const std::string& truncationWarning() const { return m_truncationWarning; }

 private:
  struct ChunkHeader {
    char id[4];
    uint32_t size;
  };

  void readHeader();
  bool nextChunk(ChunkHeader& chunk);
  void readFormatChunk(uint32_t size);
  void checkFormat() const;
  void readExactly(void* buffer, size_t size, const char* what);
  void skip(uint32_t size);
  [[noreturn]] void fail(const std::string& reason) const;
  std::string durationText(uint32_t bytes) const;

  std::wstring m_path;
  FileHandle m_file;
  int64_t m_fileSize = 0;
  WavFormat m_format;
  bool m_haveFormat = false;
  uint32_t m_frameCount = 0;
  uint32_t m_framesRead = 0;
  int64_t m_dataStart = 0;
  uint32_t m_missingBytes = 0;
  std::string m_truncationWarning;
};

}  // namespace zebhost
}  // namespace zeb2
