/*
 * Reads numbers and truth values out of stored texts and writes doubles as text. The integer
 * readers rest on parsers that raise, and parsedOr turns a raised CException into false. A double
 * is tried in its exact written form first and then with the more general parser; a whole number
 * is tried as an integer first and then as a double.
 */
#include "vemo/StoredText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "vemo/Base64.h"
#include "vemo/CDouble.h"
#include "vemo/CException.h"
#include "vemo/CInt.h"
#include "vemo/CInt64.h"
#include "vemo/DoubleText.h"

namespace vemo {

namespace {

std::string asciiOf(const String& text) {
  String utf8 = String::toUTF8Z(text);
  return std::string(static_cast<const char*>(utf8.getData()), utf8.getByteLength());
}

// Eight bytes of binary data as Base64 text (twelve characters, the last "="). No number
// text has an "=".
bool doubleOfBase64(const std::string& text, double& value) {
  // Twelve characters with one "=" stand for 12 / 4 * 3 - 1 = 8 bytes. The loop refuses a second
  // "=" in front of the last one, which would mean 7 bytes.
  if (text.size() != 12 || text[11] != '=') return false;
  for (size_t i = 0; i < 11; ++i) {
    const char c = text[i];
    const bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!inAlphabet) return false;
  }
  P<IMemoryBlock> bytes = base64Decode(text.data(), static_cast<int>(text.size()));
  if (!bytes || bytes->getSize() != sizeof(double)) return false;
  std::memcpy(&value, bytes->getData(), sizeof(double));
  return true;
}

// The double of a text in the form doubles are written in.
bool doubleOfExactText(const String& text, double& value) {
  const std::string ascii = asciiOf(text);
  const char* end = ascii.data() + ascii.size();
  // The whole text must be used up: "1.5x" stops at the x, before end, and is refused. A leading
  // space or plus sign is refused too.
  const std::from_chars_result result = std::from_chars(ascii.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && !ascii.empty();
}

}  // namespace

bool doubleOfBinaryText(const String& text, double& value) {
  return doubleOfBase64(asciiOf(text), value);
}

double parseDoubleText(const String& text) {
  double value = 0;
  if (doubleOfExactText(text, value)) return value;
  return CDouble::parse(text);
}

namespace {

// The parser's value, or false where it raises.
template <class T, class Parse>
bool parsedOr(T& value, Parse parse) {
  try {
    // The assignment happens only after parse returns, so a raise leaves value as it was.
    // Exceptions of other types pass through.
    value = parse();
    return true;
  } catch (const CException&) {
    return false;
  }
}

}  // namespace

bool intOfText(const String& text, int32_t& value) {
  return parsedOr(value, [&] { return CInt::parse(text, 10); });
}

bool int64OfText(const String& text, int64_t& value) {
  return parsedOr(value, [&] { return CInt64::parse(text, 10); });
}

bool doubleOfText(const String& text, double& value) {
  return parsedOr(value, [&] { return parseDoubleText(text); });
}

bool wholeNumberOfDouble(double number, int64_t& value) {
  // -2^63 is a double; 2^63 is the first one above the range.
  const double kLimit = 9223372036854775808.0;
  // NaN fails both comparisons, so the negated test refuses it. The range must be tested before
  // the cast, which is undefined for a double outside it.
  if (!(number >= -kLimit && number < kLimit) || std::trunc(number) != number) return false;
  value = static_cast<int64_t>(number);
  return true;
}

bool fitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

bool wholeNumberOfText(const String& text, int64_t& value) {
  // The integer parser goes first because a double holds only 53 significant bits:
  // 9007199254740993 would come back as 9007199254740992.
  if (int64OfText(text, value)) return true;
  double number = 0;
  return doubleOfText(text, number) && wholeNumberOfDouble(number, value);
}

bool boolOfText(const String& text) {
  int64_t number = 0;
  return text == "true" || (int64OfText(text, number) && number != 0);
}

String doubleText(double value) {
  char text[kRoundTripDoubleChars];
  const size_t length = formatRoundTripDouble(value, text);
  return String::fromUTF8(text, static_cast<int>(length));
}

}  // namespace vemo
