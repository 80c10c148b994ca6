/*
 * Converts between six address bytes and their text. The text constructor widens its input, picks
 * the form by length alone and has the matching helper fill m_bytes pair by pair. A helper reports
 * bad input by returning false, and the constructor turns that into the exception, so no
 * half-filled address survives.
 */
#include "vemo/CMacAddress.h"

#include <cstring>
#include <string>

#include "vemo/CException.h"
#include "vemo/CStringFormat.h"
#include "vemo/HexCodec.h"
#include "vemo/WideText.h"

namespace vemo {

const char CMacAddress::kParseErrorFormat[] = "Could not parse mac address '%s'";

namespace {

const size_t kSeparatedLength = 17;
const size_t kBareLength = 12;

[[noreturn]] void throwParseError(const String& text) {
  CStringFormat format{String(CMacAddress::kParseErrorFormat)};
  format.doString(text);
  throw CException(format.getResult(), String(null));
}

// One byte from two hexadecimal digits at the start of the piece.
bool parsePair(const wchar_t* pair, uint8_t& byte) {
  int high = hexDigitValue(pair[0]);
  int low = hexDigitValue(pair[1]);
  // A negative value marks a character that is no hexadecimal digit. For "1A" the values are 1 and
  // 10, giving 26.
  if (high < 0 || low < 0) return false;
  byte = static_cast<uint8_t>(high * 16 + low);
  return true;
}

bool parseSeparated(const std::wstring& text, uint8_t* bytes) {
  wchar_t separator;
  // One separator serves the whole text, and "-" wins if both occur. Mixed text then fails,
  // because a piece such as "1A:2B" is longer than two.
  if (text.find(L'-') != std::wstring::npos) {
    separator = L'-';
  } else if (text.find(L':') != std::wstring::npos) {
    separator = L':';
  } else {
    return false;
  }
  // 17 characters in pieces of two with one separator between them are six pieces.
  size_t start = 0;
  for (int index = 0; index < CMacAddress::kByteCount; ++index) {
    size_t end = text.find(separator, start);
    if (end == std::wstring::npos) end = text.size();
    // The length is tested first, so parsePair gets exactly two characters. In valid text the
    // pieces start at 0, 3, 6, 9, 12 and 15.
    if (end - start != 2 || !parsePair(text.c_str() + start, bytes[index])) return false;
    start = end + 1;
  }
  return true;
}

bool parseBare(const std::wstring& text, uint8_t* bytes) {
  for (int index = 0; index < CMacAddress::kByteCount; ++index) {
    if (!parsePair(text.c_str() + 2 * index, bytes[index])) return false;
  }
  return true;
}

}  // namespace

// The array parameter is really a pointer, so the caller must make sure six bytes can be read.
CMacAddress::CMacAddress(const uint8_t bytes[kByteCount]) {
  std::memcpy(m_bytes, bytes, kByteCount);
}

CMacAddress::CMacAddress(const String& text) {
  std::wstring wide = toWideText(text);
  bool parsed = false;
  if (wide.size() == kSeparatedLength) {
    parsed = parseSeparated(wide, m_bytes);
  } else if (wide.size() == kBareLength) {
    parsed = parseBare(wide, m_bytes);
  }
  if (!parsed) throwParseError(text);
}

String CMacAddress::toString() const {
  String text;
  for (int index = 0; index < kByteCount; ++index) {
    CStringFormat format{String(index + 1 < kByteCount ? "%.2X-" : "%.2X")};
    format.doInt(m_bytes[index], false);
    text += format.getResult();
  }
  return text;
}

}  // namespace vemo
