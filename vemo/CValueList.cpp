/*
 * Stores named values in a hash table and reads them back by type. A name goes through keyOf
 * before it meets the table, so lookup, change and removal agree on case. Typed getters fetch the
 * object with get and then convert or cast it; typed setters wrap plain values in objects and go
 * through set. Copying a list runs through assign, which walks the other list's names and sets
 * each entry again.
 */
#include "vemo/CValueList.h"

#include <typeinfo>

#include "vemo/CArray.h"
#include "vemo/CBool.h"
#include "vemo/CCastError.h"
#include "vemo/CDouble.h"
#include "vemo/CEndOfEnumError.h"
#include "vemo/CFloat.h"
#include "vemo/CInt.h"
#include "vemo/CInt64.h"
#include "vemo/Cast.h"
#include "vemo/IString.h"
#include "vemo/IURI.h"
#include "vemo/NextAs.h"
#include "vemo/ValueConversions.h"

namespace vemo {

namespace {
const int kArrayGrowthStep = 10;
}  // namespace

// ---- the name enumeration ----

CValueList::CNameEnum::CNameEnum(const CValueList* list) : m_list(list), m_index(0) { reset(); }

void CValueList::CNameEnum::next(PC<IBase>& element) {
  if (!hasNext()) throw CEndOfEnumError(this, nullptr);
  element = static_cast<const IBase*>(m_names[m_index++].get());
}

void CValueList::CNameEnum::reset() {
  const Table& table = m_list->getTable();
  m_names.clear();
  m_names.reserve(static_cast<size_t>(table.getCount()));
  for (int i = 0; i < table.getBucketCount(); ++i) {
    for (const Table::Node* node = table.getBuckets()[i]; node; node = node->next) {
      // Takes the name as first given, not the table key, which is lower-case in a
      // case-insensitive list.
      m_names.push_back(node->value.name);
    }
  }
  m_index = 0;
}

// ---- the list ----

CValueList::CValueList(bool caseSensitive) : m_caseSensitive(caseSensitive) {}

CValueList::CValueList(const CValueList& other)
    : CObject(other), IValueList(other), m_caseSensitive(other.m_caseSensitive) {
  // assign copies the entries but not the objects in them, so both lists share their values
  // afterwards.
  assign(&other);
}

String CValueList::keyOf(const String& name) const {
  return m_caseSensitive ? name : name.toLowerCase();
}

bool CValueList::isCaseSensitive() const { return m_caseSensitive; }

bool CValueList::contains(String name) const { return m_table.find(keyOf(name), nullptr); }

P<IBase> CValueList::get(String name) const {
  const Table::Node* node = m_table.find(keyOf(name), nullptr);
  // A missing name and a name stored with a null value both give null; contains tells them apart.
  return node ? node->value.value : P<IBase>();
}

bool CValueList::getBool(String name, bool defaultValue) const {
  return toBool(get(name), defaultValue);
}

int CValueList::getInt(String name, int defaultValue) const {
  return toInt(get(name), defaultValue);
}

int64_t CValueList::getInt64(String name, int64_t defaultValue) const {
  return toInt64(get(name), defaultValue);
}

float CValueList::getFloat(String name, float defaultValue) const {
  return toFloat(get(name), defaultValue);
}

double CValueList::getDouble(String name, double defaultValue) const {
  return toDouble(get(name), defaultValue);
}

String CValueList::getString(String name, const String& defaultValue) const {
  // A value that is present but not a string also gives the default, since it is not converted
  // here.
  const String value = getStringOrNull(name);
  return value.isNull() ? defaultValue : value;
}

String CValueList::getStringOrNull(String name) const {
  const P<IBase> value = get(name);
  IString* text = cast<IString>(value);
  return text ? String(text) : String(null);
}

P<IURI> CValueList::getURI(String name, IURI* defaultValue) const {
  // The local P keeps the object alive while the raw pointer is in use, until the returned P holds
  // its own reference.
  const P<IBase> value = get(name);
  IURI* uri = cast<IURI>(value);
  return P<IURI>(uri ? uri : defaultValue);
}

P<IValueList> CValueList::getValueList(String name, IValueList* defaultValue) const {
  const P<IBase> value = get(name);
  IValueList* list = cast<IValueList>(value);
  return P<IValueList>(list ? list : defaultValue);
}

P<IArray> CValueList::getValueListArray(String name) const {
  const P<IBase> value = get(name);
  IArray* stored = cast<IArray>(value);
  // The result is a new array on each call, so adding to it does not alter the stored one, though
  // the lists inside are shared.
  P<IArray> result = make<CArray>(kArrayGrowthStep);
  if (!stored) return result;
  for (int i = 0; i < stored->getCount(); ++i) {
    IBase* element = stored->get(i);
    IValueList* list = cast<IValueList>(element);
    // A null element passes through as null, but an object of another type throws. A stored value
    // that is no array at all is milder: it gives an empty result.
    if (element && !list) throw CCastError(element, typeid(IValueList));
    result->add(list);
  }
  return result;
}

bool CValueList::set(String name, IBase* value) {
  const String key = keyOf(name);
  // Returns false for a replaced value and true for a new entry. In a case-insensitive list,
  // setting "Size" and then "SIZE" leaves one entry, still named "Size", with the second value.
  if (Table::Node* node = m_table.find(key, nullptr)) {
    node->value.value = value;
    return false;
  }
  m_table.put(key, Entry{name, value});
  return true;
}

bool CValueList::setInt(String name, int value) { return set(name, make<CInt>(value)); }

bool CValueList::setInt64(String name, int64_t value) { return set(name, make<CInt64>(value)); }

bool CValueList::setBool(String name, bool value) { return set(name, make<CBool>(value)); }

bool CValueList::setDouble(String name, double value) { return set(name, make<CDouble>(value)); }

bool CValueList::setFloat(String name, float value) { return set(name, make<CFloat>(value)); }

bool CValueList::setValueList(String name, const P<IValueList>& list) {
  return set(name, list.get());
}

bool CValueList::setObject(String name, IBase* object) { return set(name, object); }

bool CValueList::setValueListArray(String name, P<IArray> array) {
  P<IArray> copy = make<CArray>(kArrayGrowthStep);
  // The copy keeps later changes to the caller's array out of this list. An element that is no
  // value list becomes null instead of being dropped, so the indexes stay the same; a null array
  // is stored as an empty one.
  for (int i = 0; array && i < array->getCount(); ++i) {
    IBase* element = array->getAt(i);
    copy->add(dynamic_cast<IValueList*>(element) ? element : nullptr);
  }
  return set(name, copy);
}

bool CValueList::remove(String name) { return m_table.remove(keyOf(name)); }

void CValueList::clear() { m_table.clear(); }

P<IConstEnum> CValueList::getNames() const { return make<CNameEnum>(this); }

P<IValueList> CValueList::clone() const { return make<CValueList>(*this); }

IValueList& CValueList::assign(const IValueList* other) {
  // Clearing first would empty the very list being copied.
  if (!other || static_cast<const IBase*>(other) == static_cast<const IBase*>(this)) {
    return *this;
  }
  clear();
  // The case rule must be taken over before the entries, because set derives each key from it.
  m_caseSensitive = other->isCaseSensitive();
  P<IConstEnum> names = other->getNames();
  while (names->hasNext()) {
    const String name = nextAs<IString>(names.get());
    set(name, other->get(name));
  }
  return *this;
}

}  // namespace vemo
