#pragma once
#include <cstdint>
#include <string>

#include "vemo/CObject.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantMap.h"
#include "vemo/IVariant.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Writes a tree of variants as JSON text, compact (no white space) or pretty (one
// entry per line, indented by tabs). Map entries come in key order; no line break
// follows the last bracket. A printer prints one tree at a time.
class CJsonPrinter : public CObject {
 public:
  explicit CJsonPrinter(bool pretty);

  // The JSON text of the value and everything below it; an empty text for no value or
  // a value of no known kind.
  String print(const P<IVariant>& value);

  // The text with backslash, quote, backspace, form feed, line break, carriage return
  // and tab escaped, and a zero unit as a u escape (it would end the text when read);
  // nothing else.
  static String escapeString(const String& text);

 private:
  void printValue(IVariant* value);
  void printObject(CVariantMap* map);
  void printArray(CVariantArray* array);
  void printString(const String& text);
  void printNumber(int64_t value);
  void printNumber(double value);
  void printBoolean(bool value);
  void printNull();
  // Opens a container: its bracket and, pretty, a line break and one more tab.
  void openContainer(wchar_t bracket);
  // Starts entry number index of the open container.
  void startEntry(int index);
  void closeContainer(wchar_t bracket);
  void append(const char* text);

  bool m_pretty;
  std::wstring m_indent;
  std::wstring m_out;
};

// Prints the value with a printer of its own.
String printJson(const P<IVariant>& value, bool pretty);

}  // namespace vemo
