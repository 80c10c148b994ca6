/*
 * Reads typed values back from a byte vector that the stream owns. The typed reads go through
 * value, which asks readFully for as many bytes as the type has; that leads through read to
 * readSome, where the bytes are copied and the position moves on. Reads and skips share this one
 * position, so values must be read in the order they were written. Bytes are taken over in the
 * machine's own order, which matches the data on a little-endian machine.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IDataInStream.h"
#include "vemo/IURI.h"
#include "vemo/String.h"

// The library ships no typed reader; the tests read serialised forms back with this one,
// over bytes in the little-endian format the typed writer produces.
class CTestDataInStream : public vemo::CObject, public vemo::IDataInStream {
 public:
  explicit CTestDataInStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  int64_t getPosition() override { return static_cast<int64_t>(m_position); }
  int64_t getSize() override { return static_cast<int64_t>(m_bytes.size()); }
  bool isClosed() override { return false; }
  // Closing has no effect: the bytes stay readable and isClosed keeps returning false.
  void close() override {}
  vemo::P<vemo::IURI> getURI() override { return nullptr; }

  // A short read throws, but only after the remaining bytes are used up: asking for 4 with 2 left
  // copies 2, moves to the end and then throws.
  void readFully(void* data, int length) override {
    if (read(data, length) != length) throw std::runtime_error("end of test data");
  }
  int read(void* data, int length) override { return readSome(data, length); }
  int readSome(void* data, int length) override {
    // At the end of the data the count is 0 and no error is raised; with 3 bytes left, a request
    // for 10 returns 3.
    size_t count = std::min(static_cast<size_t>(length), m_bytes.size() - m_position);
    std::memcpy(data, m_bytes.data() + m_position, count);
    m_position += count;
    return static_cast<int>(count);
  }
  void skipFully(int count) override { m_position += static_cast<size_t>(count); }
  int skip(int count) override { return skipSome(count); }
  int skipSome(int count) override {
    m_position += static_cast<size_t>(count);
    return count;
  }
  bool isEOF() override { return m_position >= m_bytes.size(); }

  int8_t readInt8() override { return value<int8_t>(); }
  int16_t readInt16() override { return value<int16_t>(); }
  int32_t readInt32() override { return value<int32_t>(); }
  int64_t readInt64() override { return value<int64_t>(); }
  uint8_t readUInt8() override { return value<uint8_t>(); }
  uint16_t readUInt16() override { return value<uint16_t>(); }
  uint32_t readUInt32() override { return value<uint32_t>(); }
  uint64_t readUInt64() override { return value<uint64_t>(); }
  double readDouble() override { return value<double>(); }
  float readFloat() override { return value<float>(); }
  bool readBool() override { return value<uint8_t>() != 0; }
  // A long is read as 32 bits, its width on Windows.
  int32_t readLong() override { return value<int32_t>(); }
  uint32_t readULong() override { return value<uint32_t>(); }
  void readString(vemo::String& out) override {
    uint32_t length = value<uint32_t>();
    // The extra zero byte ends the text and keeps the buffer from being empty when the length is
    // 0.
    std::vector<char> text(length + 1, 0);
    readFully(text.data(), static_cast<int>(length));
    out = vemo::String::fromUTF8(text.data(), static_cast<int>(length));
  }

 private:
  // The bytes are copied straight over the result, so T has to be a plain arithmetic type.
  template <class T>
  T value() {
    T result;
    readFully(&result, sizeof(T));
    return result;
  }

  std::vector<uint8_t> m_bytes;
  size_t m_position = 0;
};
