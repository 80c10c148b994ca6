#pragma once
#include <deque>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vemo/CParserBase.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantMap.h"
#include "vemo/IInStream.h"
#include "vemo/IURI.h"
#include "vemo/IVariant.h"

namespace vemo {

// Reads JSON text into variants: objects become CVariantMap, arrays CVariantArray,
// strings CVariantString, numbers CVariantInt64 or CVariantDouble. Text before the
// first bracket and after the document is ignored. Scalar variants never change, so
// equal short values of one document may come back as one shared variant. One document
// at a time; a parser may be reused.
class CJsonParser : public CParserBase {
 public:
  // Objects and arrays nest at most this deep; deeper documents are refused.
  static const int kMaxDepth = 512;

  static const char kUnknownValue[];
  static const char kUnknownEscape[];
  static const char kShortUnicodeEscape[];
  static const char kBadUnicodeEscape[];
  static const char kBadBoolean[];
  static const char kTooDeep[];
  static const char kOutOfRange[];
  // The error of a file that holds data but no text to read, "%FILE%" its name.
  static const char kNoTextKey[];
  static const char kNoTextDefault[];
  // The error of a file whose document is an array where an object is wanted.
  static const char kNotAnObjectKey[];
  static const char kNotAnObjectDefault[];

  // An empty text gives null.
  P<IVariant> parse(const String& text);
  // The whole file, decoded by its byte-order mark, UTF-8 without one. An empty file
  // (or one of a mark alone) gives null; data that decodes to no text at all (a zero
  // byte first, as UTF-16 without a mark may have) raises CParseError.
  P<IVariant> parseFile(const P<IURI>& uri);
  // As parseFile, for a file that must hold an object (or nothing): an array raises
  // CParseError naming the file.
  P<IVariant> parseObjectFile(const P<IURI>& uri);
  P<IVariant> parseDocument(const P<IInStream>& stream);

 private:
  [[noreturn]] static void throwFileError(const char* key, const char* defaultText,
                                          const P<IURI>& uri);
  P<IVariant> parseCurrentInput();
  void skipToDocumentStart();
  P<IVariant> parseValue();
  P<CVariantMap> parseObject();
  P<CVariantArray> parseArray();
  // The text of a string; its escape-free run is start to end when it has no escapes.
  String parseStringText(const wchar_t** start = nullptr, const wchar_t** end = nullptr);
  P<IVariant> parseString();
  P<IVariant> parseNumber();
  P<IVariant> parseBoolean();
  P<IVariant> parseNull();
  wchar_t parseUnicodeEscape();
  // Counts one level of nesting for as long as it lives.
  class DepthGuard;

  // A text without escapes, shared with earlier equal texts of the document (keys
  // repeat in almost every document).
  String sharedText(const wchar_t* start, const wchar_t* end);

  // Values are immutable, so a document's equal small values may share one variant.
  P<IVariant> sharedStringValue(const wchar_t* start, const wchar_t* end);
  P<IVariant> sharedInteger(int64_t value);
  // value was read from the text start to end.
  P<IVariant> sharedDouble(double value, const wchar_t* start, const wchar_t* end);
  P<IVariant> sharedBoolean(bool value);
  void forgetSharedValues();

  std::vector<CVariantMap::Member>& scratchMembers();
  std::vector<P<IVariant>>& scratchItems();

  int m_depth = 0;
  // Deques: growing one keeps the lists of the outer levels in place.
  std::deque<std::vector<CVariantMap::Member>> m_scratchMembers;
  std::deque<std::vector<P<IVariant>>> m_scratchItems;
  // The tables of shared values live for one document: their entries come from a
  // buffer of the parser's own and are given back all at once, so that a small
  // document's tables cost no heap calls at all.
  static const int kSharedMemoryBytes = 4096;
  char m_sharedMemoryBuffer[kSharedMemoryBytes];
  std::pmr::monotonic_buffer_resource m_sharedMemory{m_sharedMemoryBuffer, kSharedMemoryBytes};
  std::pmr::unordered_map<std::wstring_view, String> m_shared{
      &m_sharedMemory};  // views into the input
  std::pmr::unordered_map<std::wstring_view, P<IVariant>> m_sharedStrings{&m_sharedMemory};
  std::pmr::unordered_map<std::wstring_view, P<IVariant>> m_sharedDoubles{
      &m_sharedMemory};                       // by their text
  std::vector<P<IVariant>> m_sharedIntegers;  // small integers, by value + kSmallestShared
  P<IVariant> m_sharedBooleans[2];
  P<IVariant> m_sharedNull;
  std::wstring m_units;  // the units of the string being read
};

}  // namespace vemo
