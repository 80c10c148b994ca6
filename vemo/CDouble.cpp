/*
 * Converts between doubles and text, accepting both plain and locale-specific number symbols.
 * Parsing fetches the locale's symbols, rewrites the plain ones into them, lets atof compute the
 * value and then scans the same text separately to count its characters. That scan is also what
 * detects missing digits, since atof just returns zero for them. The strict parse compares the
 * count with the full length.
 */
#include "vemo/CDouble.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vemo/CParseError.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/RuntimePrint.h"

namespace vemo {

namespace {

[[noreturn]] void throwDoubleParseError() {
  throw CParseError(
      localize(String("vemo.CDouble.parseError"), String("Error parsing floating point value.")));
}

// The current locale's number symbols, with the C defaults where the locale has none.
struct NumberSymbols {
  std::string plus;
  std::string minus;
  std::string point;

  static NumberSymbols current() {
    const lconv* conv = std::localeconv();
    return NumberSymbols{orDefault(conv->positive_sign, "+"), orDefault(conv->negative_sign, "-"),
                         orDefault(conv->decimal_point, ".")};
  }
  static std::string orDefault(const char* symbol, const char* fallback) {
    // An empty symbol must not get through: takes would match it everywhere without advancing, and
    // replaceAll would search for an empty string.
    return symbol && *symbol ? symbol : fallback;
  }
};

void replaceAll(std::string* text, const std::string& from, const std::string& to) {
  if (from == to) return;
  // The search resumes behind the inserted text, so a replacement that contains the searched
  // symbol is not replaced again.
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

bool takes(const std::string& text, size_t* at, const std::string& symbol) {
  // The position may equal the text's length; the comparison then fails, because symbols are never
  // empty.
  if (text.compare(*at, symbol.size(), symbol) != 0) return false;
  *at += symbol.size();
  return true;
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

int countDigits(const std::string& text, size_t* at) {
  int n = 0;
  for (; *at < text.size() && isAsciiDigit(text[*at]); ++*at) ++n;
  return n;
}

bool isExponentMark(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// The characters of the number at the start of the text (the locale's symbols count
// one character each); throws when the mantissa has no digit.
int countNumber(const std::string& text, const NumberSymbols& symbols) {
  // Byte position and character count are kept apart because a locale symbol may take several
  // bytes. For "-1.5e3x" the count is 6: sign, digit, point, digit, mark and digit.
  size_t at = 0;
  int count = 0;
  if (takes(text, &at, symbols.minus) || takes(text, &at, symbols.plus)) ++count;
  const int integerDigits = countDigits(text, &at);
  count += integerDigits;
  int fractionDigits = 0;
  if (takes(text, &at, symbols.point)) {
    ++count;
    fractionDigits = countDigits(text, &at);
    count += fractionDigits;
  }
  if (integerDigits == 0 && fractionDigits == 0) throwDoubleParseError();
  if (at < text.size() && isExponentMark(text[at])) {
    ++at;
    ++count;
    if (takes(text, &at, symbols.minus) || takes(text, &at, symbols.plus)) ++count;
    count += countDigits(text, &at);
  }
  return count;
}

}  // namespace

double CDouble::parsePrefix(const String& text, int* count) {
  const NumberSymbols symbols = NumberSymbols::current();
  const int first = text.charAt(0);
  // atof would skip a leading blank that the count does not cover, so it is refused here.
  if (first == ' ' || first == '\t') throwDoubleParseError();
  const String narrow = String::toCodePageZ(text);
  std::string number(static_cast<const char*>(narrow.getData()));
  // Written with ".", "-" and "+" whatever the locale; its own symbols pass as well.
  replaceAll(&number, ".", symbols.point);
  replaceAll(&number, "-", symbols.minus);
  replaceAll(&number, "+", symbols.plus);
  const double value = std::atof(number.c_str());
  const int characters = countNumber(number, symbols);
  if (count) *count = characters;
  return value;
}

double CDouble::parse(const String& text) {
  int count = 0;
  const double value = parsePrefix(text, &count);
  // Trailing text fails here: "1.5x" gives a count of 3 against a length of 4.
  if (count != text.getLength()) throwDoubleParseError();
  return value;
}

String CDouble::toString(double value) {
  wchar_t buffer[32];
  // "%g" keeps six significant digits, so 1234567 becomes "1.23457e+06" and parsing that text does
  // not restore the value.
  runtimePrint(buffer, 32, L"%g", value);
  return String::fromWChar(buffer);
}

}  // namespace vemo
