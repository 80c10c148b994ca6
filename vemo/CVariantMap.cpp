/*
 * Maps string keys to variants in one vector, sorted by key and without duplicates, so that a
 * lookup is a binary search. Calls that take a key first turn it into wide characters; lowerBound
 * then finds its entry or the place where it belongs. set inserts at that place, while setAll on
 * an empty map appends all members, sorts once and drops duplicates. The typed getters return the
 * default when the key is missing or its value is of another type.
 */
#include "vemo/CVariantMap.h"

#include <algorithm>

#include "vemo/CArray.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantString.h"
#include "vemo/Cast.h"

namespace vemo {

namespace {

// UTF-16 units mapped so that comparing them orders by code point: surrogates (the
// code points above U+FFFF) move above U+E000..U+FFFF.
inline unsigned codePointOrder(wchar_t unit) {
  // Units from 0xE000 move down to 0xD800..0xF7FF and surrogates move up to 0xF800..0xFFFF. So
  // 0xFFFD becomes 0xF7FD and sorts before the surrogate 0xD83D, which becomes 0xF83D.
  if (unit < 0xD800) return unit;
  return unit >= 0xE000 ? unit - 0x800u : unit + 0x2000u;
}

// Up to this many entries a map is sorted by insertion, which needs no buffer; the
// standard stable sort takes one from the heap.
const std::ptrdiff_t kMostSortedByInsertion = 16;

// A stable sort: entries of equal keys keep their order.
template <class Iterator, class Before>
void sortStably(Iterator first, Iterator last, Before before) {
  if (last - first > kMostSortedByInsertion) return std::stable_sort(first, last, before);
  for (Iterator next = first; next != last; ++next) {
    // Only an entry strictly before its neighbour moves, so equal keys never pass each other.
    if (next == first || !before(*next, *(next - 1))) continue;
    // The entry is lifted out and the hole slides left as larger entries shift right. The first
    // shift needs no test, as the comparison above has already called for it.
    auto moving = std::move(*next);
    Iterator hole = next;
    do {
      *hole = std::move(*(hole - 1));
      --hole;
    } while (hole != first && before(moving, *(hole - 1)));
    *hole = std::move(moving);
  }
}

}  // namespace

CVariantMap::Units CVariantMap::unitsOf(const String& wideKey) {
  // The result points into the buffer of wideKey and does not own it, so it may be used only while
  // that buffer lives. Dividing by 2 relies on a two-byte wchar_t, as on Windows.
  return Units{static_cast<const wchar_t*>(wideKey.getData()), wideKey.getByteLength() / 2};
}

int CVariantMap::compareKeys(const Units& a, const Units& b) {
  const int common = a.count < b.count ? a.count : b.count;
  for (int i = 0; i < common; ++i) {
    if (a.data[i] != b.data[i]) {
      return codePointOrder(a.data[i]) < codePointOrder(b.data[i]) ? -1 : 1;
    }
  }
  // When one key begins the other, the shorter comes first: "ab" against "abc" gives 2 - 3 = -1.
  // Only the sign of the result has a meaning.
  return a.count - b.count;
}

CVariantMap::CVariantMap(const CVariantMap& other) : IBase(), IVariant(), CObject() {
  // The source is already sorted, so entries are appended without a search. Values are cloned, but
  // units is taken over as it is, which relies on a copied String sharing its buffer with the
  // source.
  m_entries.reserve(other.m_entries.size());
  for (const Entry& entry : other.m_entries) {
    m_entries.push_back(
        Entry{entry.key, entry.units, entry.value ? entry.value->clone() : nullptr});
  }
}

String CVariantMap::toString() {
  String text;
  for (const Entry& entry : m_entries) {
    text += "Key: ";
    text += entry.key;
    text += "\nValue: ";
    if (entry.value) text += entry.value->toString();
    text += "\n";
  }
  return text;
}

P<IVariant> CVariantMap::clone() const { return make<CVariantMap>(*this); }

size_t CVariantMap::lowerBound(const String& wideKey, bool* found) const {
  const Units key = unitsOf(wideKey);
  size_t low = 0;
  size_t high = m_entries.size();
  // Keys often arrive in order: try the end first.
  if (high > 0) {
    // A key after the last one belongs at the end, so filling a map in ascending order costs one
    // comparison per key.
    const int last = compareKeys(m_entries[high - 1].units, key);
    if (last < 0) {
      *found = false;
      return high;
    }
    if (last == 0) {
      *found = true;
      return high - 1;
    }
  }
  // Entries below low come before the key and those from high on do not; where the two meet is the
  // index to use or insert at. For keys a, c, e and the key b, middle 1 sets high to 1 and middle
  // 0 sets low to 1, so b belongs at index 1.
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (compareKeys(m_entries[middle].units, key) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  *found = low < m_entries.size() && compareKeys(m_entries[low].units, key) == 0;
  return low;
}

bool CVariantMap::keyBefore(const String& a, const String& b) {
  const String wideA = String::toWChar(a);
  const String wideB = String::toWChar(b);
  return compareKeys(unitsOf(wideA), unitsOf(wideB)) < 0;
}

void CVariantMap::set(const String& key, const P<IVariant>& value) {
  const String wideKey = String::toWChar(key);
  bool found = false;
  const size_t index = lowerBound(wideKey, &found);
  if (found) {
    // Only the value changes; the stored key and the units pointing into it stay a matching pair.
    m_entries[index].value = value;
  } else {
    m_entries.insert(m_entries.begin() + index, Entry{wideKey, unitsOf(wideKey), value});
  }
}

void CVariantMap::setAll(std::vector<Member>& members) {
  // New members must find the entries already present, so each goes through set. This path leaves
  // the values in members, while the one below moves them out.
  if (!m_entries.empty()) {
    for (Member& member : members) set(member.key, member.value);
    return;
  }
  // Into an empty map: sort once, a stable sort so that the last of equal keys wins.
  m_entries.reserve(members.size());
  for (Member& member : members) {
    String wideKey = String::toWChar(member.key);
    // Taken before wideKey is moved into the entry, so the buffer must travel with the moved
    // String.
    const Units units = unitsOf(wideKey);
    m_entries.push_back(Entry{std::move(wideKey), units, std::move(member.value)});
  }
  auto before = [](const Entry& a, const Entry& b) { return compareKeys(a.units, b.units) < 0; };
  if (!std::is_sorted(m_entries.begin(), m_entries.end(), before)) {
    sortStably(m_entries.begin(), m_entries.end(), before);
  }
  // Of each run of equal keys keep the last entry.
  size_t kept = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    // With sorted entries a1, a2, b1, the first is skipped because its neighbour has the same key;
    // a2 moves to 0 and b1 to 1, so kept ends as 2. kept does not pass i, so no unread entry is
    // overwritten.
    const bool lastOfItsKey =
        i + 1 == m_entries.size() || compareKeys(m_entries[i].units, m_entries[i + 1].units) != 0;
    if (!lastOfItsKey) continue;
    if (kept != i) m_entries[kept] = std::move(m_entries[i]);
    ++kept;
  }
  m_entries.resize(kept);
}

void CVariantMap::setString(const String& key, const String& value) {
  set(key, make<CVariantString>(value));
}

void CVariantMap::setInt64(const String& key, int64_t value) {
  set(key, make<CVariantInt64>(value));
}

void CVariantMap::setDouble(const String& key, double value) {
  set(key, make<CVariantDouble>(value));
}

void CVariantMap::setBool(const String& key, bool value) { set(key, make<CVariantBoolean>(value)); }

P<IVariant> CVariantMap::get(const String& key) const {
  bool found = false;
  const size_t index = lowerBound(String::toWChar(key), &found);
  // A stored null value looks the same as a missing key here; contains tells them apart.
  return found ? m_entries[index].value : nullptr;
}

// The returned pointer is borrowed from the entry and holds no reference, so it must be used
// before the map changes. Null stands for a missing key or a value of another type.
template <class T>
const T* CVariantMap::valueOf(const String& key) const {
  bool found = false;
  const size_t index = lowerBound(String::toWChar(key), &found);
  if (!found) return nullptr;
  return cast<T>(m_entries[index].value);
}

String CVariantMap::getString(const String& key, const String& defaultValue) const {
  const CVariantString* value = valueOf<CVariantString>(key);
  return value ? value->get() : defaultValue;
}

int64_t CVariantMap::getInt64(const String& key, int64_t defaultValue) const {
  const CVariantInt64* value = valueOf<CVariantInt64>(key);
  return value ? value->get() : defaultValue;
}

double CVariantMap::getDouble(const String& key, double defaultValue) const {
  const CVariantDouble* value = valueOf<CVariantDouble>(key);
  return value ? value->get() : defaultValue;
}

bool CVariantMap::getBool(const String& key, bool defaultValue) const {
  const CVariantBoolean* value = valueOf<CVariantBoolean>(key);
  return value ? value->get() : defaultValue;
}

P<CVariantMap> CVariantMap::getMap(const String& key, const P<CVariantMap>& defaultValue) const {
  const CVariantMap* value = valueOf<CVariantMap>(key);
  // This is the stored map itself, not a copy, so a change made through the result shows up in
  // this map.
  return value ? P<CVariantMap>(const_cast<CVariantMap*>(value)) : defaultValue;
}

bool CVariantMap::contains(const String& key) const {
  bool found = false;
  lowerBound(String::toWChar(key), &found);
  return found;
}

void CVariantMap::remove(const String& key) {
  bool found = false;
  const size_t index = lowerBound(String::toWChar(key), &found);
  if (found) m_entries.erase(m_entries.begin() + index);
}

P<IArray> CVariantMap::getKeys() const {
  P<IArray> keys = make<CArray>(10);
  // Keys come out in code point order and in the wide form that set stored, whatever encoding they
  // were given in.
  for (const Entry& entry : m_entries) keys->add(entry.key.get());
  return keys;
}

}  // namespace vemo
