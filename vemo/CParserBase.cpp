/*
 * Reads text unit by unit through three pointers: startText or startStream sets them, and the
 * reading methods move m_next from m_begin towards m_end. The units lie in m_buffer or in m_text,
 * so whichever holds them must stay unchanged while the pointers are in use. Starting again
 * replaces the previous input and its position.
 */
#include "vemo/CParserBase.h"

#include <cstring>
#include <cwctype>

#include "vemo/CParseError.h"
#include "vemo/CStringFormat.h"
#include "vemo/ICharEncoding.h"
#include "vemo/WellFormedUTF8.h"

namespace vemo {

const char CParserBase::kUnexpectedEnd[] = "unexpected end of stream";
const char CParserBase::kUnexpectedEndMisspelt[] = "unexspected end of stream";
const char CParserBase::kExpectedCharNotFound[] =
    "Expected char '%s' not found at postion %d - found '%s'";
const char CParserBase::kEndWhileSkipping[] = "end of stream found while advancing ignored chars";
const char CParserBase::kNotANumber[] = "not a number value";

namespace {

String unitText(wchar_t unit) { return String::fromWChar(&unit, 1); }

// Decodes well-formed UTF-8 up to its first zero byte into UTF-16 units. False at the
// first ill-formed sequence: such text goes through the string classes' own decoder,
// so that every road reads it alike.
bool decodeWellFormedUtf8(const unsigned char* bytes, int count, std::vector<wchar_t>& units) {
  // Never more units than bytes.
  units.resize(count);
  wchar_t* out = units.data();
  int i = 0;
  while (i < count) {
    const unsigned lead = bytes[i];
    if (lead == 0) break;
    if (lead < 0x80) {
      *out++ = static_cast<wchar_t>(lead);
      ++i;
      continue;
    }
    unsigned codePoint;
    const int length = wellFormedUTF8Sequence(bytes + i, count - i, &codePoint);
    if (length == 0) return false;
    if (codePoint >= 0x10000) {
      // Splits a code point above the 16-bit range into a surrogate pair: 0x1F600 becomes 0xF600
      // here, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      codePoint -= 0x10000;
      *out++ = static_cast<wchar_t>(0xD800 + (codePoint >> 10));
      *out++ = static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
      *out++ = static_cast<wchar_t>(codePoint);
    }
    i += length;
  }
  units.resize(out - units.data());
  return true;
}

}  // namespace

void CParserBase::startText(const String& text) {
  m_buffer.clear();
  // When decoding fails, the units it left in m_buffer are not read, because the pointers are then
  // set on m_text.
  if (text->isEncoding(kUTF8EncodingId) &&
      decodeWellFormedUtf8(static_cast<const unsigned char*>(text.getData()), text.getByteLength(),
                           m_buffer)) {
    m_text = String(null);
    m_begin = m_buffer.data();
    m_next = m_begin;
    m_end = m_begin + m_buffer.size();
    return;
  }
  m_text = String::toWCharZ(text);
  m_begin = static_cast<const wchar_t*>(m_text.getData());
  m_next = m_begin;
  m_end = m_begin;
  while (*m_end) ++m_end;
}

// Reads the stream to its end before any parsing. Unlike startText, it does not stop at a zero
// unit, which becomes part of the input.
void CParserBase::startStream(IInStream* stream) {
  m_text = String(null);
  std::vector<char> bytes;
  char chunk[16384];
  for (;;) {
    const int count = stream->readSome(chunk, sizeof(chunk));
    if (count <= 0) break;
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  // The halving drops an odd last byte: 5 bytes give 2 units.
  m_buffer.assign(bytes.size() / 2, 0);
  if (!m_buffer.empty()) std::memcpy(m_buffer.data(), bytes.data(), m_buffer.size() * 2);
  m_begin = m_buffer.data();
  m_next = m_begin;
  m_end = m_begin + m_buffer.size();
}

wchar_t CParserBase::peekChar() const {
  if (m_next >= m_end) throw CParseError(String(kUnexpectedEnd));
  return *m_next;
}

// Compares the distance left before moving, so a count beyond the input stops at m_end: with 3
// units left, advance(5) moves 3.
void CParserBase::advance(int count) { m_next = (m_end - m_next < count) ? m_end : m_next + count; }

void CParserBase::expectChar(wchar_t c) {
  if (m_next >= m_end) throw CParseError(String(kUnexpectedEndMisspelt));
  // The unit is consumed before it is compared, so after a mismatch the reader stands behind it
  // and the message gives that offset: 2 when the very first unit is wrong.
  const wchar_t found = *m_next++;
  if (found == c) return;
  throw CParseError(CStringFormat(String(kExpectedCharNotFound))
                        .doString(unitText(c))
                        .doInt(getPosition(), true)
                        .doString(unitText(found))
                        .getResult());
}

void CParserBase::expectCharIgnoreCase(wchar_t c) {
  const wchar_t next = hasMore() ? *m_next : 0;
  const wchar_t upper = static_cast<wchar_t>(std::towupper(c));
  const wchar_t lower = static_cast<wchar_t>(std::towlower(c));
  if (hasMore() && next == upper) {
    expectChar(upper);
  } else if (hasMore() && next == lower) {
    expectChar(lower);
  } else {
    // Passes c itself, so an error names the character as the caller gave it.
    expectChar(c);
  }
}

void CParserBase::skipWhitespace() {
  while (m_next < m_end && (*m_next == 9 || *m_next == 10 || *m_next == 13 || *m_next == 32)) {
    ++m_next;
  }
  // Reaching the end is an error even if nothing was skipped, so a caller that accepts trailing
  // blanks cannot use this after the last token.
  if (m_next >= m_end) throw CParseError(String(kEndWhileSkipping));
}

int CParserBase::digitValue(wchar_t c, bool strict) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (strict) throw CParseError(String(kNotANumber));
  return -1;
}

}  // namespace vemo
