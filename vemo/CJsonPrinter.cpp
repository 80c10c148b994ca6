#include "vemo/CJsonPrinter.h"

#include <cstring>
#include <typeinfo>

#include "vemo/CString.h"
#include "vemo/CUTF8CharEncoding.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantNull.h"
#include "vemo/CVariantString.h"
#include "vemo/DoubleText.h"
#include "vemo/ICharEncoding.h"

namespace vemo {

namespace {

const char kHexDigits[] = "0123456789abcdef";

inline bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit < 0xDC00; }
inline bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Writes the JSON form of an ASCII unit that needs an escape, or the unit itself.
char* writeAscii(char* out, unsigned unit) {
  char escaped = 0;
  switch (unit) {
    case '\\':
    case '"':
      escaped = static_cast<char>(unit);
      break;
    case '\b':
      escaped = 'b';
      break;
    case '\f':
      escaped = 'f';
      break;
    case '\n':
      escaped = 'n';
      break;
    case '\r':
      escaped = 'r';
      break;
    case '\t':
      escaped = 't';
      break;
    case 0:
      // A zero unit would end the text for the parser.
      for (const char* c = "\\u0000"; *c; ++c) *out++ = *c;
      return out;
    default:
      *out++ = static_cast<char>(unit);
      return out;
  }
  *out++ = '\\';
  *out++ = escaped;
  return out;
}

// Writes the code point (below U+10000) as two or three UTF-8 bytes.
char* writeMultiByte(char* out, unsigned codePoint) {
  if (codePoint < 0x800) {
    *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
  } else {
    *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
    *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  return out;
}

char* writeSurrogatePair(char* out, unsigned high, unsigned low) {
  const unsigned codePoint = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
  *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
  return out;
}

char* writeUnicodeEscape(char* out, unsigned unit) {
  *out++ = '\\';
  *out++ = 'u';
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHexDigits[(unit >> shift) & 0xF];
  return out;
}

// The UTF-16 units of bytes this printer wrote: UTF-8, lone surrogates in their
// three-byte form.
String wideOf(const char* bytes, size_t size) {
  std::wstring units;
  units.reserve(size);
  const unsigned char* next = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = next + size;
  while (next < end) {
    const unsigned lead = *next++;
    if (lead < 0x80) {
      units += static_cast<wchar_t>(lead);
    } else if (lead < 0xE0) {
      units += static_cast<wchar_t>(((lead & 0x1F) << 6) | (next[0] & 0x3F));
      next += 1;
    } else if (lead < 0xF0) {
      units +=
          static_cast<wchar_t>(((lead & 0x0F) << 12) | ((next[0] & 0x3F) << 6) | (next[1] & 0x3F));
      next += 2;
    } else {
      const unsigned codePoint = (((lead & 0x07) << 18) | ((next[0] & 0x3F) << 12) |
                                  ((next[1] & 0x3F) << 6) | (next[2] & 0x3F)) -
                                 0x10000;
      units += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
      units += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
      next += 3;
    }
  }
  return String::fromWChar(units.data(), static_cast<int>(units.size()));
}

}  // namespace

void CJsonPrinter::Bytes::put(const char* text, size_t count) {
  std::memcpy(room(count), text, count);
  m_size += count;
}

void CJsonPrinter::Bytes::grow(size_t count) {
  // At least doubling, so that the copying into the new room costs little in all.
  const size_t kSmallest = 4096;
  size_t room = m_capacity < kSmallest ? kSmallest : 2 * m_capacity;
  if (room - m_size < count) room = m_size + count;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[room]);
  if (m_size) std::memcpy(buffer.get(), m_buffer.get(), m_size);
  m_buffer = std::move(buffer);
  m_capacity = room;
}

std::string CJsonPrinter::Bytes::take() {
  std::string bytes(data(), m_size);
  discard();
  return bytes;
}

void CJsonPrinter::Bytes::discard() {
  m_buffer.reset();
  m_capacity = 0;
  m_size = 0;
}

unsigned char* CJsonPrinter::Bytes::releaseTerminated() {
  put('\0');
  m_capacity = 0;
  m_size = 0;
  return m_buffer.release();
}

CJsonPrinter::CJsonPrinter(bool pretty) : m_pretty(pretty) {}

void CJsonPrinter::printRoot(IVariant* value, LoneSurrogates loneSurrogates, IOutStream* stream) {
  m_out.clear();
  m_indent.clear();
  m_loneSurrogates = loneSurrogates;
  m_sawLoneSurrogate = false;
  m_continuationBytes = 0;
  m_stream = stream;
  printValue(value);
  m_stream = nullptr;
}

String CJsonPrinter::print(const P<IVariant>& value) {
  printRoot(value, LoneSurrogates::kThreeBytes, nullptr);
  if (m_sawLoneSurrogate) {
    const String text = wideOf(m_out.data(), m_out.size());
    m_out.discard();
    return text;
  }
  const int size = static_cast<int>(m_out.size());
  const int characters = static_cast<int>(m_out.size() - m_continuationBytes);
  // The text takes the buffer only where that holds at most as much again as the text
  // (the room made for a long text's escapes may be far more): a text never keeps more
  // than twice its bytes.
  if (m_out.capacity() - m_out.size() > m_out.size()) {
    const String text(
        make<CString>(m_out.data(), size, characters, true, getUTF8CharEncoding(), CString::kCopy));
    m_out.discard();
    return text;
  }
  // Held here until the string has adopted it: making the string may fail.
  std::unique_ptr<unsigned char[]> bytes(m_out.releaseTerminated());
  String text(
      make<CString>(bytes.get(), size, characters, true, getUTF8CharEncoding(), CString::kAdopt));
  bytes.release();
  return text;
}

std::string CJsonPrinter::printUTF8(const P<IVariant>& value) {
  printRoot(value, LoneSurrogates::kEscaped, nullptr);
  return m_out.take();
}

void CJsonPrinter::printTo(const P<IVariant>& value, IOutStream* stream) {
  printRoot(value, LoneSurrogates::kEscaped, stream);
  stream->write(m_out.data(), static_cast<int>(m_out.size()));
  m_out.clear();
}

void CJsonPrinter::passOnPrinted() {
  // Pieces of this size keep the buffer small without many calls.
  const size_t kPieceSize = 64 * 1024;
  if (!m_stream || m_out.size() < kPieceSize) return;
  m_stream->write(m_out.data(), static_cast<int>(m_out.size()));
  m_out.clear();
}

String CJsonPrinter::escapeString(const String& text) {
  CJsonPrinter printer(false);
  printer.m_loneSurrogates = LoneSurrogates::kThreeBytes;
  printer.appendEscaped(text);
  return wideOf(printer.m_out.data(), printer.m_out.size());
}

void CJsonPrinter::appendEscaped(const String& text) {
  // Wide texts (all that the parser makes) are read in place.
  if (text->isEncoding(kUTF16EncodingId)) return appendEscaped(text.get());
  const String wide = String::toWChar(text);
  appendEscaped(wide.get());
}

// Writes the UTF-16 units as UTF-8 with the JSON escapes applied.
void CJsonPrinter::appendEscaped(IString* wide) {
  const wchar_t* const units = static_cast<const wchar_t*>(wide->getData());
  const size_t count = wide->getByteLength() / 2;
  const size_t kLongestForm = 6;  // a u escape
  char* out = m_out.room(count * kLongestForm);
  // A character of several bytes counts the bytes that continue it.
  const auto counted = [this](char* from, char* to) {
    m_continuationBytes += to - from - 1;
    return to;
  };
  for (size_t i = 0; i < count; ++i) {
    const unsigned unit = units[i];
    if (unit < 0x80) {
      if (unit >= 0x20 && unit != '"' && unit != '\\') {
        *out++ = static_cast<char>(unit);
      } else {
        out = writeAscii(out, unit);
      }
    } else if (unit < 0xD800 || unit >= 0xE000) {
      out = counted(out, writeMultiByte(out, unit));
    } else if (isHighSurrogate(unit) && i + 1 < count && isLowSurrogate(units[i + 1])) {
      out = counted(out, writeSurrogatePair(out, unit, units[i + 1]));
      ++i;
    } else {
      m_sawLoneSurrogate = true;
      out = m_loneSurrogates == LoneSurrogates::kEscaped ? writeUnicodeEscape(out, unit)
                                                         : counted(out, writeMultiByte(out, unit));
    }
  }
  m_out.used(out);
}

void CJsonPrinter::printValue(IVariant* value) {
  if (!value || printExactKind(value)) return;
  // Subclasses of the kinds.
  if (CVariantMap* map = dynamic_cast<CVariantMap*>(value)) return printObject(map);
  if (CVariantArray* array = dynamic_cast<CVariantArray*>(value)) return printArray(array);
  if (CVariantString* text = dynamic_cast<CVariantString*>(value)) return printString(text->get());
  if (CVariantInt64* number = dynamic_cast<CVariantInt64*>(value)) {
    return printNumber(number->get());
  }
  if (CVariantBoolean* flag = dynamic_cast<CVariantBoolean*>(value)) {
    return printBoolean(flag->get());
  }
  if (CVariantDouble* number = dynamic_cast<CVariantDouble*>(value)) {
    return printNumber(number->get());
  }
  if (dynamic_cast<CVariantNull*>(value)) return printNull();
}

bool CJsonPrinter::printExactKind(IVariant* value) {
  // The type records compared by address, reached through the whole object: far
  // cheaper than comparing their names or the casts above. A class whose record lives
  // in another module goes the casts' way.
  const std::type_info* const type = &typeid(*value);
  void* const whole = dynamic_cast<void*>(value);
  if (type == &typeid(CVariantString)) {
    printString(static_cast<CVariantString*>(whole)->held());
  } else if (type == &typeid(CVariantMap)) {
    printObject(static_cast<CVariantMap*>(whole));
  } else if (type == &typeid(CVariantInt64)) {
    printNumber(static_cast<CVariantInt64*>(whole)->held());
  } else if (type == &typeid(CVariantDouble)) {
    printNumber(static_cast<CVariantDouble*>(whole)->held());
  } else if (type == &typeid(CVariantArray)) {
    printArray(static_cast<CVariantArray*>(whole));
  } else if (type == &typeid(CVariantBoolean)) {
    printBoolean(static_cast<CVariantBoolean*>(whole)->held());
  } else if (type == &typeid(CVariantNull)) {
    printNull();
  } else {
    return false;
  }
  return true;
}

void CJsonPrinter::openContainer(char bracket) {
  m_out.put(bracket);
  if (m_pretty) {
    m_out.put('\n');
    m_indent += '\t';
  }
}

void CJsonPrinter::startEntry(int index) {
  if (index > 0) {
    m_out.put(',');
    if (m_pretty) m_out.put('\n');
  }
  if (m_pretty) m_out.put(m_indent.data(), m_indent.size());
}

void CJsonPrinter::closeContainer(char bracket) {
  if (m_pretty) {
    m_indent.pop_back();
    m_out.put('\n');
    m_out.put(m_indent.data(), m_indent.size());
  }
  m_out.put(bracket);
}

void CJsonPrinter::printObject(CVariantMap* map) {
  openContainer('{');
  const int count = map->getCount();
  for (int i = 0; i < count; ++i) {
    startEntry(i);
    m_out.put('"');
    appendEscaped(map->getKeyAt(i));
    m_out.put("\": ", m_pretty ? 3 : 2);
    printValue(map->getValueAt(i));
    passOnPrinted();
  }
  closeContainer('}');
}

void CJsonPrinter::printArray(CVariantArray* array) {
  openContainer('[');
  const int count = array->getCount();
  for (int i = 0; i < count; ++i) {
    startEntry(i);
    printValue(array->get(i));
    passOnPrinted();
  }
  closeContainer(']');
}

void CJsonPrinter::printString(const String& text) {
  m_out.put('"');
  appendEscaped(text);
  m_out.put('"');
}

void CJsonPrinter::printNumber(int64_t value) {
  char digits[24];
  char* const end = digits + sizeof(digits);
  char* next = end;
  // The magnitude as unsigned, so that the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
  // Nine digits at a time: a 64-bit division is a library call on 32-bit machines, a
  // 32-bit one is not.
  const uint32_t kNineDigits = 1000000000;
  while (magnitude >= kNineDigits) {
    uint32_t low = static_cast<uint32_t>(magnitude % kNineDigits);
    magnitude /= kNineDigits;
    for (int i = 0; i < 9; ++i, low /= 10) *--next = static_cast<char>('0' + low % 10);
  }
  uint32_t high = static_cast<uint32_t>(magnitude);
  do {
    *--next = static_cast<char>('0' + high % 10);
    high /= 10;
  } while (high);
  if (value < 0) *--next = '-';
  m_out.put(next, end - next);
}

void CJsonPrinter::printNumber(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  RecentDouble& recent = recentDouble(bits);
  if (recent.length == 0 || recent.bits != bits) {
    recent.bits = bits;
    recent.length = formatRoundTripDouble(value, recent.text);
  }
  m_out.put(recent.text, recent.length);
}

CJsonPrinter::RecentDouble& CJsonPrinter::recentDouble(uint64_t bits) {
  // Round values differ in their high bits only: fold them all into the index.
  uint32_t folded = static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits);
  folded ^= folded >> 16;
  folded ^= folded >> 8;
  return m_recentDoubles[(folded ^ (folded >> 4)) % kRecentDoubles];
}

void CJsonPrinter::printBoolean(bool value) {
  if (value) {
    m_out.put("true", 4);
  } else {
    m_out.put("false", 5);
  }
}

void CJsonPrinter::printNull() { m_out.put("null", 4); }

String printJson(const P<IVariant>& value, bool pretty) {
  P<CJsonPrinter> printer = make<CJsonPrinter>(pretty);
  return printer->print(value);
}

}  // namespace vemo
