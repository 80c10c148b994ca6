#pragma once
#include <type_traits>
#include <utility>

#include "vemo/IString.h"
#include "vemo/Null.h"
#include "vemo/P.h"
#include "vemo/StringPos.h"

namespace vemo {

// The value by which all text is passed: one counted reference to an immutable
// IString, never empty (the absence of a string is a null string).
//
// Narrow text given to a constructor or to fromCodePage is in the C runtime's code
// page; narrow text given to the operators and member operations is Latin-1; wide text
// is UTF-16. The constant-pointer constructors BORROW the caller's text, which must
// outlive every string made from it; every other way of making a string copies.
class String {
 public:
  String();            // the shared empty UTF-8 string
  String(NullType);    // the null UTF-8 string
  String(IString* s);  // null pointer: the null UTF-8 string
  String(const P<IString>& s);
  String(P<IString>&& s);
  // Smart pointers to string classes, without an ambiguous conversion on the way.
  template <class T, class = std::enable_if_t<std::is_convertible<T*, IString*>::value>>
  String(const P<T>& s) : String(static_cast<IString*>(s.get())) {}
  template <class T, class = std::enable_if_t<std::is_convertible<T*, IString*>::value>>
  String(P<T>&& s) : String(P<IString>(std::move(s))) {}
  String(const char* text);     // borrows; null pointer: the null UTF-8 string
  String(char* text);           // copies; null pointer: the null code-page string
  String(const wchar_t* text);  // borrows; null pointer: the null wide string
  String(wchar_t* text);        // copies; null pointer: the null wide string
  String(unsigned int* text);   // copies UTF-32; null pointer: the null UTF-32 string
  String(const String& other);
  // A moved-from string keeps a valid object (it shares the source's).
  String(String&& other) noexcept;
  ~String();

  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;

  // Copies (length -1: zero-terminated); a null text gives the class's null string.
  static String fromCodePage(const char* text, int byteLength = -1);
  static String fromLatin1(const char* text, int length = -1);
  static String fromWChar(const wchar_t* text, int length = -1);
  static String fromUTF16Bytes(const void* data, int byteLength = -1);
  static String fromUTF16(const void* data, int byteLength = -1);
  static String fromUTF8Bytes(const void* data, int byteLength = -1);
  static String fromUTF8(const void* data, int byteLength = -1);
  static String fromUTF32(const unsigned int* text, int length = -1);
  // Take over a zero-terminated buffer allocated with array new.
  static String adoptCodePage(char* buffer);
  static String adoptWChar(wchar_t* buffer);
  // The same for a buffer whose length in units before its terminator is known.
  static String adoptWChar(wchar_t* buffer, int length);
  // Borrows count UTF-16 units, not zero-terminated; its length is the unit count.
  static String borrowWChar(const wchar_t* text, int count);
  // A zero-terminated wide string of length units, made in one allocation with its
  // object: fill(wchar_t* units) writes the units (not the terminator) first.
  template <class Fill>
  static String buildWChar(int length, const Fill& fill) {
    wchar_t* units = allocateWChar(length);
    try {
      fill(units);
    } catch (...) {
      freeWChar(units);
      throw;
    }
    return finishWChar(units, length);
  }

  // Conversions to a class; the argument itself when it already fits.
  static String toWChar(const String& s);
  static String toWCharZ(const String& s);
  static String toCodePageZ(const String& s);
  static String toLatin1Z(const String& s);
  static String toUTF8(const String& s);
  static String toUTF8Z(const String& s);

  String append(const wchar_t* text) const;
  String append(const char* text) const;
  String append(const String& text) const;
  String prepend(const wchar_t* text) const;
  String prepend(const char* text) const;
  String replace(const wchar_t* from, const wchar_t* to) const;
  String replace(const char* from, const char* to) const;
  String replace(const String& from, const String& to) const;
  String substring(int fromIndex, int toIndex = -1) const;
  String substringByPosition(StringPos from, StringPos to) const;
  String trim(int codePoint) const;
  String toLowerCase() const;
  String toUpperCase() const;
  String toZeroTerminated() const;

  String operator+(const char* text) const { return append(text); }
  String operator+(const wchar_t* text) const { return append(text); }
  String operator+(const String& text) const { return append(text); }
  String& operator+=(String text);
  String& operator+=(const char* text);
  String& operator+=(const wchar_t* text);

  // Thin accessors of the held object.
  IString* get() const { return m_string; }
  IString* operator->() const { return m_string; }
  operator IString*() const { return m_string; }
  const void* getData() const { return m_string->getData(); }
  int getByteLength() const { return m_string->getByteLength(); }
  int getLength() const { return m_string->getLength(); }
  bool isNull() const { return m_string->isNull(); }
  bool isEmpty() const { return m_string->isEmpty(); }
  int charAt(int index) const { return m_string->charAt(index); }
  int hashCode() const { return m_string->hashCode(); }
  bool equals(const String& other) const { return m_string->equals(other.m_string, 0, -1); }
  bool equals(const char* text) const { return m_string->equals(text, 0, -1); }
  bool equals(const wchar_t* text) const { return m_string->equals(text, 0, -1); }
  bool equalsIgnoreCase(const String& other) const {
    return m_string->equalsIgnoreCase(other.m_string, 0, -1);
  }
  bool equalsIgnoreCase(const char* text) const { return m_string->equalsIgnoreCase(text, 0, -1); }
  int compare(const String& other) const { return m_string->compare(other.m_string, 0, -1); }

  bool operator==(const String& other) const { return equals(other); }
  bool operator==(const char* text) const { return equals(text); }
  bool operator==(const wchar_t* text) const { return equals(text); }
  bool operator!=(const String& other) const { return !equals(other); }
  bool operator!=(const char* text) const { return !equals(text); }
  bool operator!=(const wchar_t* text) const { return !equals(text); }
  bool operator<(const String& other) const { return compare(other) < 0; }

 private:
  // Takes over a reference the caller holds.
  struct Adopt {};
  String(IString* s, Adopt) : m_string(s) {}
  static String adopting(P<IString>&& s);
  // The steps of buildWChar: units in a fresh block, given back unused, or made the
  // string's once written.
  static wchar_t* allocateWChar(int length);
  static void freeWChar(wchar_t* units);
  static String finishWChar(wchar_t* units, int length);

  IString* m_string;
};

String operator+(const char* text, const String& s);
String operator+(const wchar_t* text, const String& s);

// The global strings: registry singletons sharing one object each.
P<IString>& getEmptyUTF8String();
P<IString>& getNullUTF8String();
P<IString>& getNullCPString();
P<IString>& getNullWCharString();
P<IString>& getNullUTF32String();
P<IString>& getNullLatin1String();
P<IString>& getNullUTF16String();

}  // namespace vemo
