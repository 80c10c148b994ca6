/*
 * Keeps objects in named arrays held by one value list. In the methods that look up existing
 * partitions, a name leads to one array and a null name to every array, taken from allPartitions;
 * add and addAll instead pass the name straight to the list and create the array if it is not
 * there. Looking up, counting or removing under an unknown name creates nothing.
 */
#include "vemo/CPartitionedBucket.h"

#include "vemo/CArray.h"
#include "vemo/CConstMultiEnum.h"
#include "vemo/CEmptyEnum.h"
#include "vemo/CMultiEnum.h"
#include "vemo/CValueList.h"
#include "vemo/Cast.h"
#include "vemo/IString.h"
#include "vemo/NextAs.h"

namespace vemo {

namespace {

const int kPartitionGrowthStep = 10;

// What the enumeration still delivers, taken in full before any array changes: the
// same elements then serve every partition of a walk over all of them.
std::vector<P<IBase>> remainingElements(IConstEnum* objects) {
  std::vector<P<IBase>> elements;
  if (!objects) return elements;
  while (objects->hasNext()) {
    PC<IBase> element;
    objects->next(element);
    // The arrays take mutable elements, while the enumeration delivers const ones.
    elements.push_back(P<IBase>(const_cast<IBase*>(element.get())));
  }
  return elements;
}

void removeEach(IArray* partition, const std::vector<P<IBase>>& elements) {
  for (const P<IBase>& element : elements) partition->remove(element);
}

}  // namespace

CPartitionedBucket::CPartitionedBucket() : m_partitions(make<CValueList>(false)) {}

P<IArray> CPartitionedBucket::getPartition(const String& name) const {
  P<IBase> value = m_partitions->get(name);
  return P<IArray>(cast<IArray>(value));
}

// The new array is stored before it is returned, so later calls with the same name reach the same
// one.
P<IArray> CPartitionedBucket::getOrCreatePartition(const String& name) {
  P<IArray> partition = getPartition(name);
  if (partition.isNull()) {
    partition = make<CArray>(kPartitionGrowthStep);
    m_partitions->set(name, partition);
  }
  return partition;
}

// The result holds references, so the arrays stay alive even if the list drops them during the
// walk. It copies the list of arrays, not their elements.
std::vector<P<IArray>> CPartitionedBucket::allPartitions() const {
  std::vector<P<IArray>> partitions;
  P<IConstEnum> names = m_partitions->getNames();
  while (names->hasNext()) {
    P<IArray> partition = getPartition(String(nextAs<IString>(names.get())));
    if (!partition.isNull()) partitions.push_back(partition);
  }
  return partitions;
}

void CPartitionedBucket::add(String name, IBase* object) {
  getOrCreatePartition(name)->add(object);
}

void CPartitionedBucket::addAll(String name, IConstEnum* objects) {
  // Draining first matters when the enumeration runs over the very partition being filled: adding
  // during the walk would change the array under it. A null or empty enumeration still creates the
  // partition.
  std::vector<P<IBase>> elements = remainingElements(objects);
  P<IArray> partition = getOrCreatePartition(name);
  for (const P<IBase>& element : elements) partition->add(element);
}

bool CPartitionedBucket::remove(String name, IBase* object) {
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    return !partition.isNull() && partition->remove(object);
  }
  // Goes on after a hit, since the same object may sit in several partitions; the result is true
  // if at least one gave it up.
  bool removed = false;
  for (const P<IArray>& partition : allPartitions()) {
    if (partition->remove(object)) removed = true;
  }
  return removed;
}

void CPartitionedBucket::removeAll(String name, IConstEnum* objects) {
  // The enumeration can be walked only once, but each partition needs all elements: with
  // partitions a and b and objects x and y, both arrays are asked to remove x and y.
  std::vector<P<IBase>> elements = remainingElements(objects);
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    if (!partition.isNull()) removeEach(partition, elements);
    return;
  }
  for (const P<IArray>& partition : allPartitions()) removeEach(partition, elements);
}

// Removes the array together with its name, whereas remove and removeAll can leave an empty
// partition behind. Such an empty one still makes the null-name call return true.
bool CPartitionedBucket::removePartition(String name) {
  if (!name.isNull()) return m_partitions->remove(name);
  // Clearing everything: true when there was anything to clear.
  const bool hadPartitions = m_partitions->getNames()->hasNext();
  m_partitions->clear();
  return hadPartitions;
}

int CPartitionedBucket::getCount(String name) {
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    return partition.isNull() ? 0 : partition->getCount();
  }
  // Adds up the arrays without looking for duplicates, so an object held in two partitions counts
  // twice.
  int count = 0;
  for (const P<IArray>& partition : allPartitions()) count += partition->getCount();
  return count;
}

bool CPartitionedBucket::contains(String name, IBase* object) {
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    return !partition.isNull() && partition->contains(object);
  }
  for (const P<IArray>& partition : allPartitions()) {
    if (partition->contains(object)) return true;
  }
  return false;
}

// An unknown name gives an empty enumeration, not null, so callers can walk the result at once.
// With a null name the partitions are chosen now; one created later does not join an enumeration
// already handed out.
void CPartitionedBucket::getEnum(String name, P<IEnum>& result) {
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    result = partition.isNull() ? P<IEnum>(make<CEmptyEnum>()) : partition->getEnum();
    return;
  }
  P<CMultiEnum> all = make<CMultiEnum>();
  for (const P<IArray>& partition : allPartitions()) all->add(partition->getEnum());
  result = all;
}

void CPartitionedBucket::getConstEnum(String name, P<IConstEnum>& result) {
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    result = partition.isNull() ? P<IConstEnum>(make<CEmptyEnum>()) : partition->getConstEnum();
    return;
  }
  P<CConstMultiEnum> all = make<CConstMultiEnum>();
  for (const P<IArray>& partition : allPartitions()) all->add(partition->getConstEnum());
  result = all;
}

// True for an unknown name as well as for an existing partition without elements, so it cannot
// tell whether a partition exists.
bool CPartitionedBucket::isEmpty(String name) {
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    return partition.isNull() || partition->isEmpty();
  }
  for (const P<IArray>& partition : allPartitions()) {
    if (!partition->isEmpty()) return false;
  }
  return true;
}

bool CPartitionedBucket::deletePartition(String name) { return removePartition(name); }

void CPartitionedBucket::compact(String name) {
  if (!name.isNull()) {
    P<IArray> partition = getPartition(name);
    if (!partition.isNull()) partition->compact();
    return;
  }
  for (const P<IArray>& partition : allPartitions()) partition->compact();
}

}  // namespace vemo
