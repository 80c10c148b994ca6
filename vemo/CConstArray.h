/*
 * Declares an array of const objects whose elements live in a separate reference-counted Storage,
 * which the array creates once and fills through the IConstArray methods. Modifying calls reach
 * the elements either through the Storage or through its inner array, so both routes see the same
 * contents. Enumerations are given that Storage too.
 */
#pragma once
#include "vemo/CObject.h"
#include "vemo/IConstArray.h"
#include "vemo/IConstEnum.h"
#include "vemo/P.h"
#include "vemo/TArrayEnum.h"
#include "vemo/TCleaningSimpleArray.h"

namespace vemo {

// The object array of const items (CArray's twin behind IConstArray).
class CConstArray : public CObject, public IConstArray {
 public:
  typedef TCleaningSimpleArray<PC<IBase>> Storage;

  // Always forward.
  class CConstEnum : public TArrayEnum<IConstEnum, PC<IBase>> {
   public:
    // The false argument selects the forward direction in TArrayEnum.
    explicit CConstEnum(Storage* storage) : TArrayEnum(storage, false) {}
  };

  CConstArray();

  void add(const IBase* item) override;
  void addAll(IConstEnum* e) override;
  void insert(int index, const IBase* item) override;
  void insertAll(int index, IConstEnum* e) override;
  void insertConstArray(int index, IConstArray* other) override;
  void insertArray(int index, IArray* other) override;
  void insertBefore(const IBase* ref, const IBase* item) override;
  void insertAllBefore(const IBase* ref, IConstEnum* e) override;
  void insertConstArrayBefore(const IBase* ref, IConstArray* other) override;
  void insertArrayBefore(const IBase* ref, IArray* other) override;
  bool remove(const IBase* item) override;
  void removeAt(int index) override;
  void removeAll(IConstEnum* e) override;
  void clear() override;
  void put(int index, const IBase* item) override;
  void move(int to, int from) override;
  int indexOf(const IBase* item) override;
  int indexOfFrom(int start, const IBase* item) override;
  int getCount() override;
  void setCount(int n) override;
  int getSize() override;
  const IBase* get(int index) override;
  void set(int index, const IBase* item) override;
  P<IConstEnum> getConstEnum() override;
  bool contains(const IBase* item) override;
  bool isEmpty() override;
  void clearAll() override;
  void compact() override;
  const IBase* getAt(int index) override;
  void sort(CompareFunction compare, void* userData) override;
  void sortDefault(bool ascending) override;

  // Elements the buffer has room for, which is separate from the number getCount reports.
  int getCapacity() const { return items().getCapacity(); }

 private:
  // Const only towards the pointer: it returns a modifiable array, so a const method calling it
  // could still change the elements.
  TSimpleArray<PC<IBase>>& items() const { return m_storage->array(); }

  // Set by the constructor and not replaced by any method here; items() dereferences it without a
  // null test.
  P<Storage> m_storage;
};

}  // namespace vemo
