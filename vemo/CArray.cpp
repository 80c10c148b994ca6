/*
 * Keeps an ordered list of object references in one storage object, which the enumerations it
 * hands out share. Adding, lookup and sorting work on the array inside that storage through
 * items(), while removing, moving, clearing and resizing go to the storage itself. An index of -1
 * links the methods: indexOf gives it for an item that isn't found, and the bulk inserts take it
 * as the end of the array.
 */
#include "vemo/CArray.h"

#include <vector>

#include "vemo/ArraySort.h"

namespace vemo {

CArray::CArray(int growthStep) : m_storage(make<Storage>(growthStep)) {}

void CArray::add(IBase* item) { items().add(item); }

void CArray::addAll(IEnum* e) { insertAll(-1, e); }

void CArray::addArray(IArray* other) { insertArray(-1, other); }

void CArray::insert(int index, IBase* item) { items().insert(index, item); }

void CArray::insertAll(int index, IEnum* e) {
  // The enumeration is read to its end before anything is inserted, so it may run over this very
  // array.
  std::vector<P<IBase>> elements = TSimpleArray<P<IBase>>::takeAll(e);
  items().insertItems(index, elements);
}

void CArray::insertArray(int index, IArray* other) {
  // Inserting from a copy lets other be this array: adding [a, b] to itself gives [a, b, a, b].
  std::vector<P<IBase>> elements = TSimpleArray<P<IBase>>::snapshot(other, other->getCount());
  items().insertItems(index, elements);
}

void CArray::insertBefore(IBase* ref, IBase* item) { items().insertBefore(ref, item); }

// A ref that isn't in the array gives -1, so the elements are appended.
void CArray::insertAllBefore(IBase* ref, IEnum* e) { insertAll(indexOf(ref), e); }

void CArray::insertArrayBefore(IBase* ref, IArray* other) { insertArray(indexOf(ref), other); }

bool CArray::remove(IBase* item) { return m_storage->remove(item); }

void CArray::removeAt(int index) { m_storage->removeAt(index); }

void CArray::removeAll(IEnum* e) { TSimpleArray<P<IBase>>::removeEach(this, e); }

void CArray::removeArray(IArray* other) {
  // Counting down keeps j in range even when other is this array and shrinks with each removal.
  for (int j = other->getCount() - 1; j >= 0; --j) remove(other->getAt(j));
}

void CArray::clear() { m_storage->clear(); }

void CArray::put(int index, IBase* item) { items().put(index, item); }

void CArray::move(int to, int from) { m_storage->move(to, from); }

int CArray::indexOf(IBase* item) { return items().indexOf(item); }

int CArray::indexOfFrom(int start, IBase* item) { return items().indexOf(item, start); }

void CArray::setCount(int n) { m_storage->setCount(n); }

int CArray::getCount() { return items().getCount(); }

IBase* CArray::get(int index) { return items()[index]; }

void CArray::set(int index, IBase* item) { items()[index] = item; }

int CArray::getSize() { return items().getCount(); }

P<IEnum> CArray::getEnum() { return make<CEnum>(m_storage.get(), false); }

P<IConstEnum> CArray::getConstEnum() { return make<CConstEnum>(m_storage.get(), false); }

P<IEnum> CArray::getReverseEnum() { return make<CEnum>(m_storage.get(), true); }

P<IConstEnum> CArray::getReverseConstEnum() { return make<CConstEnum>(m_storage.get(), true); }

bool CArray::contains(IBase* item) { return indexOf(item) != -1; }

bool CArray::isEmpty() { return items().getCount() == 0; }

void CArray::clearAll() { m_storage->clear(); }

void CArray::compact() { items().compact(); }

IBase* CArray::getAt(int index) { return items()[index]; }

void CArray::sort(CompareFunction compare, void* userData) {
  sortItemsWith(items().getItems(), items().getCount(), compare, userData);
}

void CArray::sortDefault(bool ascending) {
  sortItemsByOrder(items().getItems(), items().getCount(), ascending);
}

// The number becomes the growth step, not an item count. detach hands the new array's reference to
// m_p without counting it again.
template <>
P<IArray>::P(int size) : m_p(make<CArray>(size).detach()) {}

}  // namespace vemo
