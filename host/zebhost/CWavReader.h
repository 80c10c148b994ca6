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
// CZebHostError naming what is wrong.
class CWavReader {
 public:
  explicit CWavReader(const std::wstring& path);

  const WavFormat& format() const { return m_format; }
  uint32_t frameCount() const { return m_frameCount; }
  uint32_t framesLeft() const { return m_frameCount - m_framesRead; }
  // Reads up to maxFrames whole frames into the buffer; returns the frames read.
  uint32_t read(void* buffer, uint32_t maxFrames);
  std::vector<uint8_t> readAll();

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

  std::wstring m_path;
  FileHandle m_file;
  int64_t m_fileSize = 0;
  WavFormat m_format;
  bool m_haveFormat = false;
  uint32_t m_frameCount = 0;
  uint32_t m_framesRead = 0;
};

}  // namespace zebhost
}  // namespace zeb2
