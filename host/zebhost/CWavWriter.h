#pragma once
#include <cstdint>
#include <string>

#include "host/zebhost/FileHandle.h"
#include "host/zebhost/WavFormat.h"

namespace zeb2 {
namespace zebhost {

// Writes a RIFF WAV file of integer PCM: the header first with empty sizes, the frames
// as they come, and the sizes when the file is closed. Throws CZebHostError when the
// file cannot be created or written.
class CWavWriter {
 public:
  CWavWriter(const std::wstring& path, const WavFormat& format);
  // Closes the file without reporting failures; call close() to see them.
  ~CWavWriter();
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  // Whole frames only; the caller's bytes are interleaved samples of the format.
  void write(const void* data, size_t bytes);
  uint32_t framesWritten() const;
  void close();

  static const uint32_t kHeaderSize = 44;
  // RIFF sizes are 32-bit; the data must leave room for the header and a pad byte.
  static const uint64_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderSize;

 private:
  void writeHeader();
  void writeBytes(const void* data, size_t bytes);
  [[noreturn]] void fail(const std::string& reason) const;
  // After a write that failed: says the disk is full where it is.
  [[noreturn]] void failWrite() const;

  std::wstring m_path;
  WavFormat m_format;
  FileHandle m_file;
  uint64_t m_dataBytes = 0;
};

}  // namespace zebhost
}  // namespace zeb2
