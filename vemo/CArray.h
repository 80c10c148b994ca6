#pragma once
#include "vemo/CObject.h"
#include "vemo/IArray.h"
#include "vemo/IConstEnum.h"
#include "vemo/IEnum.h"
#include "vemo/P.h"
#include "vemo/TArrayEnum.h"
#include "vemo/TCleaningSimpleArray.h"

namespace vemo {

// The general-purpose object array; its items live in a shared storage object that
// its enumerations hold as well. No lock: the owner guards a shared array.
class CArray : public CObject, public IArray {
 public:
  typedef TCleaningSimpleArray<P<IBase>> Storage;

  class CEnum : public TArrayEnum<IEnum, P<IBase>> {
   public:
    explicit CEnum(Storage* storage, bool reverse = false) : TArrayEnum(storage, reverse) {}
    using TArrayEnum::next;
    void next(P<IBase>& element) override { element = take(); }
  };

  class CConstEnum : public TArrayEnum<IConstEnum, P<IBase>> {
   public:
    explicit CConstEnum(Storage* storage, bool reverse = false) : TArrayEnum(storage, reverse) {}
  };

  // The array grows by growthStep slots at a time (10 when 0 or negative).
  explicit CArray(int growthStep = TSimpleArray<P<IBase>>::kDefaultGrowthStep);

  void add(IBase* item) override;
  void addAll(IEnum* e) override;
  void addArray(IArray* other) override;
  void insert(int index, IBase* item) override;
  void insertAll(int index, IEnum* e) override;
  void insertArray(int index, IArray* other) override;
  void insertBefore(IBase* ref, IBase* item) override;
  void insertAllBefore(IBase* ref, IEnum* e) override;
  void insertArrayBefore(IBase* ref, IArray* other) override;
  bool remove(IBase* item) override;
  void removeAt(int index) override;
  void removeAll(IEnum* e) override;
  void removeArray(IArray* other) override;
  void clear() override;
  void put(int index, IBase* item) override;
  void move(int to, int from) override;
  int indexOf(IBase* item) override;
  int indexOfFrom(int start, IBase* item) override;
  void setCount(int n) override;
  int getCount() override;
  IBase* get(int index) override;
  void set(int index, IBase* item) override;
  int getSize() override;
  P<IEnum> getEnum() override;
  P<IConstEnum> getConstEnum() override;
  P<IEnum> getReverseEnum() override;
  P<IConstEnum> getReverseConstEnum() override;
  bool contains(IBase* item) override;
  bool isEmpty() override;
  void clearAll() override;
  void compact() override;
  IBase* getAt(int index) override;
  void sort(CompareFunction compare, void* userData) override;
  void sortDefault(bool ascending) override;

  // The storage's slot count (for owners that size arrays ahead).
  int getCapacity() const { return items().getCapacity(); }

 private:
  TSimpleArray<P<IBase>>& items() const { return m_storage->array(); }

  P<Storage> m_storage;
};

}  // namespace vemo
