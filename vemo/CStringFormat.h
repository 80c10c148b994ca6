#pragma once
#include <cstddef>
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/String.h"
#include "vemo/StringPos.h"

namespace vemo {

class ICharEncoding;

// Growable UTF-16 units of the formatter's result, kept in a string block (room for the
// string object, then the units), so that the result string is made over them in the
// same allocation, without a copy.
class CStringFormatUnits {
 public:
  CStringFormatUnits() = default;
  CStringFormatUnits(const CStringFormatUnits&) = delete;
  CStringFormatUnits& operator=(const CStringFormatUnits&) = delete;
  ~CStringFormatUnits();

  size_t size() const { return m_size; }
  void reserve(size_t capacity);
  void push(wchar_t unit) {
    if (m_size == m_capacity) reserve(2 * m_capacity + 16);
    m_data[m_size++] = unit;
  }
  template <class Unit>
  void append(const Unit* from, const Unit* to) {
    const size_t count = static_cast<size_t>(to - from);
    if (m_capacity - m_size < count) reserve(m_size + count);
    wchar_t* out = m_data + m_size;
    for (; from != to; ++from) *out++ = static_cast<wchar_t>(*from);
    m_size += count;
  }
  // Appends UTF-16 units that are characters by themselves, checking them as they are
  // copied; false, with nothing appended, where one is a surrogate.
  bool appendWithoutSurrogates(const wchar_t* from, const wchar_t* to) {
    const size_t count = static_cast<size_t>(to - from);
    if (m_capacity - m_size < count) reserve(m_size + count);
    wchar_t* out = m_data + m_size;
    bool surrogate = false;
    for (; from != to; ++from) {
      surrogate |= (*from & 0xF800) == 0xD800;
      *out++ = *from;
    }
    if (!surrogate) m_size += count;
    return !surrogate;
  }
  void pushPair(wchar_t high, wchar_t low) {
    push(high);
    push(low);
    ++m_pairs;
  }
  // The surrogate pairs among the units: they count one character each.
  size_t pairs() const { return m_pairs; }
  // Back to the first count units, pairs of them pairs.
  void truncate(size_t count, size_t pairs) {
    m_size = count < m_size ? count : m_size;
    m_pairs = pairs;
  }
  // The units, zero-terminated, as a string in the given UTF-16 encoding; empty again.
  String release(const P<ICharEncoding>& encoding);

 private:
  wchar_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
  size_t m_pairs = 0;
};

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
  // Units of result reserved at the first text.
  static const int kLineRoom = 128;
  // "%", five flags, two signed 32-bit numbers, ".", the conversion and a zero.
  static const int kCFormatSize = 1 + 5 + 11 + 1 + 11 + 1 + 1;

  void goToNextFormatField();
  void goToNextFieldInUnits();
  int formatUnit(int index) const;
  // The number of the format's unit at a byte offset, for a plain format.
  int unitIndex(int byteOffset) const { return m_unitSize == 2 ? byteOffset / 2 : byteOffset; }
  int nextFormatChar(StringPos* pos);
  void startAppending();
  void appendFormatUnits(int from, int to);
  void resetField();
  void appendLiteral(StringPos from, StringPos to);
  void parseField(StringPos pos);
  int parseNumber(int* c, StringPos* pos);
  void setFieldType(int conversion);

  String builtText() const;
  bool appendsItself() const;
  // Appends Latin-1 text (the runtime's and the renderers' narrow output).
  void appendLatin1(const char* text);
  // The same for text of known length, zero-terminated all the same.
  void appendLatin1(const char* text, size_t length);
  void appendText(const String& text);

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
  // The result's UTF-16 units while the formatter gathers them itself; the result once
  // built (or appended to by the string classes), and whether it is.
  mutable CStringFormatUnits m_text;
  bool m_appended = false;
  mutable String m_result;
  mutable bool m_built = false;
  // The UTF-16 encoding of a wide text appended to a narrow format's result, which the
  // result borrows rather than looking the encoding up.
  P<ICharEncoding> m_wideEncoding;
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
  // Rendered fields go here unless they need more room.
  char m_inlineOutput[96];
  char* m_outputBuffer;
  size_t m_outputCapacity;
  // The size of the format's units where each is a character, 0 where they are not.
  int m_unitSize;
  // The format's stored units; the format holds them while the formatter holds it.
  const void* m_formatData;
  int m_formatBytes;
};

}  // namespace vemo
