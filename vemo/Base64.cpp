#include "vemo/Base64.h"

#include <cstring>
#include <vector>

#include "vemo/CMemoryBlock.h"

namespace vemo {

namespace {

const char kPadding = '=';

// Appends the characters of one group of count (1 to 3) bytes; bits beyond the input
// count as zero. Padded groups are always four characters long.
char* encodeGroup(const unsigned char* bytes, int count, char* out, bool padded) {
  const Base64Alphabet& alphabet = getBase64Alphabet();
  const int b0 = bytes[0];
  const int b1 = count > 1 ? bytes[1] : 0;
  const int b2 = count > 2 ? bytes[2] : 0;
  *out++ = alphabet.charOf(b0 >> 2);
  *out++ = alphabet.charOf(((b0 & 3) << 4) | (b1 >> 4));
  if (count > 1) {
    *out++ = alphabet.charOf(((b1 & 15) << 2) | (b2 >> 6));
  } else if (padded) {
    *out++ = kPadding;
  }
  if (count > 2) {
    *out++ = alphabet.charOf(b2 & 63);
  } else if (padded) {
    *out++ = kPadding;
  }
  return out;
}

// How many bytes a padded group yields: a "=" counts only in the third and fourth place.
int paddedGroupByteCount(const char* group) {
  if (group[2] == kPadding) return 1;
  if (group[3] == kPadding) return 2;
  return 3;
}

P<IMemoryBlock> makeBlock(int size, const P<IMemoryManager>& manager) {
  if (manager) return manager->allocate(size);
  return make<CMemoryBlock>(size);
}

}  // namespace

Base64Alphabet::Base64Alphabet()
    : m_text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") {
  std::memset(m_values, kInvalidValue, sizeof(m_values));
  for (int value = 0; value < 64; ++value) {
    m_values[static_cast<unsigned char>(m_text[value])] = static_cast<uint8_t>(value);
  }
}

const Base64Alphabet& getBase64Alphabet() {
  static const Base64Alphabet alphabet;
  return alphabet;
}

int base64TextLength(int length, bool padded) {
  if (padded) return (length + 2) / 3 * 4;
  return static_cast<int>((8LL * length + 5) / 6);
}

void base64EncodeInto(const unsigned char* data, int length, char* out, bool padded) {
  for (int offset = 0; offset < length; offset += 3) {
    const int count = length - offset < 3 ? length - offset : 3;
    out = encodeGroup(data + offset, count, out, padded);
  }
}

int base64DecodeQuad(const uint8_t* values, int count, uint8_t* out) {
  const int a = values[0];
  const int b = values[1];
  const int c = count > 2 ? values[2] : 0;
  const int d = count > 3 ? values[3] : 0;
  out[0] = static_cast<uint8_t>((a << 2) | (b >> 4));
  if (count > 2) out[1] = static_cast<uint8_t>((b << 4) | (c >> 2));
  if (count > 3) out[2] = static_cast<uint8_t>((c << 6) | d);
  return count - 1;
}

int base64UnpaddedDecodedLength(int length) {
  return length > 0 ? static_cast<int>(6LL * length / 8) : 0;
}

void base64DecodeUnpaddedInto(const char* text, int length, uint8_t* out) {
  const Base64Alphabet& alphabet = getBase64Alphabet();
  for (int offset = 0; offset + 1 < length; offset += 4) {
    const int count = length - offset < 4 ? length - offset : 4;
    uint8_t values[4];
    for (int i = 0; i < count; ++i) {
      values[i] = alphabet.valueOf(static_cast<unsigned char>(text[offset + i]));
    }
    out += base64DecodeQuad(values, count, out);
  }
}

String base64Encode(const unsigned char* data, int length) {
  if (length <= 0) return String::fromCodePage("", 0);
  std::vector<char> text(base64TextLength(length, true));
  base64EncodeInto(data, length, text.data(), true);
  return String::fromCodePage(text.data(), static_cast<int>(text.size()));
}

P<IMemoryBlock> base64Decode(const char* text, int length, P<IMemoryManager> manager) {
  const Base64Alphabet& alphabet = getBase64Alphabet();
  const int groups = length > 0 ? length / 4 : 0;
  P<IMemoryBlock> block = makeBlock(groups * 3, manager);
  block->fill(0);
  uint8_t* out = block->getData();
  int produced = 0;
  for (int group = 0; group < groups; ++group) {
    const char* chars = text + 4 * group;
    uint8_t values[4];
    for (int i = 0; i < 4; ++i) values[i] = alphabet.valueOf(static_cast<unsigned char>(chars[i]));
    uint8_t bytes[3];
    base64DecodeQuad(values, 4, bytes);
    // Each group's bytes follow the previous group's, so text with padding inside
    // (joined Base64 texts) still decodes to the bytes of its groups in order.
    const int count = paddedGroupByteCount(chars);
    std::memcpy(out + produced, bytes, count);
    produced += count;
  }
  block->setSize(produced);
  return block;
}

}  // namespace vemo
