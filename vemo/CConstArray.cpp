/*
 * Keeps reference-held const objects in one Storage object and forwards the array interface to it.
 * Single-item calls go straight through, while bulk inserts first collect their source in a
 * temporary vector and then insert it in one step. The "before" forms turn a reference item into
 * an index and reuse the indexed forms. Enumerations are built on the Storage, not on the array
 * object.
 */
#include "vemo/CConstArray.h"

#include <vector>

#include "vemo/ArraySort.h"

namespace vemo {

namespace {
typedef TSimpleArray<PC<IBase>> Items;
}  // namespace

// A default-constructed P<IConstArray> holds a new empty array rather than null. The pointer is
// nulled first so that the assignment never meets an indeterminate old value.
template <>
P<IConstArray>::P() : m_p(nullptr) {
  *this = make<CConstArray>();
}

CConstArray::CConstArray() : m_storage(make<Storage>()) {}

void CConstArray::add(const IBase* item) { items().add(item); }

// Index -1 is also what indexOf gives for a missing item, so insertAllBefore with an unknown ref
// puts its elements where addAll does.
void CConstArray::addAll(IConstEnum* e) { insertAll(-1, e); }

void CConstArray::insert(int index, const IBase* item) { items().insert(index, item); }

void CConstArray::insertAll(int index, IConstEnum* e) {
  std::vector<PC<IBase>> elements = Items::takeAll(e);
  items().insertItems(index, elements);
}

void CConstArray::insertConstArray(int index, IConstArray* other) {
  // The snapshot is complete before the storage changes, so inserting an array into itself reads
  // only its old elements.
  std::vector<PC<IBase>> elements = Items::snapshot(other, other->getSize());
  items().insertItems(index, elements);
}

void CConstArray::insertArray(int index, IArray* other) {
  std::vector<PC<IBase>> elements = Items::snapshot(other, other->getCount());
  items().insertItems(index, elements);
}

void CConstArray::insertBefore(const IBase* ref, const IBase* item) {
  items().insertBefore(ref, item);
}

void CConstArray::insertAllBefore(const IBase* ref, IConstEnum* e) { insertAll(indexOf(ref), e); }

void CConstArray::insertConstArrayBefore(const IBase* ref, IConstArray* other) {
  insertConstArray(indexOf(ref), other);
}

void CConstArray::insertArrayBefore(const IBase* ref, IArray* other) {
  insertArray(indexOf(ref), other);
}

bool CConstArray::remove(const IBase* item) { return m_storage->remove(item); }

void CConstArray::removeAt(int index) { m_storage->removeAt(index); }

void CConstArray::removeAll(IConstEnum* e) { TSimpleArray<PC<IBase>>::removeEach(this, e); }

void CConstArray::clear() { m_storage->clear(); }

void CConstArray::put(int index, const IBase* item) { items().put(index, item); }

void CConstArray::move(int to, int from) { m_storage->move(to, from); }

int CConstArray::indexOf(const IBase* item) { return items().indexOf(item); }

// The argument order is reversed here: the interface takes the start first, the inner array takes
// it last.
int CConstArray::indexOfFrom(int start, const IBase* item) { return items().indexOf(item, start); }

int CConstArray::getCount() { return items().getCount(); }

void CConstArray::setCount(int n) { m_storage->setCount(n); }

int CConstArray::getSize() { return items().getCount(); }

const IBase* CConstArray::get(int index) { return items()[index]; }

void CConstArray::set(int index, const IBase* item) { items()[index] = item; }

P<IConstEnum> CConstArray::getConstEnum() { return make<CConstEnum>(m_storage.get()); }

bool CConstArray::contains(const IBase* item) { return indexOf(item) != -1; }

bool CConstArray::isEmpty() { return items().getCount() == 0; }

void CConstArray::clearAll() { m_storage->clear(); }

void CConstArray::compact() { items().compact(); }

const IBase* CConstArray::getAt(int index) { return items()[index]; }

void CConstArray::sort(CompareFunction compare, void* userData) {
  // Sorts the item buffer in place, over the elements in use and not the spare capacity.
  sortItemsWith(items().getItems(), items().getCount(), compare, userData);
}

void CConstArray::sortDefault(bool ascending) {
  sortItemsByOrder(items().getItems(), items().getCount(), ascending);
}

}  // namespace vemo
