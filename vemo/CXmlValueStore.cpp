#include "vemo/CXmlValueStore.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "vemo/Base64.h"
#include "vemo/CInt.h"
#include "vemo/CInt64.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CInvalidObjectStateError.h"
#include "vemo/CJsonParser.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CParseError.h"
#include "vemo/CVariantMap.h"
#include "vemo/Cast.h"
#include "vemo/FileReplacement.h"
#include "vemo/IArray.h"
#include "vemo/IPathes.h"
#include "vemo/IStreamManager.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/StoredText.h"
#include "vemo/ValueStoreCopying.h"
#include "vemo/WideText.h"
#include "vemo/XmlNesting.h"
#include "vemo/XmlPlainReader.h"

namespace vemo {

const char CXmlValueStore::kRootElementName[] = "valuestore";
const char CXmlValueStore::kParseErrorKey[] = "vemo.gui.CGUIBuilder.XMLParseError";
const char CXmlValueStore::kParseErrorDefault[] = "XML Parse Error in file '%FILE%', line %LINE%.";
const char CXmlValueStore::kTooDeepKey[] = "vemo.CXmlValueStore.tooDeep";
const char CXmlValueStore::kTooDeepDefault[] =
    "XML Parse Error in file '%FILE%': elements nested more than %LIMIT% levels deep.";
const int CXmlValueStore::kMaxDepth = CJsonParser::kMaxDepth;

namespace {

const char32_t kLeadingPrefix[] = U"__L__";
const size_t kLeadingPrefixLength = 5;
const unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
const char32_t kMaxCodePoint = 0x10FFFF;

// Characters that may start an XML name and that the XML reader takes there (it reads
// no ":" first, and the store never writes one; before a name it skips U+FEFF as it
// skips blanks, inside one it keeps it).
bool isNameStartChar(char32_t c) {
  if (c == 0xFEFF) return false;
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

// The code point's UTF-16 units: a pair above U+FFFF, else the one unit it is.
void appendUnits(std::wstring& units, char32_t c) {
  if (c >= 0x10000) {
    units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
    units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    units += static_cast<wchar_t>(c);
  }
}

// The UTF-16 text of the code points; a surrogate or a zero among them stays a unit of
// its own, so that a key holding one decodes whole.
String fromCodePoints(const std::u32string& text) {
  std::wstring units;
  units.reserve(text.size());
  for (char32_t c : text) appendUnits(units, c);
  return String::fromWChar(units.data(), static_cast<int>(units.size()));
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

bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit < 0xE000; }

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A value's text as the document holds it: UTF-8, where a lone surrogate takes the
// three bytes of its code point and U+0000 a zero byte, which the printer writes as a
// character reference. So every text reads back whole, as the JSON store keeps it.
std::string storedText(const String& value) {
  const std::wstring units = toWideText(value);
  bool plain = true;
  for (wchar_t unit : units)
    plain = plain && unit != 0 && !isSurrogate(static_cast<char16_t>(unit));
  if (plain) return toUtf8(value);
  std::string out;
  for (char32_t c : codePointsOf(value)) appendUtf8(out, c);
  return out;
}

// The length of the UTF-8 sequence at the text's position (a surrogate's three bytes
// included), or 0 when none starts there; its code point in c.
size_t sequenceAt(const std::string& text, size_t at, uint32_t& c) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80                   ? 1
                        : lead >= 0xC2 && lead < 0xE0 ? 2
                        : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                                                      : 0;
  if (length == 0 || at + length > text.size()) return 0;
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  return c >= smallest[length] && c <= 0x10FFFF ? length : 0;
}

// The text of a stored value; see storedText.
String textOfStored(const std::string& text) {
  bool plain = text.find('\0') == std::string::npos;
  for (size_t i = 0; plain && i + 1 < text.size(); ++i) {
    // The lead byte of a surrogate's code point.
    plain = !(static_cast<unsigned char>(text[i]) == 0xED &&
              static_cast<unsigned char>(text[i + 1]) >= 0xA0);
  }
  if (plain) return String::fromUTF8(text.data(), static_cast<int>(text.size()));
  std::wstring units;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    const size_t length = sequenceAt(text, i, c);
    if (length == 0) {
      units += L'\xFFFD';
      ++i;
      continue;
    }
    appendUnits(units, c);
    i += length;
  }
  return fromWideText(units);
}

std::string encodedKey(const String& name) { return toUtf8(CXmlValueStore::encodeName(name)); }

void setFound(bool* found, bool value) {
  if (found) *found = value;
}

String withFileName(const String& description, IURI* uri) {
  bool named = uri && !uri->isEmpty();
  return description.replace(String("%FILE%"), named ? uri->getFileName() : String("?"));
}

[[noreturn]] void throwParseError(int row, IURI* uri) {
  String description =
      localize(String(CXmlValueStore::kParseErrorKey), String(CXmlValueStore::kParseErrorDefault));
  description = description.replace(String("%LINE%"), row == 0 ? String("?") : CInt::toString(row));
  throw CParseError(withFileName(description, uri));
}

[[noreturn]] void throwTooDeep(IURI* uri) {
  String description =
      localize(String(CXmlValueStore::kTooDeepKey), String(CXmlValueStore::kTooDeepDefault));
  description = description.replace(String("%LIMIT%"), CInt::toString(CXmlValueStore::kMaxDepth));
  throw CParseError(withFileName(description, uri));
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

String CXmlValueStore::keyOfName(const String& name) {
  const String decoded = decodeName(name);
  if (encodeName(decoded) == name) return decoded;
  return name.replace(String("__L__"), String("")).replace(String("__32__"), String(" "));
}

namespace {

// Puts every attribute and child element below the element under the name of its key
// in the current encoding, so that the listings, the loads and the stores agree on one
// name for each. A name already taken keeps its holder: an attribute under an older
// name then goes (the current one holds the later value), an element stays as it is.
void renameToCurrentEncoding(TiXmlElement* element) {
  std::vector<TiXmlElement*> pending{element};
  while (!pending.empty()) {
    TiXmlElement* current = pending.back();
    pending.pop_back();
    for (TiXmlAttribute* a = current->FirstAttribute(); a;) {
      TiXmlAttribute* next = a->Next();
      const std::string name = encodedKey(CXmlValueStore::keyOfName(fromUtf8(a->Name())));
      if (name != a->NameTStr()) {
        if (current->Attribute(name)) {
          current->RemoveAttribute(a->NameTStr());
        } else {
          a->SetName(name);
        }
      }
      a = next;
    }
    for (TiXmlElement* child = current->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
      const std::string name = encodedKey(CXmlValueStore::keyOfName(fromUtf8(child->Value())));
      if (name != child->ValueStr() && !current->FirstChildElement(name.c_str())) {
        child->SetValue(name);
      }
      pending.push_back(child);
    }
  }
}

// The names of the nodes in document order, each once. The list takes room for all the
// nodes at once: it would otherwise grow a few entries at a time, copying all it holds.
class NameList {
 public:
  explicit NameList(int nodes) : m_names(nodes > 10 ? nodes : 10) { m_seen.reserve(nodes); }
  void add(const char* encoded) {
    const String key = CXmlValueStore::keyOfName(fromUtf8(encoded));
    // By the UTF-16 units: UTF-8 has no form for a lone surrogate, so keys that differ
    // only in those would count as one.
    if (m_seen.insert(toWideText(key)).second) m_names->add(key.get());
  }
  P<IConstEnum> getConstEnum() { return m_names->getConstEnum(); }

 private:
  P<IArray> m_names;
  std::unordered_set<std::wstring> m_seen;
};

}  // namespace

CXmlValueStore::CXmlValueStore(IURI* uri, int mode)
    : m_document(new TiXmlDocument()), m_uri(*uri), m_modified(false), m_mode(mode), m_depth(1) {
  TiXmlBase::SetCondenseWhiteSpace(true);
  refresh();
}

CXmlValueStore::CXmlValueStore(CXmlValueStore* parent, const std::string& encodedName, int mode)
    : m_parent(parent),
      m_encodedName(encodedName),
      m_modified(false),
      m_mode(mode),
      m_depth(parent->m_depth + 1) {}

CXmlValueStore::~CXmlValueStore() = default;

TiXmlElement* CXmlValueStore::findElement() const {
  if (!m_parent) return m_document->FirstChildElement();
  TiXmlElement* parent = m_parent->findElement();
  return parent ? childNamed(parent, m_encodedName) : nullptr;
}

TiXmlElement* CXmlValueStore::childNamed(TiXmlElement* parent,
                                         const std::string& encodedName) const {
  std::unordered_map<const TiXmlElement*, ChildIndex>& index = root()->m_children;
  auto children = index.find(parent);
  if (children == index.end()) {
    children = index.emplace(parent, ChildIndex()).first;
    for (TiXmlElement* child = parent->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
      children->second.emplace(child->ValueStr(), child);
    }
  }
  const auto child = children->second.find(encodedName);
  return child == children->second.end() ? nullptr : child->second;
}

void CXmlValueStore::childAppended(TiXmlElement* parent, TiXmlElement* child) {
  std::unordered_map<const TiXmlElement*, ChildIndex>& index = root()->m_children;
  const auto children = index.find(parent);
  if (children != index.end()) children->second.emplace(child->ValueStr(), child);
}

void CXmlValueStore::forgetChildren() { root()->m_children.clear(); }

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

CXmlValueStore* CXmlValueStore::root() {
  CXmlValueStore* store = this;
  while (store->m_parent) store = store->m_parent;
  return store;
}

const CXmlValueStore* CXmlValueStore::root() const {
  const CXmlValueStore* store = this;
  while (store->m_parent) store = store->m_parent;
  return store;
}

void CXmlValueStore::changed() {
  setModified(true);
  if (root()->m_deferredWrites == 0) commit();
}

void CXmlValueStore::deferWrites() { ++root()->m_deferredWrites; }

void CXmlValueStore::resumeWrites(bool write) {
  CXmlValueStore* top = root();
  if (--top->m_deferredWrites == 0 && write) top->commit();
}

int CXmlValueStore::childLevelsLeft() const { return kMaxDepth - m_depth; }

void CXmlValueStore::requireRoomForChild(const String& name) const {
  requireRoomForChildStore(childLevelsLeft(), name, "CXmlValueStore::openStore", this);
}

void CXmlValueStore::requireTargetOutside(IValueStore* target) const {
  const CXmlValueStore* xml = cast<CXmlValueStore>(target);
  if (!xml) return;
  const TiXmlNode* own = findElement();
  for (const TiXmlNode* node = xml->findElement(); own && node; node = node->Parent()) {
    if (node == own) {
      throwTargetInsideSource("CXmlValueStore::assignTo", this);
    }
  }
}

// Others may go on reading, writing and renaming the file meanwhile: a commit of another
// process puts its new file in this one's place while this one reads.
std::unique_ptr<TiXmlDocument> CXmlValueStore::parseFile(IURI* uri) {
  return parse(openInStream(uri, IStreamFactory::kShareReadWrite));
}

std::unique_ptr<TiXmlDocument> CXmlValueStore::parse(P<IInStream> stream) {
  P<IURI> uri = stream->getURI();
  // The reader may step up to three bytes past the last character of a cut-off UTF-8
  // sequence: zeros are there for it to find.
  const size_t kEndZeros = 4;
  const size_t size = static_cast<size_t>(stream->getSize());
  std::vector<char> buffer(size + kEndZeros, '\0');
  try {
    stream->readFully(buffer.data(), static_cast<int>(size));
  } catch (...) {
    stream->close();
    throw;
  }
  stream->close();
  if (xmlNestsDeeperThan(buffer.data(), kMaxDepth)) throwTooDeep(uri);
  TiXmlBase::SetCondenseWhiteSpace(true);
  std::unique_ptr<TiXmlDocument> document(new TiXmlDocument());
  if (!readPlainXml(buffer.data(), document.get())) {
    document->Parse(buffer.data(), nullptr, TIXML_DEFAULT_ENCODING);
  }
  if (document->Error()) throwParseError(document->ErrorRow(), uri);
  // No element: text the reader cannot take (UTF-16 without a mark stops it at its first
  // zero byte), which a store opened as empty would write over.
  TiXmlElement* top = document->FirstChildElement();
  if (!top) throwParseError(0, uri);
  renameToCurrentEncoding(top);
  return document;
}

std::string CXmlValueStore::printedBytes() {
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\n");
  element()->Accept(&printer);
  return printer.Str();
}

String CXmlValueStore::print() {
  const std::string bytes = printedBytes();
  return String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
}

// The printer's own bytes: a value's lone surrogate has no form in a UTF-16 text.
void CXmlValueStore::writeTo(P<IOutStream> stream, bool byteOrderMark) {
  if (stream->isClosed()) return;
  if (byteOrderMark) stream->write(kByteOrderMark, sizeof(kByteOrderMark));
  const std::string text = printedBytes();
  stream->write(text.data(), static_cast<int>(text.size()));
}

void CXmlValueStore::load(IInStream*) {
  throw CMethodNotImplementedError(String("CXmlValueStore::load"));
}

void CXmlValueStore::store(IOutStream*) {
  throw CMethodNotImplementedError(String("CXmlValueStore::store"));
}

void CXmlValueStore::storeString(const String& key, const String& value) {
  element()->SetAttribute(encodedKey(key), storedText(value));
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
  const std::string* value = element()->Attribute(encodedKey(key));
  setFound(found, value != nullptr);
  return value ? textOfStored(*value) : defaultValue;
}

// A number text of a whole value reads as that integer too ("2.0", as doubles are
// written, or "1e1"); a text that holds no integer of the size raises the parser's error.
int32_t CXmlValueStore::loadInt(const String& key, int32_t defaultValue, bool* found) {
  String text = loadString(key, CInt::toString(defaultValue), found);
  if (text.isEmpty()) return 0;
  int64_t whole = 0;
  if (wholeNumberOfText(text, whole) && fitsInt32(whole)) return static_cast<int32_t>(whole);
  return CInt::parse(text, 10);
}

int64_t CXmlValueStore::loadInt64(const String& key, int64_t defaultValue, bool* found) {
  String text = loadString(key, CInt64::toString(defaultValue), found);
  if (text.isEmpty()) return 0;
  int64_t whole = 0;
  if (wholeNumberOfText(text, whole)) return whole;
  return CInt64::parse(text, 10);
}

// "true", or an integer other than 0: a boolean copied from a store that keeps booleans
// as integers arrives as "1".
bool CXmlValueStore::loadBool(const String& key, bool defaultValue, bool* found) {
  return boolOfText(loadString(key, String(defaultValue ? "true" : "false"), found));
}

double CXmlValueStore::loadDouble(const String& key, double defaultValue, bool* found) {
  if (!hasValue(key)) {
    setFound(found, false);
    return defaultValue;
  }
  String text = loadString(key, String(), found);
  return text.isEmpty() ? 0 : parseDoubleText(text);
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
  if (!childNamed(parent, encoded)) {
    if (!(mode & kModeWrite)) return nullptr;
    requireRoomForChild(name);
    TiXmlElement* child = new TiXmlElement(encoded);
    parent->LinkEndChild(child);
    childAppended(parent, child);
    changed();
  }
  return make<CXmlValueStore>(this, encoded, mode);
}

bool CXmlValueStore::hasValue(const String& key) {
  return element()->Attribute(encodedKey(key).c_str()) != nullptr;
}

bool CXmlValueStore::hasStore(const String& name) {
  return childNamed(element(), encodedKey(name)) != nullptr;
}

P<IConstEnum> CXmlValueStore::getValueNames() {
  TiXmlElement* own = element();
  int count = 0;
  for (TiXmlAttribute* a = own->FirstAttribute(); a; a = a->Next()) ++count;
  NameList names(count);
  for (TiXmlAttribute* a = own->FirstAttribute(); a; a = a->Next()) names.add(a->Name());
  return names.getConstEnum();
}

P<IConstEnum> CXmlValueStore::getStoreNames() {
  TiXmlElement* own = element();
  int count = 0;
  for (TiXmlElement* c = own->FirstChildElement(); c; c = c->NextSiblingElement()) ++count;
  NameList names(count);
  for (TiXmlElement* c = own->FirstChildElement(); c; c = c->NextSiblingElement()) {
    names.add(c->Value());
  }
  return names.getConstEnum();
}

void CXmlValueStore::removeValue(const String& key) {
  element()->RemoveAttribute(encodedKey(key));
  changed();
}

void CXmlValueStore::removeStore(const String& name) {
  TiXmlElement* parent = element();
  TiXmlElement* child = childNamed(parent, encodedKey(name));
  if (!child) return;
  forgetChildren();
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
  // What commits killed midway left behind goes with the first one that succeeds.
  if (!m_staleFilesRemoved) removeStaleReplacementFiles(&m_uri);
  m_staleFilesRemoved = true;
}

// A document that fails to parse leaves the store with the one it had.
void CXmlValueStore::refresh() {
  if (m_parent || m_uri.isEmpty()) return;
  if (getPathes()->exists(&m_uri)) m_document = parseFile(&m_uri);
  forgetChildren();
  if (!m_document->FirstChildElement())
    m_document->LinkEndChild(new TiXmlElement(kRootElementName));
}

void CXmlValueStore::assignTo(IValueStore* target) {
  // A copy into its own tree would copy what it adds, without end.
  requireTargetOutside(target);
  CopyFilling filling(this, target);
  // The values first, as a list: the target may share this document.
  std::vector<std::pair<String, String>> values;
  for (TiXmlAttribute* a = element()->FirstAttribute(); a; a = a->Next()) {
    values.emplace_back(keyOfName(fromUtf8(a->Name())), textOfStored(a->ValueStr()));
  }
  if (keepsKeyOrder(target)) {
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
      return CVariantMap::keyBefore(a.first, b.first);
    });
  }
  for (const auto& value : values) storeTextAsValue(target, value.first, value.second);
  copyChildStores(this, target);
  filling.finish();
}

}  // namespace vemo
