#include "host/zebhost/CWavWriter.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/ShownNames.h"

namespace zeb2 {
namespace zebhost {

namespace {

void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

}  // namespace

CWavWriter::CWavWriter(const std::wstring& path, const WavFormat& format)
    : m_path(path), m_format(format) {
  if (format.channels < 1 || format.channels > 0xFFFF || format.sampleRate <= 0 ||
      format.bytesPerSample < 1 || format.bytesPerSample > 4) {
    fail("unsupported format");
  }
  m_file = openFile(path, L"wb");
  if (!m_file) fail("cannot create the file");
  writeHeader();
}

CWavWriter::~CWavWriter() {
  if (!m_file) return;
  try {
    close();
  } catch (const CZebHostError&) {
    // Reported only by an explicit close.
  }
}

void CWavWriter::write(const void* data, size_t bytes) {
  if (!m_file) fail("written after close");
  if (bytes % static_cast<size_t>(m_format.bytesPerFrame()) != 0) fail("partial frame");
  if (m_dataBytes + bytes > kMaxDataBytes) fail("more than 4 GB of audio");
  writeBytes(data, bytes);
  m_dataBytes += bytes;
}

uint32_t CWavWriter::framesWritten() const {
  return static_cast<uint32_t>(m_dataBytes / static_cast<uint64_t>(m_format.bytesPerFrame()));
}

void CWavWriter::close() {
  if (!m_file) return;
  if (m_dataBytes & 1) writeBytes("", 1);
  // The sizes go back into the header written at the start.
  std::fseek(m_file.get(), 0, SEEK_SET);
  writeHeader();
  FileHandle file = std::move(m_file);
  // The C runtime writes what it still buffers here: a full disk shows now.
  if (std::fclose(file.release()) != 0) failWrite();
}

void CWavWriter::writeHeader() {
  uint8_t header[kHeaderSize];
  uint32_t dataBytes = static_cast<uint32_t>(m_dataBytes);
  uint32_t blockAlign = static_cast<uint32_t>(m_format.bytesPerFrame());
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, kHeaderSize - 8 + dataBytes + (dataBytes & 1));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);  // integer PCM
  put16(header + 22, static_cast<uint32_t>(m_format.channels));
  put32(header + 24, static_cast<uint32_t>(m_format.sampleRate));
  put32(header + 28, static_cast<uint32_t>(m_format.sampleRate) * blockAlign);
  put16(header + 32, blockAlign);
  put16(header + 34, static_cast<uint32_t>(m_format.bytesPerSample * 8));
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, dataBytes);
  writeBytes(header, sizeof header);
}

void CWavWriter::writeBytes(const void* data, size_t bytes) {
  if (std::fwrite(data, 1, bytes, m_file.get()) != bytes) failWrite();
}

void CWavWriter::failWrite() const {
  DWORD code = GetLastError();
  // The C runtime does not always keep the cause of a failed buffered write: a disk with
  // less room than a buffer left is full too.
  if (errno == ENOSPC || code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ||
      hasNoRoomFor(kFileBufferBytes, m_path)) {
    fail(openFailureText(ERROR_DISK_FULL));
  }
  fail("write failed (" + openFailureText(code) + ")");
}

void CWavWriter::fail(const std::string& reason) const {
  throw CZebHostError(shownName(m_path) + ": cannot write WAV file: " + reason);
}

}  // namespace zebhost
}  // namespace zeb2
