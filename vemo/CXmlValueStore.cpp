#include "vemo/CXmlValueStore.h"

#include <tinyxml.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <vector>

#include "vemo/Base64.h"
#include "vemo/CDouble.h"
#include "vemo/CInt.h"
#include "vemo/CInt64.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CParseError.h"
#include "vemo/DoubleText.h"
#include "vemo/FileReplacement.h"
#include "vemo/IArray.h"
#include "vemo/IPathes.h"
#include "vemo/IStreamManager.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/ValueStoreCopying.h"
#include "vemo/WideText.h"

namespace vemo {

const char CXmlValueStore::kRootElementName[] = "valuestore";
const char CXmlValueStore::kParseErrorKey[] = "vemo.gui.CGUIBuilder.XMLParseError";
const char CXmlValueStore::kParseErrorDefault[] = "XML Parse Error in file '%FILE%', line %LINE%.";

namespace {

const char32_t kLeadingPrefix[] = U"__L__";
const size_t kLeadingPrefixLength = 5;
const unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
const char32_t kMaxCodePoint = 0x10FFFF;

// Characters that may start an XML name and that the XML reader takes there (it reads
// no ":" first, and the store never writes one).
bool isNameStartChar(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
  return isNameStartChar(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

std::u32string codePointsOf(const String& s) {
  std::wstring units = toWideText(s);
  std::u32string result;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = static_cast<char16_t>(units[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(units[i + 1]) - 0xDC00);
      ++i;
    }
    result += c;
  }
  return result;
}

String fromCodePoints(const std::u32string& text) {
  return String::fromUTF32(reinterpret_cast<const unsigned int*>(text.data()),
                           static_cast<int>(text.size()));
}

void appendEscape(std::u32string& out, char32_t c) {
  out += U"__";
  for (char digit : std::to_string(static_cast<unsigned long>(c))) out += char32_t(digit);
  out += U"__";
}

// An escape "__" digits "__" at the position: its code point and its length.
bool readEscape(const std::u32string& text, size_t at, char32_t& c, size_t& length) {
  if (text.compare(at, 2, U"__") != 0) return false;
  size_t end = at + 2;
  unsigned long value = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9' && value <= kMaxCodePoint) {
    value = value * 10 + (text[end] - '0');
    ++end;
  }
  if (end == at + 2 || value > kMaxCodePoint || text.compare(end, 2, U"__") != 0) return false;
  c = static_cast<char32_t>(value);
  length = end + 2 - at;
  return true;
}

std::string toUtf8(const String& s) {
  String utf8 = String::toUTF8Z(s);
  return std::string(static_cast<const char*>(utf8.getData()), utf8.getByteLength());
}

String fromUtf8(const char* text) { return String::fromUTF8(text, -1); }

std::string encodedKey(const String& name) { return toUtf8(CXmlValueStore::encodeName(name)); }

// The shortest text that reads back as the same double, always with a point or an
// exponent.
String doubleText(double value) {
  char text[kRoundTripDoubleChars];
  const size_t length = formatRoundTripDouble(value, text);
  return String::fromUTF8(text, static_cast<int>(length));
}

// The double of a text, correctly rounded; a text in another form (a locale's decimal
// comma, written by an older store) goes to the number parser, which also raises
// CParseError for a text that is no number.
double parseDouble(const String& text) {
  const std::string ascii = toUtf8(text);
  double value = 0;
  const char* end = ascii.data() + ascii.size();
  const std::from_chars_result result = std::from_chars(ascii.data(), end, value);
  if (result.ec == std::errc() && result.ptr == end) return value;
  return CDouble::parse(text);
}

void setFound(bool* found, bool value) {
  if (found) *found = value;
}

[[noreturn]] void throwParseError(int row, IURI* uri) {
  String description =
      localize(String(CXmlValueStore::kParseErrorKey), String(CXmlValueStore::kParseErrorDefault));
  description = description.replace(String("%LINE%"), row == 0 ? String("?") : CInt::toString(row));
  bool named = uri && !uri->isEmpty();
  description = description.replace(String("%FILE%"), named ? uri->getFileName() : String("?"));
  throw CParseError(description);
}

}  // namespace

String CXmlValueStore::encodeName(const String& name) {
  std::u32string text = codePointsOf(name);
  std::u32string out;
  if (text.empty() || (isNameChar(text[0]) && !isNameStartChar(text[0]))) out += kLeadingPrefix;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    bool doubledUnderscore = c == '_' && i + 1 < text.size() && text[i + 1] == '_';
    if (doubledUnderscore || !isNameChar(c)) {
      appendEscape(out, c);
    } else {
      out += c;
    }
  }
  return fromCodePoints(out);
}

String CXmlValueStore::decodeName(const String& encoded) {
  std::u32string text = codePointsOf(encoded);
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    size_t length = 0;
    if (text.compare(i, kLeadingPrefixLength, kLeadingPrefix) == 0) {
      i += kLeadingPrefixLength;
    } else if (readEscape(text, i, c, length)) {
      out += c;
      i += length;
    } else {
      out += text[i++];
    }
  }
  return fromCodePoints(out);
}

CXmlValueStore::CXmlValueStore(IURI* uri, int mode)
    : m_document(new TiXmlDocument()), m_uri(*uri), m_modified(false), m_mode(mode) {
  TiXmlBase::SetCondenseWhiteSpace(true);
  refresh();
}

CXmlValueStore::CXmlValueStore(CXmlValueStore* parent, const std::string& encodedName, int mode)
    : m_parent(parent), m_encodedName(encodedName), m_modified(false), m_mode(mode) {}

CXmlValueStore::~CXmlValueStore() = default;

TiXmlElement* CXmlValueStore::findElement() const {
  if (!m_parent) return m_document->FirstChildElement();
  TiXmlElement* parent = m_parent->findElement();
  return parent ? parent->FirstChildElement(m_encodedName.c_str()) : nullptr;
}

TiXmlElement* CXmlValueStore::element() const {
  TiXmlElement* found = findElement();
  if (!found) {
    throw CInvalidObjectStateError(String("the store's element was removed"), this);
  }
  return found;
}

void CXmlValueStore::setModified(bool modified) {
  for (CXmlValueStore* store = this; store; store = store->m_parent) store->m_modified = modified;
}

void CXmlValueStore::changed() {
  setModified(true);
  commit();
}

std::unique_ptr<TiXmlDocument> CXmlValueStore::parseFile(IURI* uri) {
  return parse(openInStream(uri, 1));
}

std::unique_ptr<TiXmlDocument> CXmlValueStore::parse(P<IInStream> stream) {
  P<IURI> uri = stream->getURI();
  std::vector<char> buffer(static_cast<size_t>(stream->getSize()) + 1, '\0');
  try {
    stream->readFully(buffer.data(), static_cast<int>(buffer.size() - 1));
  } catch (...) {
    stream->close();
    throw;
  }
  stream->close();
  TiXmlBase::SetCondenseWhiteSpace(true);
  std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
  document->Parse(buffer.data(), nullptr, TIXML_DEFAULT_ENCODING);
  if (document->Error()) throwParseError(document->ErrorRow(), uri);
  return document;
}

String CXmlValueStore::print() {
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\n");
  element()->Accept(&printer);
  return String::fromUTF8(printer.CStr(), static_cast<int>(printer.Size()));
}

void CXmlValueStore::writeTo(P<IOutStream> stream, bool byteOrderMark) {
  if (stream->isClosed()) return;
  if (byteOrderMark) stream->write(kByteOrderMark, sizeof(kByteOrderMark));
  std::string text = toUtf8(print());
  stream->write(text.data(), static_cast<int>(text.size()));
}

void CXmlValueStore::load(IInStream*) {
  throw CMethodNotImplementedError(String("CXmlValueStore::load"));
}

void CXmlValueStore::store(IOutStream*) {
  throw CMethodNotImplementedError(String("CXmlValueStore::store"));
}

void CXmlValueStore::storeString(const String& key, const String& value) {
  element()->SetAttribute(encodedKey(key), toUtf8(value));
  changed();
}

void CXmlValueStore::storeInt(const String& key, int32_t value) {
  storeString(key, CInt::toString(value));
}

void CXmlValueStore::storeInt64(const String& key, int64_t value) {
  storeString(key, CInt64::toString(value));
}

void CXmlValueStore::storeBool(const String& key, bool value) {
  storeString(key, String(value ? "true" : "false"));
}

// NaN and the infinities have no text that loadDouble reads back: CInvalidArgError.
void CXmlValueStore::storeDouble(const String& key, double value) {
  if (!std::isfinite(value)) {
    throw CInvalidArgError(String("value (not a finite number)"),
                           String("CXmlValueStore::storeDouble"), this);
  }
  storeString(key, doubleText(value));
}

// Blocks are kept as Base64 text like the other binary form, so stores that copy
// binary values as blocks can copy into this one.
void CXmlValueStore::storeBinaryBlock(const String& key, IMemoryBlock* block) {
  storeBinary(key, block->getData(), block->getSize());
}

void CXmlValueStore::storeBinary(const String& key, const void* data, int size) {
  storeString(key, base64Encode(static_cast<const unsigned char*>(data), size));
}

String CXmlValueStore::loadString(const String& key, const String& defaultValue, bool* found) {
  const char* value = element()->Attribute(encodedKey(key).c_str());
  setFound(found, value != nullptr);
  return value ? fromUtf8(value) : defaultValue;
}

int32_t CXmlValueStore::loadInt(const String& key, int32_t defaultValue, bool* found) {
  String text = loadString(key, CInt::toString(defaultValue), found);
  return text.isEmpty() ? 0 : CInt::parse(text, 10);
}

int64_t CXmlValueStore::loadInt64(const String& key, int64_t defaultValue, bool* found) {
  String text = loadString(key, CInt64::toString(defaultValue), found);
  return text.isEmpty() ? 0 : CInt64::parse(text, 10);
}

bool CXmlValueStore::loadBool(const String& key, bool defaultValue, bool* found) {
  return loadString(key, String(defaultValue ? "true" : "false"), found) == "true";
}

double CXmlValueStore::loadDouble(const String& key, double defaultValue, bool* found) {
  if (!hasValue(key)) {
    setFound(found, false);
    return defaultValue;
  }
  String text = loadString(key, String(), found);
  return text.isEmpty() ? 0 : parseDouble(text);
}

P<IMemoryBlock> CXmlValueStore::loadBinary(const String& key, IMemoryBlock* defaultValue,
                                           bool* found) {
  String text = loadString(key, String(), found);
  if (text.isEmpty()) return defaultValue;
  std::string ascii = toUtf8(text);
  return base64Decode(ascii.data(), static_cast<int>(ascii.size()));
}

P<IValueStore> CXmlValueStore::openStore(const String& name, int mode) {
  std::string encoded = encodedKey(name);
  TiXmlElement* parent = element();
  if (!parent->FirstChildElement(encoded.c_str())) {
    if (!(mode & kModeWrite)) return nullptr;
    parent->LinkEndChild(new TiXmlElement(encoded));
    changed();
  }
  return make<CXmlValueStore>(this, encoded, mode);
}

bool CXmlValueStore::hasValue(const String& key) {
  return element()->Attribute(encodedKey(key).c_str()) != nullptr;
}

bool CXmlValueStore::hasStore(const String& name) {
  return element()->FirstChildElement(encodedKey(name).c_str()) != nullptr;
}

P<IConstEnum> CXmlValueStore::getValueNames() {
  P<IArray> names(10);
  for (TiXmlAttribute* a = element()->FirstAttribute(); a; a = a->Next()) {
    names->add(decodeName(fromUtf8(a->Name())).get());
  }
  return names->getConstEnum();
}

P<IConstEnum> CXmlValueStore::getStoreNames() {
  P<IArray> names(10);
  for (TiXmlElement* child = element()->FirstChildElement(); child;
       child = child->NextSiblingElement()) {
    names->add(decodeName(fromUtf8(child->Value())).get());
  }
  return names->getConstEnum();
}

void CXmlValueStore::removeValue(const String& key) {
  element()->RemoveAttribute(encodedKey(key));
  changed();
}

void CXmlValueStore::removeStore(const String& name) {
  TiXmlElement* parent = element();
  TiXmlElement* child = parent->FirstChildElement(encodedKey(name).c_str());
  if (!child) return;
  parent->RemoveChild(child);
  changed();
}

void CXmlValueStore::commit() {
  if (m_parent) {
    m_parent->commit();
    return;
  }
  if (!m_modified || m_uri.isEmpty()) return;
  replaceFileContents(&m_uri, [this](IOutStream* stream) { writeTo(stream, true); });
  m_modified = false;
}

// A document that fails to parse leaves the store with the one it had.
void CXmlValueStore::refresh() {
  if (m_parent || m_uri.isEmpty()) return;
  if (getPathes()->exists(&m_uri)) m_document = parseFile(&m_uri);
  if (!m_document->FirstChildElement())
    m_document->LinkEndChild(new TiXmlElement(kRootElementName));
}

void CXmlValueStore::assignTo(IValueStore* target) {
  TiXmlElement* own = element();
  for (TiXmlAttribute* a = own->FirstAttribute(); a; a = a->Next()) {
    target->storeString(decodeName(fromUtf8(a->Name())), fromUtf8(a->Value()));
  }
  copyChildStores(this, target);
}

}  // namespace vemo
