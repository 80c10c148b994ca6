#pragma once
#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/IEnum.h"
#include "vemo/P.h"

namespace vemo {

// An ordered array of objects, compared by identity. Items may be null; the array
// holds its own reference to each. Indexes are not checked: callers keep
// 0 <= index < count (count, or -1 where the operation says so, for an insertion
// point).
class IArray : public virtual IBase {
 public:
  // A positive result puts a after b.
  typedef int (*CompareFunction)(const P<IBase>& a, const P<IBase>& b, void* userData);

  virtual void add(IBase* item) = 0;
  // Appends what the enumeration still delivers, in its order.
  virtual void addAll(IEnum* e) = 0;
  virtual void addArray(IArray* other) = 0;
  // index -1 means the end.
  virtual void insert(int index, IBase* item) = 0;
  virtual void insertAll(int index, IEnum* e) = 0;
  virtual void insertArray(int index, IArray* other) = 0;
  // Before the first occurrence of ref; at the end when ref is absent.
  virtual void insertBefore(IBase* ref, IBase* item) = 0;
  virtual void insertAllBefore(IBase* ref, IEnum* e) = 0;
  virtual void insertArrayBefore(IBase* ref, IArray* other) = 0;
  // Removes the first occurrence; false when absent.
  virtual bool remove(IBase* item) = 0;
  virtual void removeAt(int index) = 0;
  virtual void removeAll(IEnum* e) = 0;
  virtual void removeArray(IArray* other) = 0;
  // Releases the items; the slots stay allocated.
  virtual void clear() = 0;
  // Moves the item's first occurrence before index, or inserts it there (-1: the end).
  virtual void put(int index, IBase* item) = 0;
  // Takes the item at `from` out and puts it before the item that stood at `to`.
  virtual void move(int to, int from) = 0;
  virtual int indexOf(IBase* item) = 0;
  virtual int indexOfFrom(int start, IBase* item) = 0;
  // Grows with null items or shrinks, releasing the items cut off.
  virtual void setCount(int n) = 0;
  virtual int getCount() = 0;
  // The item without a new reference; the array's own keeps it alive.
  virtual IBase* get(int index) = 0;
  virtual void set(int index, IBase* item) = 0;
  virtual int getSize() = 0;
  // Enumerations that share the array's storage and read it live.
  virtual P<IEnum> getEnum() = 0;
  virtual P<IConstEnum> getConstEnum() = 0;
  virtual P<IEnum> getReverseEnum() = 0;
  virtual P<IConstEnum> getReverseConstEnum() = 0;
  virtual bool contains(IBase* item) = 0;
  virtual bool isEmpty() = 0;
  virtual void clearAll() = 0;
  // Frees the slots beyond the count.
  virtual void compact() = 0;
  virtual IBase* getAt(int index) = 0;
  // Heap sort, ascending by the function.
  virtual void sort(CompareFunction compare, void* userData) = 0;
  // Heap sort by the items' IComparable order: null items first ascending, last
  // descending; CCastError for an item without an order.
  virtual void sortDefault(bool ascending) = 0;
};

// P<IArray>(n) holds a new empty CArray that grows by n items.
template <>
P<IArray>::P(int size);

}  // namespace vemo
