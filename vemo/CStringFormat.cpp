/*
 * Formats text in the manner of printf, one argument per push, with a run-time check that each
 * argument fits its field. The constructor copies literal text up to the first field and parses
 * it; a push then renders its value and advances to the next field, so parser state is shared
 * between pushes. A width or precision given as '*' takes its own integer push before the value.
 * Output gathers as wide units, and moves over to the string classes' appending once a character
 * does not fit. The result can be fetched only when no field is left open.
 */
#include "vemo/CStringFormat.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CString.h"
#include "vemo/CUTF16CharEncoding.h"
#include "vemo/CharIterator.h"
#include "vemo/ICharEncoding.h"
#include "vemo/RuntimePrint.h"

namespace vemo {

namespace {

const char kGoToNextFormatField[] = "CStringFormat::goToNextFormatField";
const char kDoInt[] = "CStringFormat::doInt";
const char kDoChar[] = "CStringFormat::doChar";
const char kDoDouble[] = "CStringFormat::doDouble";
const char kDoString[] = "CStringFormat::doString";

// The messages from here to kPrecisionOutOfRange end in an opening quote, because throwError
// appends the format string and the closing quote.
const char kTooManyFlags[] = "too many field flags specified in '";
const char kInvalidFormat[] = "invalid format string in '";
const char kMismatch[] = "argument does not match the field's format specification for '";
const char kExpectedWidth[] = "expected integer value (field width) in '";
const char kExpectedPrecision[] = "expected integer value (field precision) in '";
const char kWidthOutOfRange[] = "field width out of range in '";
const char kPrecisionOutOfRange[] = "field precision out of range in '";
const char kNotAllPushed[] = "CStringFormat: not all parameters have been pushed in yet.";

// Repeated flags count too: five are accepted and a sixth throws. The limit also bounds how much
// parseField writes into m_cFormat.
const int kMaxFlags = 5;

bool isFlag(int c) { return c == '-' || c == '+' || c == '0' || c == ' ' || c == '#'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Returns the place after the run, so calls can be chained. The pointer moves by count even when
// nothing is written, so count must not be negative.
char* fill(char* out, char c, int64_t count) {
  if (count > 0) std::memset(out, c, static_cast<size_t>(count));
  return out + count;
}

// The first unit from at on that is a percent sign, or count.
template <class Unit>
int findPercent(const Unit* units, int at, int count) {
  while (at < count && units[at] != '%') ++at;
  return at;
}

// Whether every one of the UTF-16 units is a character by itself.
bool holdsNoSurrogate(const wchar_t* units, int count) {
  return std::none_of(units, units + count, [](wchar_t u) { return u >= 0xD800 && u <= 0xDFFF; });
}

// The size of a format's units where each is one character that the field syntax can
// read directly: UTF-16 without surrogates, or single bytes all in ASCII; 0 otherwise.
int plainUnitSize(const String& format) {
  const int id = format->getEncodingId();
  const int bytes = format.getByteLength();
  // An odd byte count cannot be whole UTF-16 units and sends the format down the general path. An
  // empty format counts as plain.
  if (id == kUTF16EncodingId) {
    const bool plain = holdsNoSurrogate(static_cast<const wchar_t*>(format.getData()), bytes / 2);
    return plain && bytes % 2 == 0 ? 2 : 0;
  }
  // These encodings agree on bytes below 128, so such a byte can be compared with the syntax
  // characters directly.
  if (id != kUTF8EncodingId && id != kLatin1EncodingId && id != kCodePageEncodingId) return 0;
  const unsigned char* units = static_cast<const unsigned char*>(format.getData());
  return std::all_of(units, units + bytes, [](unsigned char b) { return b < 128; }) ? 1 : 0;
}

}  // namespace

CStringFormat::CStringFormat(const String& format)
    : m_format(format),
      m_position(StringPos::begin()),
      // Not read before the result is built; the format spares making an empty string.
      m_result(format),
      m_fieldType(kNoField),
      m_conversion(0),
      m_widthPending(false),
      m_precisionPending(false),
      m_width(-1),
      m_precision(-1),
      m_zeroPad(false),
      m_leftAlign(false),
      m_alternate(false),
      m_plusSign(false),
      m_blankSign(false),
      m_cFormat{'%'},
      m_cFormatLength(1),
      m_outputBuffer(m_inlineOutput),
      m_outputCapacity(sizeof m_inlineOutput),
      m_unitSize(plainUnitSize(format)),
      m_formatData(format.getData()),
      m_formatBytes(format.getByteLength()) {
  // The first field is parsed here, so a malformed first field throws from the constructor. The
  // destructor does not run then, but parsing never grows the output buffer, so there is no heap
  // block to free.
  goToNextFormatField();
}

CStringFormat::~CStringFormat() {
  if (m_outputBuffer != m_inlineOutput) delete[] m_outputBuffer;
}

// ---- pushes ----

CStringFormat& CStringFormat::doInt(int64_t value, bool isSigned) {
  // A number taken as width or precision leaves the field open: the same field still waits for its
  // value, so the parser must not advance here.
  if (fillPendingNumber(value)) return *this;
  switch (m_fieldType) {
    case kIntegerField:
      renderInteger(value, isSigned);
      break;
    case kRealField:
      // An unsigned value arrives in a signed variable; without the cast back, one of 2^63 or more
      // would render as negative.
      renderReal(isSigned ? static_cast<double>(value)
                          : static_cast<double>(static_cast<uint64_t>(value)));
      break;
    case kCharField:
      // doChar advances to the next field itself, so this case returns instead of falling through
      // to the advance below, which would skip a field.
      return doChar(static_cast<uint32_t>(value));
    default:
      throwMismatch(kDoInt);
  }
  goToNextFormatField();
  return *this;
}

CStringFormat& CStringFormat::doChar(uint32_t codePoint) {
  // A character may serve as a number: for a pending '*', or shown as its code in an integer
  // field. doInt hands back only when nothing is pending and the field is a character field, so
  // the two cannot call each other endlessly.
  if (m_widthPending || m_precisionPending || m_fieldType == kIntegerField) {
    return doInt(static_cast<int64_t>(codePoint), true);
  }
  if (m_fieldType != kCharField) throwMismatch(kDoChar);
  renderChar(codePoint);
  goToNextFormatField();
  return *this;
}

CStringFormat& CStringFormat::doDouble(double value) {
  expectField(kDoDouble, kRealField);
  renderReal(value);
  goToNextFormatField();
  return *this;
}

CStringFormat& CStringFormat::doString(String text) {
  expectField(kDoString, kTextField);
  renderText(text);
  goToNextFormatField();
  return *this;
}

bool CStringFormat::fillPendingNumber(int64_t value) {
  if (!m_widthPending && !m_precisionPending) return false;
  // Checked before narrowing to int, while the pending flags still tell which of the two numbers
  // to name in the message.
  if (value > INT_MAX) {
    throwError(kDoInt, m_widthPending ? kWidthOutOfRange : kPrecisionOutOfRange);
  }
  // Negative numbers become 0, so a pushed -5 neither left-aligns the field nor unsets its
  // precision.
  int number = value < 0 ? 0 : static_cast<int>(value);
  // Width comes before precision, as in the format: for "%*.*f" the pushes 8, 2, 3.5 set width 8,
  // then precision 2, then render 3.5.
  if (m_widthPending) {
    m_width = number;
    m_widthPending = false;
  } else {
    m_precision = number;
    m_precisionPending = false;
  }
  return true;
}

String CStringFormat::getResult() const { return describe(); }

String CStringFormat::describe() const {
  if (m_fieldType != kNoField || m_widthPending || m_precisionPending) {
    throw CInvalidObjectStateError(String(kNotAllPushed), nullptr, nullptr);
  }
  // Built once and then kept, because builtText gives away the gathered units and a second call
  // would find none.
  if (!m_built) {
    m_result = builtText();
    m_built = true;
  }
  return m_result;
}

// ---- the result ----

// The wide units gathered so far as the string that appending them one after another
// to the empty wide string makes: a UTF-16 string of the string classes' own, or that
// empty string itself while nothing was appended.
String CStringFormat::builtText() const {
  if (!m_appended) return String(L"");
  // A wide format, or a wide text appended, lends its encoding, sparing the registry's
  // look-up.
  if (m_unitSize == 2) return m_text.release(m_format->getEncoding());
  return m_text.release(m_wideEncoding ? m_wideEncoding : getUTF16CharEncoding());
}

namespace {
// Freeing a block or handing it over takes the block itself, while m_data points to the bytes
// within it.
void* blockOfUnits(wchar_t* units) {
  return CString::blockOfBytes(reinterpret_cast<unsigned char*>(units));
}
}  // namespace

CStringFormatUnits::~CStringFormatUnits() {
  if (m_data) CString::freeBlock(blockOfUnits(m_data));
}

void CStringFormatUnits::reserve(size_t capacity) {
  if (capacity <= m_capacity) return;
  // At least doubling keeps the copying low over many small appends: with room for 10, a request
  // for 11 makes room for 20.
  capacity = std::max(capacity, 2 * m_capacity);
  // The extra unit is for the terminating zero that release writes after the last unit, even when
  // the block is full.
  wchar_t* grown =
      reinterpret_cast<wchar_t*>(CString::blockBytes(CString::allocateBlock(2 * (capacity + 1))));
  std::copy(m_data, m_data + m_size, grown);
  if (m_data) CString::freeBlock(blockOfUnits(m_data));
  m_data = grown;
  m_capacity = capacity;
}

String CStringFormatUnits::release(const P<ICharEncoding>& encoding) {
  if (!m_data) reserve(1);  // a block even for no units
  m_data[m_size] = 0;
  const int count = static_cast<int>(m_size);
  // A surrogate pair is two units but one character: 3 units with one pair are 6 bytes and 2
  // characters.
  const int chars = count - static_cast<int>(m_pairs);
  void* block = blockOfUnits(m_data);
  // The string made below takes over the block, so it is forgotten here; otherwise the destructor
  // would free it too.
  m_data = nullptr;
  m_size = m_capacity = m_pairs = 0;
  return String(CString::makeInBlock(block, 2 * count, chars, encoding));
}

// A character the wide units cannot hold, or the result already built by the string
// classes, sends every further text through their own appending, which changes the
// result's encoding as it needs.
bool CStringFormat::appendsItself() const { return m_built; }

// A log line's worth of room on the first text, so that a line is one allocation.
void CStringFormat::startAppending() {
  if (m_appended) return;
  m_appended = true;
  m_text.reserve(kLineRoom);
}

void CStringFormat::appendLatin1(const char* text) { appendLatin1(text, std::strlen(text)); }

void CStringFormat::appendLatin1(const char* text, size_t length) {
  if (appendsItself()) {
    // The length is not passed on here, so text must end in a zero at exactly that length. This is
    // why the renderers terminate their buffers although they know the size.
    m_result = m_result.append(text);
    return;
  }
  startAppending();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  m_text.append(bytes, bytes + length);
}

void CStringFormat::appendText(const String& text) {
  if (appendsItself()) {
    m_result = m_result.append(text);
    return;
  }
  // Remembered so that a failed attempt can be undone: if nothing came before this text, builtText
  // must again see that nothing was appended.
  const bool appendedBefore = m_appended;
  startAppending();
  if (text->getEncodingId() == kUTF16EncodingId) {
    const wchar_t* units = static_cast<const wchar_t*>(text.getData());
    // Units without surrogates are taken over directly. On false the loop below starts again with
    // the whole text, so a refused attempt must leave no units behind.
    if (m_text.appendWithoutSurrogates(units, units + text.getByteLength() / 2)) {
      // The first such text settles the encoding; a wide format has priority and needs no note of
      // it.
      if (m_unitSize != 2 && !m_wideEncoding) m_wideEncoding = text->getEncoding();
      return;
    }
  }
  // The marks to which the units are cut back if a character in the middle of the text does not
  // fit.
  const size_t before = m_text.size();
  const size_t pairsBefore = m_text.pairs();
  CharIterator chars(text.get());
  while (chars.next()) {
    const unsigned c = static_cast<unsigned>(chars.current());
    // A lone surrogate or a value above 0x10FFFF has no UTF-16 form. The part of this text already
    // added is dropped, the earlier units become m_result, and the whole text is appended there.
    // Setting m_built sends later texts the same way.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      m_text.truncate(before, pairsBefore);
      m_appended = appendedBefore;
      m_result = builtText();
      m_built = true;
      m_result = m_result.append(text);
      return;
    }
    // U+1F600 less 0x10000 is 0xF600: the upper bits 0x3D give 0xD83D, the lower ten bits 0x200
    // give 0xDE00.
    if (c >= 0x10000) {
      m_text.pushPair(static_cast<wchar_t>(0xD800 | ((c - 0x10000) >> 10)),
                      static_cast<wchar_t>(0xDC00 | ((c - 0x10000) & 0x3FF)));
    } else {
      m_text.push(static_cast<wchar_t>(c));
    }
  }
  m_appended = true;
}

// ---- the field parser ----

void CStringFormat::goToNextFormatField() {
  if (m_position.isEnd()) return;
  // Must come before the search: if no further field is found, the type stays kNoField, which
  // makes further pushes throw and lets describe succeed.
  resetField();
  if (m_unitSize != 0) {
    goToNextFieldInUnits();
    return;
  }
  StringPos start = m_position;
  // The general path, for formats whose characters may take several units; it steps by string
  // positions instead of unit indexes.
  StringPos found = m_format->find('%', start);
  // "%%" stands for one percent sign and starts no field.
  while (!found.isEnd() && m_format.charAt(found.charIndex + 1) == '%') {
    appendLiteral(start, found);
    appendLatin1("%");
    start = m_format->movePosition(found, 2);
    found = m_format->find('%', start);
  }
  appendLiteral(start, found);
  if (found.isEnd()) {
    m_position = StringPos::end();
    return;
  }
  parseField(m_format->movePosition(found, 1));
}

// The same walk over a plain format, unit by unit, without searching the string.
void CStringFormat::goToNextFieldInUnits() {
  const int count = unitIndex(m_formatBytes);
  int at = unitIndex(m_position.byteOffset);
  for (;;) {
    const int start = at;
    at = m_unitSize == 2 ? findPercent(static_cast<const wchar_t*>(m_formatData), at, count)
                         : findPercent(static_cast<const unsigned char*>(m_formatData), at, count);
    appendFormatUnits(start, at);
    if (at >= count) {
      m_position = StringPos::end();
      return;
    }
    // "%%" stands for one percent sign and starts no field.
    if (at + 1 >= count || formatUnit(at + 1) != '%') break;
    appendLatin1("%");
    // In "50%% of %d" the percent at 2 adds one sign and the walk goes on at 4; the next one, at
    // 8, starts a field parsed from 9.
    at += 2;
  }
  // One unit is one character here, so both parts of the position follow from the index: for a
  // percent at 8 in a wide format they are 9 and 18.
  parseField(StringPos{at + 1, (at + 1) * m_unitSize});
}

// As the format's nextChar: the character at pos, pos moved past it; 0 at the end.
int CStringFormat::nextFormatChar(StringPos* pos) {
  if (m_unitSize == 0) return m_format->nextChar(pos);
  if (pos->isEnd() || pos->byteOffset >= m_formatBytes) return 0;
  const int c = formatUnit(unitIndex(pos->byteOffset));
  pos->charIndex += 1;
  pos->byteOffset += m_unitSize;
  return c;
}

int CStringFormat::formatUnit(int index) const {
  return m_unitSize == 2 ? static_cast<const wchar_t*>(m_formatData)[index]
                         : static_cast<const unsigned char*>(m_formatData)[index];
}

void CStringFormat::appendFormatUnits(int from, int to) {
  // Returning before startAppending keeps a format without literal text from counting as appended
  // to.
  if (from == to) return;
  if (appendsItself()) {
    appendLiteral(StringPos{from, from * m_unitSize}, StringPos{to, to * m_unitSize});
    return;
  }
  startAppending();
  if (m_unitSize == 2) {
    const wchar_t* units = static_cast<const wchar_t*>(m_formatData);
    m_text.append(units + from, units + to);
  } else {
    const unsigned char* units = static_cast<const unsigned char*>(m_formatData);
    m_text.append(units + from, units + to);
  }
}

void CStringFormat::resetField() {
  m_fieldType = kNoField;
  m_conversion = 0;
  m_widthPending = false;
  m_precisionPending = false;
  // -1 means not given, which differs from 0: without a precision the value 0 shows as "0", with
  // precision 0 it shows no digits.
  m_width = -1;
  m_precision = -1;
  m_zeroPad = m_leftAlign = m_alternate = m_plusSign = m_blankSign = false;
  m_cFormat[0] = '%';
  m_cFormatLength = 1;
}

void CStringFormat::appendLiteral(StringPos from, StringPos to) {
  if (from == to) return;
  // Nothing is left after the last field, so no empty substring is made.
  if (to.isEnd() && from.charIndex >= m_format.getLength()) return;
  appendText(m_format.substringByPosition(from, to));
}

void CStringFormat::parseField(StringPos pos) {
  int c = nextFormatChar(&pos);
  for (int flags = 0; isFlag(c); ++flags) {
    if (flags == kMaxFlags) throwError(kGoToNextFormatField, kTooManyFlags);
    m_leftAlign |= c == '-';
    m_plusSign |= c == '+';
    m_zeroPad |= c == '0';
    m_blankSign |= c == ' ';
    m_alternate |= c == '#';
    // Flags are also kept as written, since characters and reals are printed by the runtime from
    // m_cFormat.
    m_cFormat[m_cFormatLength++] = static_cast<char>(c);
    c = nextFormatChar(&pos);
  }
  if (c == '*') {
    m_widthPending = true;
    c = nextFormatChar(&pos);
  } else if (c >= '1' && c <= '9') {
    m_width = parseNumber(&c, &pos);
  }
  if (c == '.') {
    c = nextFormatChar(&pos);
    if (c == '*') {
      m_precisionPending = true;
      c = nextFormatChar(&pos);
    } else {
      // With no digits after the point parseNumber gives 0, so "%.f" means precision 0.
      m_precision = parseNumber(&c, &pos);
    }
  }
  // Length modifiers: the kind of push decides the argument's type.
  switch (c) {
    case 'L':
    case 'j':
    case 't':
    case 'z':
      c = nextFormatChar(&pos);
      break;
    case 'l':
    case 'h': {
      int modifier = c;
      c = nextFormatChar(&pos);
      // Accepts the doubled forms "ll" and "hh".
      if (c == modifier) c = nextFormatChar(&pos);
      break;
    }
    case 'I':
      if (nextFormatChar(&pos) != '6' || nextFormatChar(&pos) != '4') {
        throwError(kGoToNextFormatField, kInvalidFormat);
      }
      c = nextFormatChar(&pos);
      break;
    default:
      break;
  }
  // Throws on an unknown conversion, and on the 0 read when the format ends inside a field.
  setFieldType(c);
  m_conversion = static_cast<char>(c);
  // Literal text after the field stays unread until the value has been rendered, which keeps the
  // output in order.
  m_position = pos;
}

int CStringFormat::parseNumber(int* c, StringPos* pos) {
  // The limit is tested after each digit, so the 64-bit value cannot overflow. On return c holds
  // the first character after the number.
  int64_t value = 0;
  for (; isDigit(*c); *c = nextFormatChar(pos)) {
    value = value * 10 + (*c - '0');
    if (value > INT_MAX) throwError(kGoToNextFormatField, kInvalidFormat);
  }
  return static_cast<int>(value);
}

void CStringFormat::setFieldType(int conversion) {
  switch (conversion) {
    case 'c':
    case 'C':
      m_fieldType = kCharField;
      break;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      m_fieldType = kIntegerField;
      break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      m_fieldType = kRealField;
      break;
    case 's':
    case 'S':
      m_fieldType = kTextField;
      break;
    default:
      throwError(kGoToNextFormatField, kInvalidFormat);
  }
}

// ---- rendering ----

void CStringFormat::renderInteger(int64_t value, bool isSigned) {
  const bool hex = m_conversion == 'x' || m_conversion == 'X';
  const bool octal = m_conversion == 'o';
  // Hex and octal show the bits of the 64-bit value and take no sign: -1 in hex gives sixteen f
  // digits.
  const bool signedConversion = !hex && !octal && isSigned;
  const unsigned base = hex ? 16 : octal ? 8 : 10;
  uint64_t magnitude = static_cast<uint64_t>(value);
  const bool negative = signedConversion && value < 0;
  // Negating as unsigned also works for the smallest 64-bit value, whose magnitude 2^63 has no
  // signed form.
  if (negative) magnitude = 0 - magnitude;

  // The digits, written from the end of the buffer back, room left for a sign before
  // them; 32-bit division where the magnitude allows it.
  char buffer[72];
  // A 64-bit value needs at most 22 digits, in octal, so the sign and the terminating zero fit as
  // well.
  char* const end = buffer + sizeof buffer - 1;
  *end = 0;
  char* first = end;
  const char* digitChars = m_conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
  if (magnitude <= UINT32_MAX && base == 10) {
    // A constant divisor: the division becomes a multiplication.
    for (uint32_t rest = static_cast<uint32_t>(magnitude); rest != 0; rest /= 10) {
      *--first = static_cast<char>('0' + rest % 10);
    }
  } else if (magnitude <= UINT32_MAX) {
    for (uint32_t rest = static_cast<uint32_t>(magnitude); rest != 0; rest /= base) {
      *--first = digitChars[rest % base];
    }
  } else {
    for (uint64_t rest = magnitude; rest != 0; rest /= base) *--first = digitChars[rest % base];
  }
  // Without a precision 0 shows as one digit.
  if (first == end && m_precision < 0) *--first = '0';
  const int digitCount = static_cast<int>(end - first);
  const char sign = !signedConversion ? 0
                    : negative        ? '-'
                    : m_plusSign      ? '+'
                    : m_blankSign     ? ' '
                                      : 0;
  if (m_width < 0 && m_precision < 0 && !m_alternate) {
    // No padding and no prefix: the sign and the digits as they are.
    if (sign) *--first = sign;
    appendLatin1(first, static_cast<size_t>(end - first));
    return;
  }
  int64_t digits = digitCount;
  if (m_precision > digits) digits = m_precision;
  const int prefix = !m_alternate ? 0 : hex ? 2 : octal ? 1 : 0;
  digits += prefix;  // the width counts the prefix, not the sign
  int64_t leftPad = 0;
  int64_t rightPad = 0;
  if (m_width > digits) {
    if (m_leftAlign) {
      rightPad = m_width - digits;
    } else if (m_zeroPad) {
      // Zero padding is done by asking for more digits. "%05d" of -42 gives "-00042", six
      // characters, as the sign is not counted.
      digits = m_width;
    } else {
      leftPad = m_width - digits;
    }
  }
  // The 2 covers the sign and the terminating zero. This must come before any write, since growing
  // does not keep the old contents.
  reserveOutput(static_cast<uint64_t>(leftPad + rightPad + digits + 2));

  char* out = fill(m_outputBuffer, ' ', leftPad);
  if (sign) *out++ = sign;
  if (prefix > 0) {
    *out++ = '0';
    if (hex) *out++ = m_conversion;
    // The prefix is already written, so only digit places remain. "%#06x" of 255: digits is 6,
    // less 2 leaves 4, so two zeros precede "ff", giving "0x00ff".
    digits -= prefix;
  }
  // Places beyond the digits (a precision) are zeros.
  out = fill(out, '0', digits - digitCount);
  std::memcpy(out, first, static_cast<size_t>(digitCount));
  out = fill(out + digitCount, ' ', rightPad);
  *out = 0;
  appendLatin1(m_outputBuffer, static_cast<size_t>(out - m_outputBuffer));
}

void CStringFormat::renderChar(uint32_t codePoint) {
  if (codePoint > 127) {
    // Beyond ASCII the runtime's narrow printing cannot help: render it as a text.
    m_fieldType = kTextField;
    unsigned int text[2] = {codePoint, 0};
    renderText(String(text));
    return;
  }
  // 'C' is printed as 'c' too, because the argument passed is a plain int.
  completeCFormat('c');
  reserveOutput(static_cast<uint64_t>(std::max(m_width, 1)) + 21);
  const int written =
      runtimePrint(m_outputBuffer, m_outputCapacity, m_cFormat, static_cast<int>(codePoint));
  // The zero would end the text early: "%-3c" prints a zero and two spaces, and appending would
  // stop before the spaces.
  if (codePoint == 0 && written > 0) {
    // The character itself adds nothing, but its padding shows on either side.
    char* end = std::remove(m_outputBuffer, m_outputBuffer + written, '\0');
    *end = 0;
  }
  appendLatin1(m_outputBuffer);
}

void CStringFormat::renderReal(double value) {
  completeCFormat(m_conversion);
  const bool exponential = m_conversion == 'e' || m_conversion == 'E';
  // In fixed notation a double can have 309 digits before the point, so the bound starts there
  // whatever the value. "%.2f" reserves 308 + 2 + 1 + 21 = 332 characters.
  const int64_t base = exponential ? 1 : 308;
  // An unset precision is counted as 20, more than the six places printf then uses. The sums are
  // 64-bit so that a huge width or precision cannot overflow.
  const int64_t digits = base + (m_precision < 0 ? 20 : m_precision) + 1;
  int64_t bound = std::max<int64_t>(m_width, digits);
  if (m_conversion != 'f') bound += 21;
  reserveOutput(static_cast<uint64_t>(bound) + 21);
  runtimePrint(m_outputBuffer, m_outputCapacity, m_cFormat, value);
  appendLatin1(m_outputBuffer);
}

void CStringFormat::renderText(const String& text) {
  const int length = text.getLength();
  if (m_precision >= 0 && m_precision < length) {
    // A cut text gets no padding, whatever the width.
    appendText(text.substring(0, m_precision));
    return;
  }
  const int64_t padCount = m_width > length ? m_width - length : 0;
  if (padCount == 0) {
    appendText(text);
    return;
  }
  // Zeros go on whichever side the padding does: "%-05s" of "abc" gives "abc00".
  const std::string padding(static_cast<size_t>(padCount), m_zeroPad ? '0' : ' ');
  if (m_leftAlign) {
    appendText(text);
    appendLatin1(padding.c_str());
  } else {
    appendLatin1(padding.c_str());
    appendText(text);
  }
}

// Writes the numbers out, so that a '*' never reaches the runtime: "%-*.2f" with 8 pushed becomes
// "%-8.2f". Length modifiers are left out, as the argument is an int or a double. The longest case
// is 29 characters: percent, five flags, two ten-digit numbers, point, conversion and terminating
// zero, which kCFormatSize must hold.
void CStringFormat::completeCFormat(char conversion) {
  int length = m_cFormatLength;
  if (m_width >= 0) {
    length += runtimePrint(m_cFormat + length, kCFormatSize - length, "%d", m_width);
  }
  if (m_precision >= 0) {
    length += runtimePrint(m_cFormat + length, kCFormatSize - length, ".%d", m_precision);
  }
  m_cFormat[length++] = conversion;
  m_cFormat[length] = 0;
}

void CStringFormat::reserveOutput(uint64_t size) {
  if (size <= m_outputCapacity) return;
  if (size > SIZE_MAX / 2) throw std::bad_alloc();
  // Allocated before the old buffer is freed, so a failed allocation leaves the object with a
  // valid buffer.
  char* grown = new char[static_cast<size_t>(size)];
  if (m_outputBuffer != m_inlineOutput) delete[] m_outputBuffer;
  m_outputBuffer = grown;
  m_outputCapacity = static_cast<size_t>(size);
  m_outputBuffer[0] = 0;
}

// ---- errors ----

void CStringFormat::throwError(const char* method, const char* what) const {
  throw CInvalidArgError(String(what).append(m_format).append("'"), String(method), nullptr,
                         nullptr);
}

void CStringFormat::throwMismatch(const char* method) const { throwError(method, kMismatch); }

void CStringFormat::expectField(const char* method, int fieldType) const {
  // Only an integer or character push can fill a '*', so for other arguments an open width or
  // precision is reported ahead of the field's type.
  if (m_widthPending) throwError(method, kExpectedWidth);
  if (m_precisionPending) throwError(method, kExpectedPrecision);
  if (m_fieldType != fieldType) throwMismatch(method);
}

}  // namespace vemo
