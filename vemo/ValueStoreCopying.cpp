#include "vemo/ValueStoreCopying.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
#include "vemo/win32/CRegistryValueStore.h"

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

const char kValueAndStoreKey[] = "vemo.ValueStoreCopying.valueAndStore";
const char kValueAndStoreDefault[] =
    "The target store cannot hold both the value and the child store '%KEY%'; nothing was "
    "copied.";

// Copies running on this thread: the copies of child stores run within their parent's.
thread_local int tCopiesRunning = 0;

// The levels of child stores the store can still take below it; -1 for no limit.
int childLevelsLeft(IValueStore* store) {
  if (const CJsonValueStore* json = cast<CJsonValueStore>(store)) return json->childLevelsLeft();
  if (const CXmlValueStore* xml = cast<CXmlValueStore>(store)) return xml->childLevelsLeft();
  return -1;
}

// The names a store takes for one: the registry takes an empty sub-key name for the key
// itself, and names that differ only in case for one; a JSON file keeps values and child
// stores under one set of keys. An XML file keeps every name apart.
struct NameFolding {
  bool caseAndEmptyStores;
  bool valuesAndStores;

  static NameFolding of(IValueStore* store) {
    const bool json = cast<CJsonValueStore>(store) != nullptr;
    return NameFolding{!json && !cast<CXmlValueStore>(store), json};
  }
  // Whether the target folds names the source keeps apart.
  bool foldsMoreThan(const NameFolding& source) const {
    return (caseAndEmptyStores && !source.caseAndEmptyStores) ||
           (valuesAndStores && !source.valuesAndStores);
  }
};

// The names of a listing, in its order.
std::vector<String> namesOf(P<IConstEnum> listed) {
  std::vector<String> names;
  while (listed->hasNext()) names.emplace_back(nextAs<IString>(listed.get()));
  return names;
}

// The first name that the registry compares as an earlier one, and that earlier one.
bool findFoldedPair(const std::vector<String>& names, String& name, String& earlier) {
  std::unordered_map<std::wstring, String> seen;
  for (const String& next : names) {
    const auto entry =
        seen.emplace(win32::CRegistryValueStore::comparedName(toWideText(next)), next);
    if (!entry.second) {
      name = next;
      earlier = entry.first->second;
      return true;
    }
  }
  return false;
}

// A value name that is also a child store's name.
bool findSharedName(const std::vector<String>& values, const std::vector<String>& stores,
                    String& name) {
  if (values.empty() || stores.empty()) return false;
  // The shorter list goes into the set: a store with many child stores has few values,
  // and the other way round.
  const bool valuesFewer = values.size() <= stores.size();
  const std::vector<String>& kept = valuesFewer ? values : stores;
  const std::vector<String>& probed = valuesFewer ? stores : values;
  std::unordered_set<std::wstring> keptNames;
  for (const String& each : kept) keptNames.insert(toWideText(each));
  for (const String& each : probed) {
    if (keptNames.count(toWideText(each))) {
      name = each;
      return true;
    }
  }
  return false;
}

[[noreturn]] void throwNotHeld(const char* key, const char* defaultText,
                               std::initializer_list<std::pair<const char*, String>> parts) {
  String description = localize(String(key), String(defaultText));
  for (const auto& part : parts) description = description.replace(String(part.first), part.second);
  throw CError(description);
}

// Refuses names of the store that the target would take for one.
void requireNamesApart(IValueStore* store, const std::vector<String>& stores, const String& path,
                       const NameFolding& target) {
  // Without child stores, only the case of values can fold them.
  const bool valuesCount = target.caseAndEmptyStores || !stores.empty();
  const std::vector<String> values =
      valuesCount ? namesOf(store->getValueNames()) : std::vector<String>();
  String name;
  String earlier;
  if (target.caseAndEmptyStores &&
      (findFoldedPair(values, name, earlier) || findFoldedPair(stores, name, earlier))) {
    throwNotHeld(kNamesFoldedKey, kNamesFoldedDefault,
                 {{"%FIRST%", path + "/" + earlier}, {"%SECOND%", path + "/" + name}});
  }
  if (target.valuesAndStores && findSharedName(values, stores, name)) {
    throwNotHeld(kValueAndStoreKey, kValueAndStoreDefault, {{"%KEY%", path + "/" + name}});
  }
  const bool unnamed = std::find_if(stores.begin(), stores.end(), [](const String& child) {
                         return child.isEmpty();
                       }) != stores.end();
  if (target.caseAndEmptyStores && unnamed) {
    throwNotHeld(kUnnamedStoreNotHeldKey, kUnnamedStoreNotHeldDefault,
                 {{"%KEY%", path.isEmpty() ? String("/") : path}});
  }
}

// Refuses a tree the target cannot hold: child stores nested more than levels deep below
// the store (-1: no limit), which is looked no deeper, or, with folding given, names the
// target would take for one. path is the store's own, "/" separated from the top ("" for
// the top).
void requireTreeHeld(IValueStore* store, const String& path, int levels, const NameFolding* folding,
                     IValueStore* target) {
  const std::vector<String> stores = namesOf(store->getStoreNames());
  if (levels == 0 && !stores.empty()) {
    throw CInvalidArgError(
        String("source (child stores nested deeper than the target can hold them)"),
        String("IValueStore::assignTo"), target);
  }
  if (folding) requireNamesApart(store, stores, path, *folding);
  for (const String& child : stores) {
    P<IValueStore> opened = store->openStore(child, IValueStore::kModeRead);
    if (opened)
      requireTreeHeld(opened, path + "/" + child, levels < 0 ? -1 : levels - 1, folding, target);
  }
}

void requireTreeFits(IValueStore* source, IValueStore* target) {
  const int levels = childLevelsLeft(target);
  const NameFolding folding = NameFolding::of(target);
  const bool foldsNames = folding.foldsMoreThan(NameFolding::of(source));
  if (levels >= 0 || foldsNames) {
    requireTreeHeld(source, String(""), levels, foldsNames ? &folding : nullptr, target);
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
  throwNotHeld(kTypeNotHeldKey, kTypeNotHeldDefault,
               {{"%TYPE%", String(typeName)}, {"%KEY%", keyPath}});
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
