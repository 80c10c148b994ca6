/*
 * Walks an encoded text in either direction, decoding up to 16 characters per call and noting the
 * byte offset of each. The constructors reduce their input to bytes, an encoding and a character
 * total, -1 when unknown, and init ends in seek, which places the iterator without decoding
 * characters. Decoding starts with the first refill, which moves m_current to the far edge of the
 * block it read; position works back from that edge.
 */
#include "vemo/CharIterator.h"

#include <cstring>

#include "vemo/CLatin1CharEncoding.h"
#include "vemo/CUTF16CharEncoding.h"
#include "vemo/CUTF32CharEncoding.h"
#include "vemo/IString.h"

namespace vemo {

namespace {

int wideLength(const wchar_t* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Four zero bytes, so that a wide text read from here also ends at its first unit.
const char kNoText[4] = {0, 0, 0, 0};

}  // namespace

// Null texts read as empty ones.
CharIterator::CharIterator(IString* s, int total, StringPos start) {
  if (!s) {
    init(kNoText, 0, getLatin1CharEncoding().get(), 0, start);
    return;
  }
  // The string holds its encoding for as long as it lives.
  P<ICharEncoding> encoding = s->getEncoding();
  init(s->getData(), s->getByteLength(), encoding.get(), total == -1 ? s->getLength() : total,
       start);
}

CharIterator::CharIterator(const char* text, int length, StringPos start) {
  if (!text) text = kNoText;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  init(text, length, getLatin1CharEncoding().get(), length, start);
}

CharIterator::CharIterator(const wchar_t* text, int length, StringPos start) {
  if (!text) text = reinterpret_cast<const wchar_t*>(kNoText);
  if (length < 0) length = wideLength(text);
  // A unit takes two bytes, and a surrogate pair is one character in two units, so the total stays
  // open until length or a seek to the end counts it.
  init(text, 2 * length, getUTF16CharEncoding().get(), -1, start);
}

CharIterator::CharIterator(const TCharArray<char>& chars) {
  int count = chars.resolveCount();
  init(chars.units, count, getLatin1CharEncoding().get(), count, StringPos::begin());
}

CharIterator::CharIterator(const TCharArray<unsigned int>& chars) {
  int count = chars.resolveCount();
  init(chars.units, 4 * count, getUTF32CharEncoding().get(), count, StringPos::begin());
}

CharIterator::CharIterator(const TCharArray<wchar_t>& chars) {
  int count = chars.resolveCount();
  init(chars.units, 2 * count, getUTF16CharEncoding().get(), -1, StringPos::begin());
}

CharIterator::CharIterator(const void* data, int byteLength, const ICharEncoding* encoding,
                           int total, StringPos start) {
  init(data, byteLength, encoding, total, start);
}

void CharIterator::init(const void* data, int byteLength, const ICharEncoding* encoding, int total,
                        StringPos start) {
  m_data = static_cast<const unsigned char*>(data);
  m_byteLength = byteLength;
  m_encoding = encoding;
  m_start = start;
  m_total = total;
  m_remaining = -1;
  m_forward = true;
  m_index = -1;
  m_size = 0;
  m_current = StringPos::begin();
  m_codePoints[0] = 0;
  m_starts[0] = 0;
  seek(start);
}

// After a change m_remaining still counts for the old direction, so a seek must come before the
// next refill.
void CharIterator::setForward(bool forward) {
  if (forward == m_forward) return;
  m_forward = forward;
  // A block decoded in the other direction cannot be reused.
  m_size = 0;
  m_index = -1;
}

void CharIterator::seek(StringPos p) {
  if (p.charIndex == -1) {
    if (m_total == -1) m_total = m_encoding->countChars(m_data, m_byteLength, 0);
    p = StringPos{m_total, m_byteLength};
  }
  m_start = p;
  // A target inside the decoded block needs no new decoding: with characters 16 to 31 loaded,
  // m_current is at 32 and a seek to 20 gives place 4, so index 3 makes the next step land on it.
  // The byte offset must agree too.
  if (m_forward && m_size > 0) {
    int place = p.charIndex - (m_current.charIndex - m_size);
    if (place >= 0 && place < m_size && m_starts[place] == p.byteOffset) {
      m_index = place - 1;
      return;
    }
  }
  m_current = p;
  m_size = 0;
  m_index = -1;
  if (m_forward) {
    m_remaining = m_total == -1 ? -1 : m_total - p.charIndex;
  } else {
    // Backwards, the characters left are those before p.
    m_remaining = p.charIndex;
  }
  m_codePoints[0] = 0;
  m_starts[0] = p.byteOffset;
}

bool CharIterator::refill() {
  m_size = 0;
  m_index = 0;
  int n = m_remaining;
  if (n == -1 || n > kBlockSize) n = kBlockSize;
  if (n < 1) return false;
  int pos;
  if (m_forward) {
    pos = m_encoding->decodeChars(m_codePoints, n, &m_size, m_data, m_byteLength,
                                  m_current.byteOffset, m_starts);
    m_current.charIndex += m_size;
  } else {
    pos = m_encoding->decodeCharsBackwards(m_codePoints, n, &m_size, m_data, m_byteLength,
                                           m_current.byteOffset, m_starts);
    m_current.charIndex -= m_size;
  }
  m_current.byteOffset = pos;
  // With an unknown total this stays -1, and an empty block from the decoder ends the text.
  if (m_remaining != -1) m_remaining -= m_size;
  return m_size > 0;
}

StringPos CharIterator::position() const {
  if (m_index < 0 || m_index >= m_size) return StringPos::end();
  // For a block of characters 16 to 31, index 4 forwards is 32 + 4 - 16 = 20; backwards m_current
  // is at 16, so index 0 is 16 + 16 - 0 - 1 = 31.
  int charIndex = m_forward ? m_current.charIndex + m_index - m_size
                            : m_current.charIndex + m_size - m_index - 1;
  return StringPos{charIndex, m_starts[m_index]};
}

// Measures from the place last sought, not from the current character; an unknown total is counted
// once and kept.
int CharIterator::length() {
  if (m_total == -1) {
    if (m_start.charIndex == -1) {
      m_total = m_encoding->countChars(m_data, m_byteLength, 0);
    } else {
      m_total =
          m_encoding->countChars(m_data, m_byteLength, m_start.byteOffset) + m_start.charIndex;
    }
  }
  if (m_forward) return m_start.charIndex == -1 ? 0 : m_total - m_start.charIndex;
  return m_start.charIndex == -1 ? m_total : m_start.charIndex;
}

}  // namespace vemo
