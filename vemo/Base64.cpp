/*
 * Turns bytes into Base64 text and back, three bytes against four characters at a time. Encoding
 * handles the full groups itself and leaves the last one or two bytes to a tail function, which
 * the streams can call alone. Decoding rests on one function for four characters, used both for
 * padded text into a memory block and for text that may lack its padding. Both directions share
 * one alphabet object, made on first use.
 */
#include "vemo/Base64.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "vemo/CMemoryBlock.h"

namespace vemo {

namespace {

const char kPadding = '=';

// The characters of the values of one group of count (2 to 4) characters.
void appendCharacters(const int* values, int count, char* out) {
  const Base64Alphabet& alphabet = getBase64Alphabet();
  for (int i = 0; i < count; ++i) out[i] = alphabet.charOf(values[i]);
}

// The one or two bytes of the last group of count (2 or 3) character values of unpadded
// text; returns count - 1.
int decodeValues(const uint8_t* values, int count, uint8_t* out) {
  const int a = values[0];
  const int b = values[1];
  // A missing third character counts as zero bits. "QUI" has the values 16, 20 and 8 and gives the
  // bytes 65 and 66.
  const int c = count > 2 ? values[2] : 0;
  out[0] = static_cast<uint8_t>((a << 2) | (b >> 4));
  if (count > 2) out[1] = static_cast<uint8_t>((b << 4) | (c >> 2));
  return count - 1;
}

P<IMemoryBlock> makeBlock(int size, const P<IMemoryManager>& manager) {
  if (manager) return manager->allocate(size);
  return make<CMemoryBlock>(size);
}

}  // namespace

Base64Alphabet::Base64Alphabet()
    : m_text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") {
  // Marks all 256 bytes as invalid first; the loop then overwrites the 64 that belong to the
  // alphabet.
  std::memset(m_values, kInvalidValue, sizeof(m_values));
  for (int value = 0; value < 64; ++value) {
    m_values[static_cast<unsigned char>(m_text[value])] = static_cast<uint8_t>(value);
  }
}

namespace {
const Base64Alphabet* g_alphabet = nullptr;
}  // namespace

void initBase64Alphabet() {
  // Made once, also when several threads ask first; the destroyer is registered right
  // after, so it runs in its place among the other static objects.
  static const bool made =
      (g_alphabet = new Base64Alphabet(), std::atexit(&destroyBase64Alphabet), true);
  (void)made;
}

void destroyBase64Alphabet() {
  delete g_alphabet;
  // The static flag in initBase64Alphabet stays set, so a later call does not make a new alphabet
  // and the pointer stays null.
  g_alphabet = nullptr;
}

const Base64Alphabet& getBase64Alphabet() {
  initBase64Alphabet();
  return *g_alphabet;
}

int base64TextLength(int length, bool padded) {
  if (padded) return (length + 2) / 3 * 4;
  // Rounded up: 4 bytes are 32 bits and need 6 characters, against 8 when padded. The product is
  // 64 bits wide because 8 x length can exceed an int.
  return static_cast<int>((8LL * length + 5) / 6);
}

void base64EncodeInto(const unsigned char* data, int length, char* out, bool padded) {
  const int full = length - length % 3;
  for (int offset = 0; offset < full; offset += 3) {
    const int b0 = data[offset];
    const int b1 = data[offset + 1];
    const int b2 = data[offset + 2];
    // Splits 24 bits into four values of six: the bytes 77, 97, 110 ("Man") become 19, 22, 5, 46,
    // which is "TWFu".
    const int values[4] = {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6),
                           b2 & 63};
    appendCharacters(values, 4, out);
    out += 4;
  }
  if (length > full) base64EncodeTail(data + full, length - full, out, padded);
}

// Bits beyond the input count as zero.
char* base64EncodeTail(const unsigned char* data, int rest, char* out, bool padded) {
  const int b0 = data[0];
  const int b1 = rest > 1 ? data[1] : 0;
  // The third value is worked out even for a single byte, but only rest + 1 characters are
  // written: two for one byte, three for two.
  const int values[3] = {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), (b1 & 15) << 2};
  appendCharacters(values, rest + 1, out);
  out += rest + 1;
  if (padded) {
    for (int i = rest; i < 3; ++i) *out++ = kPadding;
  }
  return out;
}

int base64DecodeQuad(const char* group, uint8_t* out) {
  const Base64Alphabet& alphabet = getBase64Alphabet();
  uint8_t values[4];
  for (int i = 0; i < 4; ++i) values[i] = alphabet.valueOf(static_cast<unsigned char>(group[i]));
  const int a = values[0], b = values[1], c = values[2], d = values[3];
  // The mask keeps an invalid second character out of this byte: 128 >> 4 is 8, and 8 & 3 is 0.
  out[0] = static_cast<uint8_t>((a << 2) + ((b >> 4) & 3));
  // Tested before the fourth place, so a "=" here ends the group whatever follows it.
  if (group[2] == kPadding) {
    out[1] = static_cast<uint8_t>(b << 4);
    out[2] = 0;
    return 1;
  }
  out[1] = static_cast<uint8_t>((b << 4) + ((c >> 2) & 15));
  if (group[3] == kPadding) {
    out[2] = static_cast<uint8_t>(c << 6);
    return 2;
  }
  out[2] = static_cast<uint8_t>((c << 6) + d);
  return 3;
}

int base64UnpaddedDecodedLength(int length) {
  return length > 0 ? static_cast<int>(6LL * length / 8) : 0;
}

int base64DecodeInto(const char* text, int length, uint8_t* out) {
  int produced = 0;
  int offset = 0;
  for (; offset + 4 <= length; offset += 4) {
    // base64DecodeQuad writes all three bytes even when it yields fewer, so it works on a buffer
    // of its own and only the yield reaches out, which may have no room for more.
    uint8_t bytes[3];
    const int count = base64DecodeQuad(text + offset, bytes);
    std::memcpy(out + produced, bytes, count);
    produced += count;
  }
  int rest = length - offset;
  while (rest > 0 && text[offset + rest - 1] == kPadding) --rest;
  // A single character holds six bits, too few for a byte, and is dropped.
  if (rest < 2) return produced;
  const Base64Alphabet& alphabet = getBase64Alphabet();
  uint8_t values[3];
  for (int i = 0; i < rest; ++i) {
    values[i] = alphabet.valueOf(static_cast<unsigned char>(text[offset + i]));
  }
  return produced + decodeValues(values, rest, out + produced);
}

String base64Encode(const unsigned char* data, int length) {
  if (length <= 0) return String::fromCodePage("", 0);
  std::vector<char> text(base64TextLength(length, true));
  base64EncodeInto(data, length, text.data(), true);
  return String::fromCodePage(text.data(), static_cast<int>(text.size()));
}

P<IMemoryBlock> base64Decode(const char* text, int length, P<IMemoryManager> manager) {
  const int groups = length > 0 ? length / 4 : 0;
  // Room for three bytes a group, the most a group can yield; up to three characters beyond the
  // last full group are ignored.
  P<IMemoryBlock> block = makeBlock(groups * 3, manager);
  block->fill(0);
  uint8_t* out = block->getData();
  int produced = 0;
  for (int group = 0; group < groups; ++group) {
    uint8_t bytes[3];
    const int count = base64DecodeQuad(text + 4 * group, bytes);
    // Each group's bytes follow the previous group's, so text with padding inside
    // (joined Base64 texts) still decodes to the bytes of its groups in order.
    std::memcpy(out + produced, bytes, count);
    produced += count;
  }
  // Cut to what was decoded: "QQ==QUI=" gets 6 bytes at first and yields 1 + 2 = 3.
  block->setSize(produced);
  return block;
}

}  // namespace vemo
