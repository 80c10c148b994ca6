#include "vemo/CStringFormat.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/RuntimePrint.h"

namespace vemo {

namespace {

const char kGoToNextFormatField[] = "CStringFormat::goToNextFormatField";
const char kDoInt[] = "CStringFormat::doInt";
const char kDoChar[] = "CStringFormat::doChar";
const char kDoDouble[] = "CStringFormat::doDouble";
const char kDoString[] = "CStringFormat::doString";

const char kTooManyFlags[] = "too many field flags specified in '";
const char kInvalidFormat[] = "invalid format string in '";
const char kMismatch[] = "argument does not match the field's format specification for '";
const char kExpectedWidth[] = "expected integer value (field width) in '";
const char kExpectedPrecision[] = "expected integer value (field precision) in '";
const char kWidthOutOfRange[] = "field width out of range in '";
const char kPrecisionOutOfRange[] = "field precision out of range in '";
const char kNotAllPushed[] = "CStringFormat: not all parameters have been pushed in yet.";

const int kMaxFlags = 5;

bool isFlag(int c) { return c == '-' || c == '+' || c == '0' || c == ' ' || c == '#'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

int64_t countDigits(uint64_t magnitude, unsigned base) {
  int64_t n = 0;
  for (; magnitude != 0; magnitude /= base) ++n;
  return n;
}

char* fill(char* out, char c, int64_t count) {
  std::memset(out, c, static_cast<size_t>(count));
  return out + count;
}

}  // namespace

CStringFormat::CStringFormat(const String& format)
    : m_format(format),
      m_position(StringPos::begin()),
      m_result(L""),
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
      m_outputBuffer(nullptr),
      m_outputCapacity(0) {
  goToNextFormatField();
}

CStringFormat::~CStringFormat() { delete[] m_outputBuffer; }

// ---- pushes ----

CStringFormat& CStringFormat::doInt(int64_t value, bool isSigned) {
  if (fillPendingNumber(value)) return *this;
  switch (m_fieldType) {
    case kIntegerField:
      renderInteger(value, isSigned);
      break;
    case kRealField:
      renderReal(isSigned ? static_cast<double>(value)
                          : static_cast<double>(static_cast<uint64_t>(value)));
      break;
    case kCharField:
      return doChar(static_cast<uint32_t>(value));
    default:
      throwMismatch(kDoInt);
  }
  goToNextFormatField();
  return *this;
}

CStringFormat& CStringFormat::doChar(uint32_t codePoint) {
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
  if (value > INT_MAX) {
    throwError(kDoInt, m_widthPending ? kWidthOutOfRange : kPrecisionOutOfRange);
  }
  int number = value < 0 ? 0 : static_cast<int>(value);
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
  return m_result;
}

// ---- the field parser ----

void CStringFormat::goToNextFormatField() {
  if (m_position.isEnd()) return;
  resetField();
  StringPos start = m_position;
  StringPos found = m_format->find('%', start);
  // "%%" stands for one percent sign and starts no field.
  while (!found.isEnd() && m_format.charAt(found.charIndex + 1) == '%') {
    appendLiteral(start, found);
    m_result = m_result.append("%");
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

void CStringFormat::resetField() {
  m_fieldType = kNoField;
  m_conversion = 0;
  m_widthPending = false;
  m_precisionPending = false;
  m_width = -1;
  m_precision = -1;
  m_zeroPad = m_leftAlign = m_alternate = m_plusSign = m_blankSign = false;
  m_cFormat[0] = '%';
  m_cFormatLength = 1;
}

void CStringFormat::appendLiteral(StringPos from, StringPos to) {
  if (from == to) return;
  if (to.isEnd() && from.charIndex >= m_format.getLength()) return;
  m_result = m_result.append(m_format.substringByPosition(from, to));
}

void CStringFormat::parseField(StringPos pos) {
  int c = m_format->nextChar(&pos);
  for (int flags = 0; isFlag(c); ++flags) {
    if (flags == kMaxFlags) throwError(kGoToNextFormatField, kTooManyFlags);
    m_leftAlign |= c == '-';
    m_plusSign |= c == '+';
    m_zeroPad |= c == '0';
    m_blankSign |= c == ' ';
    m_alternate |= c == '#';
    m_cFormat[m_cFormatLength++] = static_cast<char>(c);
    c = m_format->nextChar(&pos);
  }
  if (c == '*') {
    m_widthPending = true;
    c = m_format->nextChar(&pos);
  } else if (c >= '1' && c <= '9') {
    m_width = parseNumber(&c, &pos);
  }
  if (c == '.') {
    c = m_format->nextChar(&pos);
    if (c == '*') {
      m_precisionPending = true;
      c = m_format->nextChar(&pos);
    } else {
      m_precision = parseNumber(&c, &pos);
    }
  }
  // Length modifiers: the kind of push decides the argument's type.
  switch (c) {
    case 'L':
    case 'j':
    case 't':
    case 'z':
      c = m_format->nextChar(&pos);
      break;
    case 'l':
    case 'h': {
      int modifier = c;
      c = m_format->nextChar(&pos);
      if (c == modifier) c = m_format->nextChar(&pos);
      break;
    }
    case 'I':
      if (m_format->nextChar(&pos) != '6' || m_format->nextChar(&pos) != '4') {
        throwError(kGoToNextFormatField, kInvalidFormat);
      }
      c = m_format->nextChar(&pos);
      break;
    default:
      break;
  }
  setFieldType(c);
  m_conversion = static_cast<char>(c);
  m_position = pos;
}

int CStringFormat::parseNumber(int* c, StringPos* pos) {
  int64_t value = 0;
  for (; isDigit(*c); *c = m_format->nextChar(pos)) {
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
  const bool signedConversion = !hex && !octal && isSigned;
  const unsigned base = hex ? 16 : octal ? 8 : 10;
  uint64_t magnitude = static_cast<uint64_t>(value);
  const bool negative = signedConversion && value < 0;
  if (negative) magnitude = 0 - magnitude;

  int64_t digits = countDigits(magnitude, base);
  if (m_precision < 0) {
    if (digits == 0) digits = 1;
  } else if (m_precision > digits) {
    digits = m_precision;
  }
  const int prefix = !m_alternate ? 0 : hex ? 2 : octal ? 1 : 0;
  digits += prefix;  // the width counts the prefix, not the sign
  int64_t leftPad = 0;
  int64_t rightPad = 0;
  if (m_width > digits) {
    if (m_leftAlign) {
      rightPad = m_width - digits;
    } else if (m_zeroPad) {
      digits = m_width;
    } else {
      leftPad = m_width - digits;
    }
  }
  reserveOutput(static_cast<uint64_t>(leftPad + rightPad + digits + 2));

  char* out = fill(m_outputBuffer, ' ', leftPad);
  if (signedConversion) {
    if (negative) {
      *out++ = '-';
    } else if (m_plusSign) {
      *out++ = '+';
    } else if (m_blankSign) {
      *out++ = ' ';
    }
  }
  if (prefix > 0) {
    *out++ = '0';
    if (hex) *out++ = m_conversion;
    digits -= prefix;
  }
  const char* digitChars = m_conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
  for (int64_t i = digits - 1; i >= 0; --i) {
    out[i] = digitChars[magnitude % base];
    magnitude /= base;
  }
  out = fill(out + digits, ' ', rightPad);
  *out = 0;
  m_result = m_result.append(static_cast<const char*>(m_outputBuffer));
}

void CStringFormat::renderChar(uint32_t codePoint) {
  if (codePoint > 127) {
    // Beyond ASCII the runtime's narrow printing cannot help: render it as a text.
    m_fieldType = kTextField;
    unsigned int text[2] = {codePoint, 0};
    renderText(String(text));
    return;
  }
  completeCFormat('c');
  reserveOutput(static_cast<uint64_t>(std::max(m_width, 1)) + 21);
  const int written =
      runtimePrint(m_outputBuffer, m_outputCapacity, m_cFormat, static_cast<int>(codePoint));
  if (codePoint == 0 && written > 0) {
    // The character itself adds nothing, but its padding shows on either side.
    char* end = std::remove(m_outputBuffer, m_outputBuffer + written, '\0');
    *end = 0;
  }
  m_result = m_result.append(static_cast<const char*>(m_outputBuffer));
}

void CStringFormat::renderReal(double value) {
  completeCFormat(m_conversion);
  const bool exponential = m_conversion == 'e' || m_conversion == 'E';
  const int64_t base = exponential ? 1 : 308;
  const int64_t digits = base + (m_precision < 0 ? 20 : m_precision) + 1;
  int64_t bound = std::max<int64_t>(m_width, digits);
  if (m_conversion != 'f') bound += 21;
  reserveOutput(static_cast<uint64_t>(bound) + 21);
  runtimePrint(m_outputBuffer, m_outputCapacity, m_cFormat, value);
  m_result = m_result.append(static_cast<const char*>(m_outputBuffer));
}

void CStringFormat::renderText(const String& text) {
  const int length = text.getLength();
  if (m_precision >= 0 && m_precision < length) {
    // A cut text gets no padding, whatever the width.
    m_result = m_result.append(text.substring(0, m_precision));
    return;
  }
  const int64_t padCount = m_width > length ? m_width - length : 0;
  if (padCount == 0) {
    m_result = m_result.append(text);
    return;
  }
  const std::string padding(static_cast<size_t>(padCount), m_zeroPad ? '0' : ' ');
  if (m_leftAlign) {
    m_result = m_result.append(text).append(padding.c_str());
  } else {
    m_result = m_result.append(padding.c_str()).append(text);
  }
}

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
  char* grown = new char[static_cast<size_t>(size)];
  delete[] m_outputBuffer;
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
  if (m_widthPending) throwError(method, kExpectedWidth);
  if (m_precisionPending) throwError(method, kExpectedPrecision);
  if (m_fieldType != fieldType) throwMismatch(method);
}

}  // namespace vemo
