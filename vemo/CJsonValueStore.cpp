#include "vemo/CJsonValueStore.h"

#include <cmath>
#include <string>
#include <vector>

#include "vemo/CArray.h"
#include "vemo/CException.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CJsonParser.h"
#include "vemo/CJsonPrinter.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CTextFileReader.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantString.h"
#include "vemo/Cast.h"
#include "vemo/FileReplacement.h"
#include "vemo/IPathes.h"
#include "vemo/IStreamManager.h"
#include "vemo/ISystem.h"
#include "vemo/StoredText.h"
#include "vemo/ValueStoreCopying.h"
#include "vemo/WideText.h"

namespace vemo {

const char CJsonValueStore::kNoReadAccess[] = "No read access";
const char CJsonValueStore::kNoWriteAccess[] = "No write access";
const char CJsonValueStore::kNotImplemented[] = "Not implemented";

namespace {

void setFound(bool* found, bool value) {
  if (found) *found = value;
}

template <class T>
const T* entryOf(const CVariantMap* map, const String& key) {
  return cast<T>(map->get(key));
}

// The keys of the map whose entries satisfy the test, in key order.
template <class Test>
P<IConstEnum> keysWhere(const CVariantMap* map, Test test) {
  P<CArray> keys = make<CArray>(10);
  for (int i = 0; i < map->getCount(); ++i) {
    if (test(map->getValueAt(i))) keys->add(map->getKeyAt(i).get());
  }
  return keys->getConstEnum();
}

bool integerOf(const P<IVariant>& entry, int64_t& value) {
  const CVariantInt64* integer = cast<CVariantInt64>(entry);
  if (integer) value = integer->get();
  return integer != nullptr;
}

// An integer entry, or a double or text entry that holds a whole number: people write
// 5.0 or 1e1 for an integer setting, and doubles keep their point in the file.
bool wholeNumberOf(const P<IVariant>& entry, int64_t& value) {
  if (integerOf(entry, value)) return true;
  if (const CVariantDouble* real = cast<CVariantDouble>(entry)) {
    return wholeNumberOfDouble(real->get(), value);
  }
  const CVariantString* text = cast<CVariantString>(entry);
  return text && wholeNumberOfText(text->get(), value);
}

// A double entry, or an integer one: a double without fraction was written as an integer
// before doubles kept their point, and such files keep their values. A text entry reads
// as the XML store reads the same text, so values copied from one keep their loads.
bool doubleOf(const P<IVariant>& entry, double& value) {
  if (const CVariantDouble* real = cast<CVariantDouble>(entry)) {
    value = real->get();
    return true;
  }
  int64_t number = 0;
  if (integerOf(entry, number)) {
    value = static_cast<double>(number);
    return true;
  }
  const CVariantString* text = cast<CVariantString>(entry);
  double parsed = 0;
  if (!text || !doubleOfText(text->get(), parsed)) return false;
  value = parsed;
  return true;
}

bool isMap(const P<IVariant>& value) { return cast<CVariantMap>(value) != nullptr; }

// Whether the map is the tree's own map or a child store's map somewhere below it.
bool holdsMap(const CVariantMap* tree, const CVariantMap* map) {
  if (tree == map) return true;
  for (int i = 0; i < tree->getCount(); ++i) {
    const CVariantMap* child = cast<CVariantMap>(tree->getValueAt(i));
    if (child && holdsMap(child, map)) return true;
  }
  return false;
}

}  // namespace

CJsonValueStore::CJsonValueStore(const P<IURI>& uri, int mode)
    : m_mode(mode), m_depth(1), m_uri(uri ? P<IURI>(uri->clone()) : nullptr) {
  // A read fills the map; a store without one starts empty.
  refresh();
  if (!m_map) m_map = make<CVariantMap>();
}

CJsonValueStore::CJsonValueStore(const P<CVariantMap>& map, int mode, int depth)
    : m_mode(mode), m_depth(depth), m_map(map) {}

void CJsonValueStore::requireRead() const {
  if (!(m_mode & kModeRead)) throw CFileAccessDeniedError(String(kNoReadAccess), m_uri);
}

void CJsonValueStore::requireWrite() const {
  if (!(m_mode & kModeWrite)) throw CFileAccessDeniedError(String(kNoWriteAccess), m_uri);
}

int CJsonValueStore::childLevelsLeft() const { return CJsonParser::kMaxDepth - m_depth; }

void CJsonValueStore::requireRoomForChild(const String& name) const {
  requireRoomForChildStore(childLevelsLeft(), name, "CJsonValueStore::openStore", this);
}

void CJsonValueStore::requireTargetOutside(IValueStore* target) const {
  const CJsonValueStore* json = cast<CJsonValueStore>(target);
  if (json && holdsMap(m_map, json->m_map)) {
    throwTargetInsideSource("CJsonValueStore::assignTo", this);
  }
}

void CJsonValueStore::takeContent(const P<IVariant>& document) {
  CVariantMap* map = cast<CVariantMap>(document);
  m_map = map ? P<CVariantMap>(map) : make<CVariantMap>();
}

void CJsonValueStore::load(IInStream* stream) {
  m_uri = nullptr;
  m_windowsPath.clear();
  P<CTextFileReader> reader = make<CTextFileReader>(stream, CTextFileReader::kUTF8);
  P<CJsonParser> parser = make<CJsonParser>();
  takeContent(parser->parse(reader->getText()));
}

void CJsonValueStore::store(IOutStream* stream) {
  make<CJsonPrinter>(m_pretty)->printTo(m_map, stream);
  stream->flush();
}

void CJsonValueStore::storeString(const String& key, const String& value) {
  requireWrite();
  m_map->setString(key, value);
}

void CJsonValueStore::storeInt(const String& key, int32_t value) {
  requireWrite();
  m_map->setInt64(key, value);
}

void CJsonValueStore::storeInt64(const String& key, int64_t value) {
  requireWrite();
  m_map->setInt64(key, value);
}

void CJsonValueStore::storeBool(const String& key, bool value) {
  requireWrite();
  m_map->setBool(key, value);
}

void CJsonValueStore::storeDouble(const String& key, double value) {
  requireWrite();
  if (!std::isfinite(value)) {
    throw CInvalidArgError(String("value (not a finite number)"),
                           String("CJsonValueStore::storeDouble"), this);
  }
  m_map->setDouble(key, value);
}

void CJsonValueStore::storeBinaryBlock(const String& /*key*/, IMemoryBlock* /*block*/) {
  requireWrite();
  throw CException(String(kNotImplemented), String(null));
}

void CJsonValueStore::storeBinary(const String& /*key*/, const void* /*data*/, int /*size*/) {
  requireWrite();
  throw CException(String(kNotImplemented), String(null));
}

String CJsonValueStore::loadString(const String& key, const String& defaultValue, bool* found) {
  const CVariantString* entry = entryOf<CVariantString>(m_map, key);
  setFound(found, entry != nullptr);
  return entry ? entry->get() : defaultValue;
}

int32_t CJsonValueStore::loadInt(const String& key, int32_t defaultValue, bool* found) {
  requireRead();
  int64_t value = 0;
  const bool read = wholeNumberOf(m_map->get(key), value) && fitsInt32(value);
  setFound(found, read);
  return read ? static_cast<int32_t>(value) : defaultValue;
}

int64_t CJsonValueStore::loadInt64(const String& key, int64_t defaultValue, bool* found) {
  requireRead();
  int64_t value = 0;
  const bool read = wholeNumberOf(m_map->get(key), value);
  setFound(found, read);
  return read ? value : defaultValue;
}

bool CJsonValueStore::loadBool(const String& key, bool defaultValue, bool* found) {
  requireRead();
  const P<IVariant> entry = m_map->get(key);
  bool value = defaultValue;
  int64_t number = 0;
  bool read = true;
  if (const CVariantBoolean* flag = cast<CVariantBoolean>(entry)) {
    value = flag->get();
  } else if (integerOf(entry, number)) {
    value = number != 0;
  } else if (const CVariantString* text = cast<CVariantString>(entry)) {
    value = boolOfText(text->get());
  } else {
    read = false;
  }
  setFound(found, read);
  return value;
}

double CJsonValueStore::loadDouble(const String& key, double defaultValue, bool* found) {
  requireRead();
  double value = defaultValue;
  const bool read = doubleOf(m_map->get(key), value);
  setFound(found, read);
  return value;
}

P<IMemoryBlock> CJsonValueStore::loadBinary(const String& /*key*/, IMemoryBlock* /*defaultValue*/,
                                            bool* /*found*/) {
  requireRead();
  throw CMethodNotImplementedError(String("CJsonValueStore::loadBinary"));
}

P<IValueStore> CJsonValueStore::openStore(const String& name, int mode) {
  P<CVariantMap> child = m_map->getMap(name, nullptr);
  if (child) {
    if (!(mode & kModeRead)) throw CFileAccessDeniedError(String(kNoReadAccess), m_uri);
    return make<CJsonValueStore>(child, mode, m_depth + 1);
  }
  if (!(mode & kModeWrite)) return nullptr;
  requireWrite();
  requireRoomForChild(name);
  child = make<CVariantMap>();
  m_map->set(name, child);
  return make<CJsonValueStore>(child, mode, m_depth + 1);
}

bool CJsonValueStore::hasValue(const String& key) { return m_map->contains(key); }

bool CJsonValueStore::hasStore(const String& name) { return isMap(m_map->get(name)); }

P<IConstEnum> CJsonValueStore::getValueNames() {
  return keysWhere(m_map, [](const P<IVariant>&) { return true; });
}

P<IConstEnum> CJsonValueStore::getStoreNames() { return keysWhere(m_map, &isMap); }

void CJsonValueStore::removeValue(const String& key) {
  requireWrite();
  m_map->remove(key);
}

void CJsonValueStore::removeStore(const String& name) {
  requireWrite();
  m_map->remove(name);
}

P<IOutStream> CJsonValueStore::wrapReplacementStream(IOutStream* file) { return file; }

void CJsonValueStore::commit() {
  requireWrite();
  if (!m_uri) return;
  if (m_windowsPath.empty()) m_windowsPath = toWideText(uriToWindowsPath(m_uri, false));
  replaceFileContents(m_uri, m_windowsPath, [this](IOutStream* file) {
    make<CJsonPrinter>(m_pretty)->printTo(m_map, wrapReplacementStream(file));
  });
  // What commits killed midway left behind goes with the first one that succeeds.
  if (!m_staleFilesRemoved) removeStaleReplacementFiles(m_uri);
  m_staleFilesRemoved = true;
}

void CJsonValueStore::refresh() {
  if (!m_uri || !(m_mode & kModeRead)) return;
  // The file is read without asking first whether it is there, which would cost as
  // much as opening it; only a read that fails asks.
  try {
    P<CJsonParser> parser = make<CJsonParser>();
    // A store that may write refuses a file it cannot hold, which its commit would
    // replace; one that only reads takes such a file as an empty store.
    takeContent((m_mode & kModeWrite) ? parser->parseObjectFile(m_uri) : parser->parseFile(m_uri));
  } catch (const CException&) {
    if (getSystem()->fileExists(m_uri)) throw;
    m_map = make<CVariantMap>();
  }
}

void CJsonValueStore::assignTo(IValueStore* target) {
  // A copy into its own tree would copy what it adds, without end.
  requireTargetOutside(target);
  CopyFilling filling(this, target);
  std::vector<std::pair<String, P<IVariant>>> entries;
  for (int i = 0; i < m_map->getCount(); ++i) {
    entries.emplace_back(m_map->getKeyAt(i), m_map->getValueAt(i));
  }
  for (const auto& entry : entries) {
    const String& key = entry.first;
    IVariant* value = entry.second;
    if (const CVariantInt64* number = cast<CVariantInt64>(value)) {
      // The file keeps no 32-bit integers: each goes as the 64-bit value it is, as it
      // always has, so that a target with two integer types reads it with loadInt64.
      target->storeInt64(key, number->get());
    } else if (const CVariantString* text = cast<CVariantString>(value)) {
      // A JSON text was stored as a text: it stays one in every target.
      target->storeString(key, text->get());
    } else if (const CVariantDouble* real = cast<CVariantDouble>(value)) {
      target->storeDouble(key, real->get());
    } else if (const CVariantBoolean* flag = cast<CVariantBoolean>(value)) {
      target->storeBool(key, flag->get());
    }
  }
  copyChildStores(this, target);
  filling.finish();
}

}  // namespace vemo
