#include "vemo/ValueStoreCopying.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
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
#include "vemo/WideText.h"

namespace vemo {

namespace {

const char kTypeNotHeldKey[] = "vemo.ValueStoreCopying.typeNotHeld";
const char kTypeNotHeldDefault[] =
    "The target store cannot hold the %TYPE% value '%KEY%'; nothing was copied.";

const char kUnnamedStoreNotHeldKey[] = "vemo.ValueStoreCopying.unnamedStoreNotHeld";
const char kUnnamedStoreNotHeldDefault[] =
    "The target store cannot hold a child store without a name (in '%KEY%'); nothing was "
    "copied.";

const char kNamesFoldedKey[] = "vemo.ValueStoreCopying.namesFolded";
const char kNamesFoldedDefault[] =
    "The target store takes the names '%FIRST%' and '%SECOND%' for one; nothing was copied.";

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

// Whether the store keeps every name apart, as a JSON or XML file does. The registry takes
// an empty sub-key name for the key itself, and names that differ only in case for one.
bool keepsNamesApart(IValueStore* store) {
  return cast<CJsonValueStore>(store) || cast<CXmlValueStore>(store);
}

// The names of a listing, in its order.
std::vector<String> namesOf(P<IConstEnum> listed) {
  std::vector<String> names;
  while (listed->hasNext()) names.emplace_back(nextAs<IString>(listed.get()));
  return names;
}

// The first name whose upper-case form an earlier one has, and that earlier one.
bool findFoldedPair(const std::vector<String>& names, String& name, String& earlier) {
  std::unordered_map<std::wstring, String> seen;
  for (const String& next : names) {
    const auto entry = seen.emplace(toWideText(next.toUpperCase()), next);
    if (!entry.second) {
      name = next;
      earlier = entry.first->second;
      return true;
    }
  }
  return false;
}

[[noreturn]] void throwNamesFolded(const String& earlier, const String& name) {
  String description = localize(String(kNamesFoldedKey), String(kNamesFoldedDefault));
  throw CError(description.replace(String("%FIRST%"), earlier).replace(String("%SECOND%"), name));
}

[[noreturn]] void throwUnnamedStore(const String& path) {
  String description =
      localize(String(kUnnamedStoreNotHeldKey), String(kUnnamedStoreNotHeldDefault));
  throw CError(description.replace(String("%KEY%"), path.isEmpty() ? String("/") : path));
}

// Refuses a tree that holds a name a store that does not keep names apart would read as
// another; path is the store's own, "/" separated from the top ("" for the top).
void requireNamesApart(IValueStore* store, const String& path) {
  const std::vector<String> stores = namesOf(store->getStoreNames());
  String name;
  String earlier;
  if (findFoldedPair(namesOf(store->getValueNames()), name, earlier) ||
      findFoldedPair(stores, name, earlier)) {
    throwNamesFolded(path + "/" + earlier, path + "/" + name);
  }
  for (const String& child : stores) {
    if (child.isEmpty()) throwUnnamedStore(path);
    P<IValueStore> opened = store->openStore(child, IValueStore::kModeRead);
    if (opened) requireNamesApart(opened, path + "/" + child);
  }
}

void requireTreeFits(IValueStore* source, IValueStore* target) {
  const int levels = childLevelsLeft(target);
  if (levels >= 0 && nestsDeeperThan(source, levels)) {
    throw CInvalidArgError(
        String("source (child stores nested deeper than the target can hold them)"),
        String("IValueStore::assignTo"), target);
  }
  // A source that does not keep names apart either holds none that the target would fold.
  if (!keepsNamesApart(target) && keepsNamesApart(source)) requireNamesApart(source, String(""));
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
  std::vector<String> names = namesOf(source->getStoreNames());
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
