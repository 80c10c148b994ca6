#include "vemo/CJsonPrinter.h"

#include <typeinfo>

#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantNull.h"
#include "vemo/CVariantString.h"
#include "vemo/DoubleText.h"
#include "vemo/RuntimePrint.h"

namespace vemo {

namespace {

// Appends the text's UTF-16 units with the JSON escapes applied.
void appendEscaped(std::wstring& out, const String& text) {
  const String wide = String::toWChar(text);
  const wchar_t* units = static_cast<const wchar_t*>(wide.getData());
  const int count = wide.getByteLength() / 2;
  for (int i = 0; i < count; ++i) {
    const wchar_t unit = units[i];
    switch (unit) {
      case L'\\':
        out += L"\\\\";
        break;
      case L'"':
        out += L"\\\"";
        break;
      case L'\b':
        out += L"\\b";
        break;
      case L'\f':
        out += L"\\f";
        break;
      case L'\n':
        out += L"\\n";
        break;
      case L'\r':
        out += L"\\r";
        break;
      case L'\t':
        out += L"\\t";
        break;
      case L'\0':
        // A zero unit would end the text for the parser.
        out += L"\\u0000";
        break;
      default:
        out += unit;
    }
  }
}

// The units as a UTF-8 string when they are well-formed UTF-16 (the JSON files are
// UTF-8, so writing them needs no further conversion); else as a UTF-16 string.
String textOf(const std::wstring& units) {
  std::string bytes;
  bytes.reserve(units.size() + units.size() / 8);
  const size_t count = units.size();
  for (size_t i = 0; i < count; ++i) {
    unsigned unit = units[i];
    if (unit < 0x80) {
      bytes += static_cast<char>(unit);
    } else if (unit < 0x800) {
      bytes += static_cast<char>(0xC0 | (unit >> 6));
      bytes += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0xD800 || unit >= 0xE000) {
      bytes += static_cast<char>(0xE0 | (unit >> 12));
      bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (unit & 0x3F));
    } else if (unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      const unsigned codePoint = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00);
      bytes += static_cast<char>(0xF0 | (codePoint >> 18));
      bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
      return String::fromWChar(units.data(), static_cast<int>(count));
    }
  }
  return String::fromUTF8Bytes(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

CJsonPrinter::CJsonPrinter(bool pretty) : m_pretty(pretty) {}

String CJsonPrinter::print(const P<IVariant>& value) {
  m_out.clear();
  m_indent.clear();
  printValue(value);
  String text = textOf(m_out);
  m_out.clear();
  m_out.shrink_to_fit();
  return text;
}

String CJsonPrinter::escapeString(const String& text) {
  std::wstring out;
  appendEscaped(out, text);
  return String::fromWChar(out.data(), static_cast<int>(out.size()));
}

void CJsonPrinter::printValue(IVariant* value) {
  if (!value) return;
  // The exact classes first, reached through the whole object: far cheaper than the
  // casts below, which serve subclasses.
  const std::type_info& type = typeid(*value);
  void* whole = dynamic_cast<void*>(value);
  if (type == typeid(CVariantMap)) return printObject(static_cast<CVariantMap*>(whole));
  if (type == typeid(CVariantArray)) return printArray(static_cast<CVariantArray*>(whole));
  if (type == typeid(CVariantString))
    return printString(static_cast<CVariantString*>(whole)->get());
  if (type == typeid(CVariantInt64)) return printNumber(static_cast<CVariantInt64*>(whole)->get());
  if (type == typeid(CVariantDouble))
    return printNumber(static_cast<CVariantDouble*>(whole)->get());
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

void CJsonPrinter::openContainer(wchar_t bracket) {
  m_out += bracket;
  if (m_pretty) {
    m_out += L'\n';
    m_indent += L'\t';
  }
}

void CJsonPrinter::startEntry(int index) {
  if (index > 0) {
    m_out += L',';
    if (m_pretty) m_out += L'\n';
  }
  if (m_pretty) m_out += m_indent;
}

void CJsonPrinter::closeContainer(wchar_t bracket) {
  if (m_pretty) {
    m_indent.pop_back();
    m_out += L'\n';
    m_out += m_indent;
  }
  m_out += bracket;
}

void CJsonPrinter::printObject(CVariantMap* map) {
  openContainer(L'{');
  const int count = map->getCount();
  for (int i = 0; i < count; ++i) {
    startEntry(i);
    m_out += L'"';
    appendEscaped(m_out, map->getKeyAt(i));
    m_out += m_pretty ? L"\": " : L"\":";
    printValue(map->getValueAt(i));
  }
  closeContainer(L'}');
}

void CJsonPrinter::printArray(CVariantArray* array) {
  openContainer(L'[');
  const int count = array->getCount();
  for (int i = 0; i < count; ++i) {
    startEntry(i);
    printValue(array->get(i));
  }
  closeContainer(L']');
}

void CJsonPrinter::printString(const String& text) {
  m_out += L'"';
  appendEscaped(m_out, text);
  m_out += L'"';
}

void CJsonPrinter::printNumber(int64_t value) {
  wchar_t digits[24];
  int next = 24;
  // The magnitude as unsigned, so that the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : value;
  do {
    digits[--next] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) digits[--next] = L'-';
  m_out.append(digits + next, digits + 24);
}

void CJsonPrinter::printNumber(double value) {
  wchar_t text[kRoundTripDoubleChars];
  m_out.append(text, formatRoundTripDouble(value, text));
}

void CJsonPrinter::printBoolean(bool value) { append(value ? "true" : "false"); }

void CJsonPrinter::printNull() { append("null"); }

void CJsonPrinter::append(const char* text) {
  while (*text) m_out += static_cast<wchar_t>(*text++);
}

String printJson(const P<IVariant>& value, bool pretty) {
  P<CJsonPrinter> printer = make<CJsonPrinter>(pretty);
  return printer->print(value);
}

}  // namespace vemo
