#include "vemo/ValueStoreCopying.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vemo/CError.h"
#include "vemo/CInt64.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/CVariantMap.h"
#include "vemo/CXmlValueStore.h"
#include "vemo/Cast.h"
#include "vemo/IString.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/NextAs.h"
#include "vemo/StoredText.h"

namespace vemo {

namespace {

const char kTypeNotHeldKey[] = "vemo.ValueStoreCopying.typeNotHeld";
const char kTypeNotHeldDefault[] =
    "The target store cannot hold the %TYPE% value '%KEY%'; nothing was copied.";

const char kUnnamedStoreNotHeldKey[] = "vemo.ValueStoreCopying.unnamedStoreNotHeld";
const char kUnnamedStoreNotHeldDefault[] =
    "The target store cannot hold a child store without a name (in '%KEY%'); nothing was "
    "copied.";

// Copies running on this thread: the copies of child stores run within their parent's.
thread_local int tCopiesRunning = 0;

// The levels of child stores the store can still take below it; -1 for no limit.
int childLevelsLeft(IValueStore* store) {
  if (const CJsonValueStore* json = cast<CJsonValueStore>(store)) return json->childLevelsLeft();
  if (const CXmlValueStore* xml = cast<CXmlValueStore>(store)) return xml->childLevelsLeft();
  return -1;
}

// Whether child stores nest more than levels deep below the store; looks no deeper.
bool nestsDeeperThan(IValueStore* store, int levels) {
  P<IConstEnum> names = store->getStoreNames();
  while (names->hasNext()) {
    String name(nextAs<IString>(names.get()));
    if (levels == 0) return true;
    P<IValueStore> child = store->openStore(name, IValueStore::kModeRead);
    if (child && nestsDeeperThan(child, levels - 1)) return true;
  }
  return false;
}

// Whether the target keeps child stores without a name: the registry takes an empty name
// for the key itself.
bool holdsUnnamedStores(IValueStore* target) {
  return cast<CJsonValueStore>(target) || cast<CXmlValueStore>(target);
}

// The path ("/" for the top, else "/a/b") of a store in the tree that holds a child store
// without a name; null when none does.
String storeHoldingUnnamedChild(IValueStore* store, const String& path) {
  P<IConstEnum> names = store->getStoreNames();
  while (names->hasNext()) {
    String name(nextAs<IString>(names.get()));
    if (name.isEmpty()) return path.isEmpty() ? String("/") : path;
    P<IValueStore> child = store->openStore(name, IValueStore::kModeRead);
    const String found = child ? storeHoldingUnnamedChild(child, path + "/" + name) : String(null);
    if (!found.isNull()) return found;
  }
  return String(null);
}

void requireTreeFits(IValueStore* source, IValueStore* target) {
  const int levels = childLevelsLeft(target);
  if (levels >= 0 && nestsDeeperThan(source, levels)) {
    throw CInvalidArgError(
        String("source (child stores nested deeper than the target can hold them)"),
        String("IValueStore::assignTo"), target);
  }
  if (holdsUnnamedStores(target)) return;
  const String holder = storeHoldingUnnamedChild(source, String(""));
  if (!holder.isNull()) {
    String description =
        localize(String(kUnnamedStoreNotHeldKey), String(kUnnamedStoreNotHeldDefault));
    throw CError(description.replace(String("%KEY%"), holder));
  }
}

bool isCanonicalInteger(const String& text, int64_t& value) {
  return int64OfText(text, value) && CInt64::toString(value) == text;
}

}  // namespace

void requireRoomForChildStore(int levelsLeft, const String& name, const char* method,
                              const IBase* store) {
  if (levelsLeft <= 0) {
    throw CInvalidArgError(name + String(" (a child store nested deeper than the file can hold)"),
                           String(method), store);
  }
}

void throwTargetInsideSource(const char* method, const IBase* store) {
  throw CInvalidArgError(String("target (this store or one of its child stores)"), String(method),
                         store);
}

void storeTextAsValue(IValueStore* target, const String& key, const String& text) {
  if (cast<CJsonValueStore>(target) || cast<CXmlValueStore>(target)) {
    target->storeString(key, text);
    return;
  }
  int64_t integer = 0;
  double real = 0;
  if (text == "true" || text == "false") {
    target->storeBool(key, text == "true");
  } else if (isCanonicalInteger(text, integer)) {
    // The text does not tell which width was stored: the integer goes as 64 bits, as
    // every integer of a JSON store does.
    target->storeInt64(key, integer);
  } else if (doubleOfText(text, real) && std::isfinite(real) && doubleText(real) == text) {
    target->storeDouble(key, real);
  } else if (holdsBinaryValues(target) && doubleOfBinaryText(text, real)) {
    // Eight bytes of binary data, which the source also read as a double.
    target->storeBinary(key, &real, sizeof(real));
  } else {
    target->storeString(key, text);
  }
}

void copyChildStores(IValueStore* source, IValueStore* target) {
  std::vector<String> names;
  for (P<IConstEnum> listed = source->getStoreNames(); listed->hasNext();) {
    names.emplace_back(nextAs<IString>(listed.get()));
  }
  if (keepsKeyOrder(target)) std::stable_sort(names.begin(), names.end(), &CVariantMap::keyBefore);
  for (const String& name : names) {
    P<IValueStore> from = source->openStore(name, IValueStore::kModeRead);
    P<IValueStore> to = target->openStore(name, IValueStore::kModeReadWrite);
    if (from && to) from->assignTo(to);
  }
}

bool keepsKeyOrder(IValueStore* target) { return cast<CJsonValueStore>(target) != nullptr; }

bool holdsBinaryValues(IValueStore* target) { return !cast<CJsonValueStore>(target); }

void throwTypeNotHeld(const String& keyPath, const char* typeName) {
  String description = localize(String(kTypeNotHeldKey), String(kTypeNotHeldDefault));
  throw CError(
      description.replace(String("%TYPE%"), String(typeName)).replace(String("%KEY%"), keyPath));
}

CopyFilling::CopyFilling(IValueStore* source, IValueStore* target)
    : m_deferred(cast<CXmlValueStore>(target)) {
  if (tCopiesRunning == 0) requireTreeFits(source, target);
  ++tCopiesRunning;
  m_counted = true;
  if (m_deferred) m_deferred->deferWrites();
}

CopyFilling::~CopyFilling() {
  if (m_deferred) m_deferred->resumeWrites(false);
  if (m_counted) --tCopiesRunning;
}

void CopyFilling::finish() {
  CXmlValueStore* deferred = m_deferred;
  m_deferred = nullptr;
  if (deferred) deferred->resumeWrites(true);
}

}  // namespace vemo
