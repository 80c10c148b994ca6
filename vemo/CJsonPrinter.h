#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vemo/CObject.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantMap.h"
#include "vemo/DoubleText.h"
#include "vemo/IOutStream.h"
#include "vemo/IVariant.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Writes a tree of variants as JSON text, compact (no white space) or pretty (one
// entry per line, indented by tabs). Map entries come in key order; no line break
// follows the last bracket. A printer prints one tree at a time, straight into UTF-8
// bytes.
class CJsonPrinter : public CObject {
 public:
  explicit CJsonPrinter(bool pretty);

  // The JSON text of the value and everything below it; an empty text for no value or
  // a value of no known kind. A UTF-8 string, or a UTF-16 one when a text holds a lone
  // surrogate (UTF-8 has no form for it).
  String print(const P<IVariant>& value);
  // The JSON text as UTF-8 bytes, as a file holds it. A lone surrogate stands only
  // inside a string there, so it is written as its u escape, which reads back as the
  // same unit; everything else is as print gives it.
  std::string printUTF8(const P<IVariant>& value);
  // The bytes printUTF8 gives, written to the stream in pieces as they are printed.
  void printTo(const P<IVariant>& value, IOutStream* stream);

  // The text with backslash, quote, backspace, form feed, line break, carriage return
  // and tab escaped, and a zero unit as a u escape (it would end the text when read);
  // nothing else.
  static String escapeString(const String& text);

 private:
  // What a lone surrogate becomes in the bytes: its u escape, or its three-byte form
  // (the generalised UTF-8 that print turns back into UTF-16 units).
  enum class LoneSurrogates { kEscaped, kThreeBytes };

  void printRoot(IVariant* value, LoneSurrogates loneSurrogates, IOutStream* stream);
  // Hands the bytes printed so far to the stream once there are enough of them.
  void passOnPrinted();
  void printValue(IVariant* value);
  // The kinds a parsed or stored tree is made of, told by their exact class; false for
  // any other class.
  bool printExactKind(IVariant* value);
  void printObject(CVariantMap* map);
  void printArray(CVariantArray* array);
  void printString(const String& text);
  void printNumber(int64_t value);
  void printNumber(double value);
  void printBoolean(bool value);
  void printNull();
  // Opens a container: its bracket and, pretty, a line break and one more tab.
  void openContainer(char bracket);
  // Starts entry number index of the open container.
  void startEntry(int index);
  void closeContainer(char bracket);
  void appendEscaped(const String& text);
  void appendEscaped(IString* wide);

  // The bytes printed so far, written through a pointer into room made beforehand.
  class Bytes {
   public:
    // Room for count more bytes; what is written there counts once passed to used.
    char* room(size_t count) {
      if (m_capacity - m_size < count) grow(count);
      return data() + m_size;
    }
    void used(const char* end) { m_size = end - data(); }
    void put(char c) { *room(1) = c, ++m_size; }
    void put(const char* text, size_t count);
    char* data() { return reinterpret_cast<char*>(m_buffer.get()); }
    const char* data() const { return reinterpret_cast<const char*>(m_buffer.get()); }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    void clear() { m_size = 0; }
    // The bytes as a string of their own; the buffer is freed.
    std::string take();
    void discard();
    // The buffer, the bytes followed by a zero byte, for a string to adopt (it was made
    // by new[]); the printer is left without one.
    unsigned char* releaseTerminated();

   private:
    void grow(size_t count);

    // Made by new[] and never filled beforehand: every byte of it is written before
    // it is read.
    std::unique_ptr<unsigned char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_size = 0;
  };

  // The text of a double printed before. Documents repeat their values (0.5, 1.0), and
  // the shortest text that reads back is dear to find on 32-bit machines.
  struct RecentDouble {
    uint64_t bits = 0;
    size_t length = 0;  // 0: no double yet
    char text[kRoundTripDoubleChars];
  };
  static const size_t kRecentDoubles = 16;
  // The entry where the double's text is or will be kept.
  RecentDouble& recentDouble(uint64_t bits);

  bool m_pretty;
  LoneSurrogates m_loneSurrogates = LoneSurrogates::kEscaped;
  bool m_sawLoneSurrogate = false;
  // The bytes that continue a character of several bytes: the bytes less these are the
  // characters of the text.
  size_t m_continuationBytes = 0;
  IOutStream* m_stream = nullptr;
  std::string m_indent;
  Bytes m_out;
  RecentDouble m_recentDoubles[kRecentDoubles];
};

// Prints the value with a printer of its own.
String printJson(const P<IVariant>& value, bool pretty);

}  // namespace vemo
