#pragma once
#include <cstddef>
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/String.h"
#include "vemo/StringPos.h"

namespace vemo {

// A printf-like formatter fed one argument at a time. The constructor copies the
// literal text up to the first field and parses that field; each push renders the
// waiting field and moves on to the next one, so the result grows as the arguments
// arrive:
//
//   CStringFormat f("'%d' (%s)");
//   f.doInt(code).doString(text);
//   String line = f.getResult();
//
// Integer and text fields are rendered here (the '#' prefix and the '0' flag behave a
// little differently from C); real fields and ASCII character fields go through the C
// runtime. Length modifiers are read and ignored: the kind of push decides the type.
class CStringFormat : public CObject {
 public:
  explicit CStringFormat(const String& format);
  ~CStringFormat() override;
  CStringFormat(const CStringFormat&) = delete;
  CStringFormat& operator=(const CStringFormat&) = delete;

  CStringFormat& doInt(int64_t value, bool isSigned = true);
  CStringFormat& doChar(uint32_t codePoint);
  CStringFormat& doDouble(double value);
  CStringFormat& doString(String text);

  // The text produced; raises CInvalidObjectStateError while a field still waits.
  String getResult() const;
  String describe() const override;

 private:
  enum FieldType {
    kNoField = 0,
    kIntegerField = 1,
    kRealField = 2,
    kCharField = 3,
    kTextField = 4
  };
  // "%", five flags, two signed 32-bit numbers, ".", the conversion and a zero.
  static const int kCFormatSize = 1 + 5 + 11 + 1 + 11 + 1 + 1;

  void goToNextFormatField();
  void resetField();
  void appendLiteral(StringPos from, StringPos to);
  void parseField(StringPos pos);
  int parseNumber(int* c, StringPos* pos);
  void setFieldType(int conversion);

  void renderInteger(int64_t value, bool isSigned);
  void renderChar(uint32_t codePoint);
  void renderReal(double value);
  void renderText(const String& text);
  void completeCFormat(char conversion);
  void reserveOutput(uint64_t size);
  // Fills the '*' width or precision that waits; false when neither does.
  bool fillPendingNumber(int64_t value);

  [[noreturn]] void throwError(const char* method, const char* what) const;
  [[noreturn]] void throwMismatch(const char* method) const;
  // Raises the width or precision error while a '*' waits for its number, and the
  // mismatch error when the waiting field is not of the push's kind.
  void expectField(const char* method, int fieldType) const;

  String m_format;
  StringPos m_position;
  String m_result;
  int m_fieldType;
  char m_conversion;
  bool m_widthPending;
  bool m_precisionPending;
  int m_width;
  int m_precision;
  bool m_zeroPad;
  bool m_leftAlign;
  bool m_alternate;
  bool m_plusSign;
  bool m_blankSign;
  char m_cFormat[kCFormatSize];
  int m_cFormatLength;
  char* m_outputBuffer;
  size_t m_outputCapacity;
};

}  // namespace vemo
