#pragma once
#include <string>

#include "vemo/CParserBase.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantMap.h"
#include "vemo/IInStream.h"
#include "vemo/IURI.h"
#include "vemo/IVariant.h"

namespace vemo {

// Reads JSON text into variants: objects become CVariantMap, arrays CVariantArray,
// strings CVariantString, numbers CVariantInt64 or CVariantDouble. Text before the
// first bracket and after the document is ignored. One document at a time; a parser
// may be reused.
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

  // An empty text gives null.
  P<IVariant> parse(const String& text);
  // The whole file, decoded by its byte-order mark, UTF-8 without one.
  P<IVariant> parseFile(const P<IURI>& uri);
  P<IVariant> parseDocument(const P<IInStream>& stream);

 private:
  P<IVariant> parseCurrentInput();
  void skipToDocumentStart();
  P<IVariant> parseValue();
  P<CVariantMap> parseObject();
  P<CVariantArray> parseArray();
  String parseStringText();
  P<IVariant> parseString();
  P<IVariant> parseNumber();
  P<IVariant> parseBoolean();
  P<IVariant> parseNull();
  wchar_t parseUnicodeEscape();
  // Counts one level of nesting for as long as it lives.
  class DepthGuard;

  int m_depth = 0;
  std::wstring m_units;  // the units of the string being read
};

}  // namespace vemo
