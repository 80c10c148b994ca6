#include "vemo/CJsonParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "vemo/CEndOfStreamError.h"
#include "vemo/CJsonParserError.h"
#include "vemo/CParseError.h"
#include "vemo/CTextFileReader.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantNull.h"
#include "vemo/CVariantString.h"
#include "vemo/Cast.h"
#include "vemo/IStringLocalizer.h"

namespace vemo {

const char CJsonParser::kUnknownValue[] = "unknown object for parse value";
const char CJsonParser::kUnknownEscape[] = "unknown char in excaped string: ";
const char CJsonParser::kShortUnicodeEscape[] = "stream size to small for reading unicode char";
const char CJsonParser::kBadUnicodeEscape[] = "could not parse unicode escaped string";
const char CJsonParser::kBadBoolean[] = "could not parse boolean value";
const char CJsonParser::kTooDeep[] = "nesting of objects and arrays too deep";
const char CJsonParser::kOutOfRange[] = "number out of range";
const char CJsonParser::kNoTextKey[] = "vemo.CJsonParser.noText";
const char CJsonParser::kNoTextDefault[] = "JSON Parse Error in file '%FILE%': no text to read.";
const char CJsonParser::kNotAnObjectKey[] = "vemo.CJsonParser.notAnObject";
const char CJsonParser::kNotAnObjectDefault[] =
    "JSON Parse Error in file '%FILE%': the document is an array, not an object.";

class CJsonParser::DepthGuard {
 public:
  explicit DepthGuard(int& depth) : m_depth(depth) {
    if (++m_depth > kMaxDepth) {
      --m_depth;
      throw CJsonParserError(String(kTooDeep));
    }
  }
  ~DepthGuard() { --m_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& m_depth;
};

P<IVariant> CJsonParser::parse(const String& text) {
  if (text.isEmpty()) return nullptr;
  startText(text);
  return parseCurrentInput();
}

P<IVariant> CJsonParser::parseFile(const P<IURI>& uri) {
  P<CTextFileReader> reader = make<CTextFileReader>(uri.get(), CTextFileReader::kUTF8);
  const String text = reader->getText();
  const bool hadBytes = reader->getEncodedByteCount() > 0;
  // The file is closed before the parse: right after the reads, the close costs about
  // a fifth less than once the system has gone on to other work.
  reader = nullptr;
  // Taken for an empty file, it would be written over by the next commit.
  if (text.isEmpty() && hadBytes) throwFileError(kNoTextKey, kNoTextDefault, uri);
  return parse(text);
}

P<IVariant> CJsonParser::parseObjectFile(const P<IURI>& uri) {
  P<IVariant> document = parseFile(uri);
  // Taken for an empty store, it would be written over by the next commit too.
  if (document && !cast<CVariantMap>(document)) {
    throwFileError(kNotAnObjectKey, kNotAnObjectDefault, uri);
  }
  return document;
}

void CJsonParser::throwFileError(const char* key, const char* defaultText, const P<IURI>& uri) {
  const String description = localize(String(key), String(defaultText));
  throw CParseError(description.replace(String("%FILE%"), uri->getFileName()));
}

P<IVariant> CJsonParser::parseDocument(const P<IInStream>& stream) {
  startStream(stream);
  return parseCurrentInput();
}

P<IVariant> CJsonParser::parseCurrentInput() {
  m_depth = 0;
  forgetSharedValues();
  // The shared texts point into the input: gone with it, whatever way the parse ends.
  struct SharedValuesCleaner {
    CJsonParser* parser;
    ~SharedValuesCleaner() { parser->forgetSharedValues(); }
  } cleaner{this};
  skipToDocumentStart();
  if (peekChar() == L'{') return parseObject();
  return parseArray();
}

void CJsonParser::forgetSharedValues() {
  // Emptied tables still hold their buckets: fresh ones hold nothing of the buffer,
  // which can then start over.
  m_shared = decltype(m_shared)(&m_sharedMemory);
  m_sharedStrings = decltype(m_sharedStrings)(&m_sharedMemory);
  m_sharedDoubles = decltype(m_sharedDoubles)(&m_sharedMemory);
  m_sharedMemory.release();
  m_sharedIntegers.clear();
  m_sharedBooleans[0] = nullptr;
  m_sharedBooleans[1] = nullptr;
  m_sharedNull = nullptr;
}

namespace {
const int kSmallestShared = -128;
const int kLargestShared = 1023;
}  // namespace

P<IVariant> CJsonParser::sharedStringValue(const wchar_t* start, const wchar_t* end) {
  const std::wstring_view units(start, end - start);
  auto found = m_sharedStrings.find(units);
  if (found != m_sharedStrings.end()) return found->second;
  P<IVariant> value = make<CVariantString>(sharedText(start, end));
  m_sharedStrings.emplace(units, value);
  return value;
}

P<IVariant> CJsonParser::sharedInteger(int64_t value) {
  if (value < kSmallestShared || value > kLargestShared) return make<CVariantInt64>(value);
  if (m_sharedIntegers.empty()) m_sharedIntegers.resize(kLargestShared - kSmallestShared + 1);
  P<IVariant>& shared = m_sharedIntegers[value - kSmallestShared];
  if (!shared) shared = make<CVariantInt64>(value);
  return shared;
}

P<IVariant> CJsonParser::sharedBoolean(bool value) {
  P<IVariant>& shared = m_sharedBooleans[value ? 1 : 0];
  if (!shared) shared = make<CVariantBoolean>(value);
  return shared;
}

String CJsonParser::sharedText(const wchar_t* start, const wchar_t* end) {
  const int kLongest = 32;  // longer texts rarely repeat
  const int length = static_cast<int>(end - start);
  if (length > kLongest) return String::fromWChar(start, length);
  const std::wstring_view units(start, length);
  auto found = m_shared.find(units);
  if (found != m_shared.end()) return found->second;
  const String text = String::fromWChar(start, length);
  m_shared.emplace(units, text);
  return text;
}

void CJsonParser::skipToDocumentStart() {
  while (hasMore() && *m_next != L'{' && *m_next != L'[') ++m_next;
}

P<IVariant> CJsonParser::parseValue() {
  skipWhitespace();
  const wchar_t next = peekChar();
  switch (next) {
    case L'"':
      return parseString();
    case L'-':
    case L'0':
    case L'1':
    case L'2':
    case L'3':
    case L'4':
    case L'5':
    case L'6':
    case L'7':
    case L'8':
    case L'9':
      return parseNumber();
    case L't':
    case L'T':
    case L'f':
    case L'F':
      return parseBoolean();
    case L'n':
    case L'N':
      return parseNull();
    case L'[':
      return parseArray();
    case L'{':
      return parseObject();
    default:
      throw CJsonParserError(String(kUnknownValue));
  }
}

P<CVariantMap> CJsonParser::parseObject() {
  DepthGuard depth(m_depth);
  skipWhitespace();
  expectChar(L'{');
  P<CVariantMap> map = make<CVariantMap>();
  skipWhitespace();
  if (*m_next == L'}') {
    ++m_next;
    return map;
  }
  // The members are gathered first and put in key order at once.
  std::vector<CVariantMap::Member>& members = scratchMembers();
  for (;;) {
    skipWhitespace();
    String key = parseStringText();
    skipWhitespace();
    expectChar(L':');
    skipWhitespace();
    members.push_back(CVariantMap::Member{std::move(key), parseValue()});
    skipWhitespace();
    if (*m_next != L',') break;
    ++m_next;
  }
  skipWhitespace();
  expectChar(L'}');
  map->setAll(members);
  members.clear();
  return map;
}

P<CVariantArray> CJsonParser::parseArray() {
  DepthGuard depth(m_depth);
  skipWhitespace();
  expectChar(L'[');
  skipWhitespace();
  P<CVariantArray> array = make<CVariantArray>();
  if (*m_next == L']') {
    ++m_next;
    return array;
  }
  std::vector<P<IVariant>>& items = scratchItems();
  items.push_back(parseValue());
  skipWhitespace();
  while (*m_next == L',') {
    ++m_next;
    items.push_back(parseValue());
    skipWhitespace();
  }
  expectChar(L']');
  array->addAll(items);
  items.clear();
  return array;
}

// One scratch list per nesting level, kept between documents for its capacity.
namespace {
// A level's first list has room for the members of a usual object at once, rather
// than growing through a series of ever larger blocks.
const size_t kScratchRoom = 16;
}  // namespace

std::vector<CVariantMap::Member>& CJsonParser::scratchMembers() {
  if (m_scratchMembers.size() < static_cast<size_t>(m_depth)) m_scratchMembers.resize(m_depth);
  std::vector<CVariantMap::Member>& members = m_scratchMembers[m_depth - 1];
  members.clear();
  if (members.capacity() == 0) members.reserve(kScratchRoom);
  return members;
}

std::vector<P<IVariant>>& CJsonParser::scratchItems() {
  if (m_scratchItems.size() < static_cast<size_t>(m_depth)) m_scratchItems.resize(m_depth);
  std::vector<P<IVariant>>& items = m_scratchItems[m_depth - 1];
  items.clear();
  if (items.capacity() == 0) items.reserve(kScratchRoom);
  return items;
}

String CJsonParser::parseStringText(const wchar_t** runStart, const wchar_t** runEnd) {
  skipWhitespace();
  expectChar(L'"');
  if (peekChar() == L'"') {
    ++m_next;
    return String();
  }
  // A run without escapes is taken from the input in one piece.
  const wchar_t* const start = m_next;
  while (m_next < m_end && *m_next != L'"' && *m_next != L'\\') ++m_next;
  if (m_next < m_end && *m_next == L'"') {
    const String text = sharedText(start, m_next);
    if (runStart) *runStart = start;
    if (runEnd) *runEnd = m_next;
    ++m_next;
    return text;
  }
  m_units.assign(start, m_next);
  for (;;) {
    if (m_next >= m_end) throw CParseError(String(kUnexpectedEnd));
    const wchar_t unit = *m_next++;
    if (unit == L'\\') {
      if (m_next >= m_end) throw CJsonParserError(String(kUnexpectedEndMisspelt));
      const wchar_t escaped = *m_next++;
      switch (escaped) {
        case L'"':
        case L'/':
        case L'\\':
          m_units += escaped;
          break;
        case L'u':
        case L'U':
          m_units += parseUnicodeEscape();
          break;
        case L'b':
          m_units += L'\b';
          break;
        case L'f':
          m_units += L'\f';
          break;
        case L'n':
          m_units += L'\n';
          break;
        case L'r':
          m_units += L'\r';
          break;
        case L't':
          m_units += L'\t';
          break;
        default:
          throw CJsonParserError(String(kUnknownEscape) + String::fromWChar(&escaped, 1));
      }
    } else {
      m_units += unit;
    }
    if (peekChar() == L'"') {
      ++m_next;
      return String::fromWChar(m_units.data(), static_cast<int>(m_units.size()));
    }
  }
}

P<IVariant> CJsonParser::parseString() {
  const wchar_t* start = nullptr;
  const wchar_t* end = nullptr;
  const String text = parseStringText(&start, &end);
  const int kLongestShared = 32;
  if (start && end - start <= kLongestShared) return sharedStringValue(start, end);
  return make<CVariantString>(text);
}

wchar_t CJsonParser::parseUnicodeEscape() {
  if (m_end - m_next < 4) {
    m_next = m_end;
    throw CJsonParserError(String(kShortUnicodeEscape));
  }
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const wchar_t digit = *m_next++;
    value <<= 4;
    if (digit >= L'0' && digit <= L'9') {
      value |= digit - L'0';
    } else if (digit >= L'A' && digit <= L'F') {
      value |= digit - L'A' + 10;
    } else if (digit >= L'a' && digit <= L'f') {
      value |= digit - L'a' + 10;
    } else {
      m_next += 3 - i;
      throw CJsonParserError(String(kBadUnicodeEscape));
    }
  }
  return static_cast<wchar_t>(value);
}

namespace {

// An exponent this far beyond the number's own digits reaches zero or infinity long
// before; capping it there keeps its arithmetic from overflowing. The digits count in,
// so that a long run of zeros cannot outweigh a capped exponent.
const int64_t kExponentMargin = 100000;
const uint64_t kInt64Magnitude = uint64_t(1) << 63;

// The digits of a number text as they were read: the integer and fraction digits and
// the exponent, with their signs.
struct NumberDigits {
  bool negative = false;
  const wchar_t* integer = nullptr;
  const wchar_t* integerEnd = nullptr;
  const wchar_t* fraction = nullptr;
  const wchar_t* fractionEnd = nullptr;
  int64_t exponent = 0;
  bool exponentNegative = false;
};

// The decimal exponent of the number's leading digit, roughly: above 0 the number is at
// least 1, far below it tiny. It tells an overflow from an underflow.
int64_t leadingExponent(const NumberDigits& n) {
  const int64_t scale = n.exponentNegative ? -n.exponent : n.exponent;
  const wchar_t* digit = n.integer;
  while (digit != n.integerEnd && *digit == L'0') ++digit;
  if (digit != n.integerEnd) return (n.integerEnd - digit) + scale;
  int64_t zeros = 0;
  for (digit = n.fraction; digit != n.fractionEnd && *digit == L'0'; ++digit) ++zeros;
  return scale - zeros;
}

// The double nearest to the number, correctly rounded, so that a double printed in its
// shortest form reads back as the very same double. Too large a number raises; one too
// small for a double becomes a zero of its sign.
double nearestDouble(const NumberDigits& n) {
  // The number as an ASCII text for from_chars, on the stack when it is of a usual
  // length: one from the heap for each double would cost more than its reading. Beyond
  // the digits: the sign, a zero, the point, the 'e', its sign and the exponent's digits.
  const size_t room = (n.integerEnd - n.integer) + (n.fractionEnd - n.fraction) + 32;
  char onStack[128];
  std::unique_ptr<char[]> onHeap;
  char* const text =
      room <= sizeof onStack ? onStack : (onHeap.reset(new char[room]), onHeap.get());
  char* end = text;
  if (n.negative) *end++ = '-';
  if (n.integer == n.integerEnd) *end++ = '0';
  for (const wchar_t* d = n.integer; d != n.integerEnd; ++d) *end++ = static_cast<char>(*d);
  if (n.fraction != n.fractionEnd) {
    *end++ = '.';
    for (const wchar_t* d = n.fraction; d != n.fractionEnd; ++d) *end++ = static_cast<char>(*d);
  }
  *end++ = 'e';
  if (n.exponentNegative) *end++ = '-';
  end = std::to_chars(end, text + room, n.exponent).ptr;
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(text, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (leadingExponent(n) > 0) throw CJsonParserError(String(CJsonParser::kOutOfRange));
    return n.negative ? -0.0 : 0.0;
  }
  return value;
}

}  // namespace

P<IVariant> CJsonParser::parseNumber() {
  const wchar_t* const start = m_next;
  NumberDigits n;
  n.negative = isDigit() ? false : (*m_next == L'-' ? (++m_next, true) : false);

  // The integer part: exact while it fits 64 bits.
  uint64_t magnitude = 0;
  bool exact = true;
  n.integer = m_next;
  if (isZero()) {
    ++m_next;
  } else if (isDigit1to9()) {
    while (isDigit()) {
      const unsigned digit = *m_next++ - L'0';
      if (exact && magnitude <= (std::numeric_limits<uint64_t>::max() - digit) / 10) {
        magnitude = magnitude * 10 + digit;
      } else {
        exact = false;
      }
    }
  }
  n.integerEnd = m_next;

  bool hasFraction = false;
  if (hasMore() && *m_next == L'.') {
    ++m_next;
    hasFraction = true;
    n.fraction = m_next;
    while (isDigit()) ++m_next;
    n.fractionEnd = m_next;
  }

  bool hasExponent = false;
  if (hasMore() && (*m_next == L'e' || *m_next == L'E')) {
    ++m_next;
    hasExponent = true;
    if (hasMore() && *m_next == L'-') {
      ++m_next;
      n.exponentNegative = true;
    }
    if (hasMore() && *m_next == L'+') ++m_next;
    const int64_t cap = kExponentMargin + (n.integerEnd - n.integer) + (n.fractionEnd - n.fraction);
    while (isDigit()) {
      const int digit = *m_next++ - L'0';
      n.exponent = n.exponent >= cap ? cap : n.exponent * 10 + digit;
    }
  }

  // A plain integer keeps every bit when it fits 64 bits; a larger one becomes the
  // nearest double.
  const bool plainInteger = !hasFraction && !hasExponent;
  if (plainInteger && exact) {
    if (!n.negative && magnitude < kInt64Magnitude) {
      return sharedInteger(static_cast<int64_t>(magnitude));
    }
    if (n.negative && magnitude <= kInt64Magnitude) {
      return sharedInteger(static_cast<int64_t>(0 - magnitude));
    }
  }

  // A number written with a point or an exponent is a double, whole or not: that is
  // how doubles are printed, so each reads back as the double it was.
  const double value = nearestDouble(n);
  return sharedDouble(value, start, m_next);
}

P<IVariant> CJsonParser::sharedDouble(double value, const wchar_t* start, const wchar_t* end) {
  // Short number texts (0.5, 2.5, -1e3) repeat; long ones hardly ever.
  const int kLongestShared = 8;
  if (end - start > kLongestShared) return make<CVariantDouble>(value);
  const std::wstring_view text(start, end - start);
  auto found = m_sharedDoubles.find(text);
  if (found != m_sharedDoubles.end()) return found->second;
  P<IVariant> shared = make<CVariantDouble>(value);
  m_sharedDoubles.emplace(text, shared);
  return shared;
}

P<IVariant> CJsonParser::parseBoolean() {
  if (m_end - m_next < 4) {
    m_next = m_end;
    throw CEndOfStreamError();
  }
  const wchar_t* word = m_next;
  m_next += 4;
  if (word[0] == L't' && word[1] == L'r' && word[2] == L'u' && word[3] == L'e') {
    return sharedBoolean(true);
  }
  if (word[0] == L'f' && word[1] == L'a' && word[2] == L'l' && word[3] == L's' && hasMore() &&
      *m_next == L'e') {
    ++m_next;
    return sharedBoolean(false);
  }
  throw CJsonParserError(String(kBadBoolean));
}

P<IVariant> CJsonParser::parseNull() {
  try {
    expectCharIgnoreCase(L'n');
    expectCharIgnoreCase(L'u');
    expectCharIgnoreCase(L'l');
    expectCharIgnoreCase(L'l');
  } catch (const CParseError& error) {
    throw CJsonParserError(error.getDescription());
  }
  if (!m_sharedNull) m_sharedNull = make<CVariantNull>();
  return m_sharedNull;
}

}  // namespace vemo
