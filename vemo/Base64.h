#pragma once
#include <cstdint>
#include <string>

#include "vemo/IMemoryBlock.h"
#include "vemo/IMemoryManager.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// The standard Base64 alphabet (RFC 4648) and the value of every byte in it. A module
// static object: made second at load and destroyed late at unload. It is a plain narrow
// text rather than a String so that making it needs no character encoding and thus does
// not bring up the singleton registry ahead of its time.
class Base64Alphabet {
 public:
  // The value given to every byte outside the alphabet ("=" included).
  static constexpr uint8_t kInvalidValue = 128;

  Base64Alphabet();
  const std::string& getText() const { return m_text; }
  char charOf(int value) const { return m_text[value & 63]; }
  uint8_t valueOf(unsigned char c) const { return m_values[c]; }

 private:
  std::string m_text;
  uint8_t m_values[256];
};

// Makes the alphabet, once; it is destroyed by destroyBase64Alphabet at unload, in the
// reverse order of the static objects made before and after it.
void initBase64Alphabet();
void destroyBase64Alphabet();
// The alphabet, made on first use; not to be used after destroyBase64Alphabet.
const Base64Alphabet& getBase64Alphabet();

// The padded text of the bytes: 4 x ceil(length / 3) characters, no line breaks.
String base64Encode(const unsigned char* data, int length);

// Decodes the first 4 x floor(length / 4) characters; a "=" in the third or fourth
// place of a group ends that group. The block comes from the manager when one is given.
P<IMemoryBlock> base64Decode(const char* text, int length, P<IMemoryManager> manager = nullptr);

// Building blocks shared with the Base64 streams: the out stream writes padded text, the
// in stream reads padded and unpadded text.
// Characters for length bytes: padded 4 x ceil(length / 3), unpadded ceil(8 x length / 6).
int base64TextLength(int length, bool padded);
// Writes base64TextLength(length, padded) characters to out (no terminator).
void base64EncodeInto(const unsigned char* data, int length, char* out, bool padded);
// The characters of the last rest (1 or 2) bytes: 2 or 3 characters, completed with "="
// to 4 when padded; returns the position behind them.
char* base64EncodeTail(const unsigned char* data, int rest, char* out, bool padded);
// Decodes one group of four characters into out and returns how many bytes it yields: 1
// when the third character is "=", 2 when the fourth is, else 3. All three bytes of out
// are written; those beyond the yield hold the group's leftover bits (zero for
// well-formed text).
int base64DecodeQuad(const char* group, uint8_t* out);
// Bytes of an unpadded text of length characters: floor(6 x length / 8), the most any
// text of that length decodes to.
int base64UnpaddedDecodedLength(int length);
// Decodes padded and unpadded text alike: each group of four characters gives its bytes
// (fewer at a "=" in its third or fourth place, so joined padded texts decode group by
// group), and a last group of two or three characters, "=" left out, one or two bytes.
// Writes at most base64UnpaddedDecodedLength(length) bytes to out; returns how many.
int base64DecodeInto(const char* text, int length, uint8_t* out);

}  // namespace vemo
