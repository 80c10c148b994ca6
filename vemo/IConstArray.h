#pragma once
#include "vemo/IArray.h"
#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/P.h"

namespace vemo {

// The array of IArray with const items (it is not read-only).
class IConstArray : public virtual IBase {
 public:
  typedef int (*CompareFunction)(const PC<IBase>& a, const PC<IBase>& b, void* userData);

  virtual void add(const IBase* item) = 0;
  virtual void addAll(IConstEnum* e) = 0;
  virtual void insert(int index, const IBase* item) = 0;
  virtual void insertAll(int index, IConstEnum* e) = 0;
  virtual void insertConstArray(int index, IConstArray* other) = 0;
  virtual void insertArray(int index, IArray* other) = 0;
  virtual void insertBefore(const IBase* ref, const IBase* item) = 0;
  virtual void insertAllBefore(const IBase* ref, IConstEnum* e) = 0;
  virtual void insertConstArrayBefore(const IBase* ref, IConstArray* other) = 0;
  virtual void insertArrayBefore(const IBase* ref, IArray* other) = 0;
  virtual bool remove(const IBase* item) = 0;
  virtual void removeAt(int index) = 0;
  virtual void removeAll(IConstEnum* e) = 0;
  virtual void clear() = 0;
  virtual void put(int index, const IBase* item) = 0;
  virtual void move(int to, int from) = 0;
  virtual int indexOf(const IBase* item) = 0;
  virtual int indexOfFrom(int start, const IBase* item) = 0;
  virtual int getCount() = 0;
  virtual void setCount(int n) = 0;
  virtual int getSize() = 0;
  virtual const IBase* get(int index) = 0;
  virtual void set(int index, const IBase* item) = 0;
  virtual P<IConstEnum> getConstEnum() = 0;
  virtual bool contains(const IBase* item) = 0;
  virtual bool isEmpty() = 0;
  virtual void clearAll() = 0;
  virtual void compact() = 0;
  virtual const IBase* getAt(int index) = 0;
  virtual void sort(CompareFunction compare, void* userData) = 0;
  virtual void sortDefault(bool ascending) = 0;
};

// A default-constructed P<IConstArray> holds a new empty CConstArray (the result lists
// of the file system and the value stores start this way); P<IConstArray>(nullptr) is
// the empty pointer.
template <>
P<IConstArray>::P();

}  // namespace vemo
