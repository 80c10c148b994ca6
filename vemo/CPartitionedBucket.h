#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IArray.h"
#include "vemo/IPartitionedBucket.h"
#include "vemo/IValueList.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// The partitioned bucket on a value list whose names ignore case; each value is the
// partition's array. Walks over all partitions go in the value list's name order. No
// lock: the owner guards a shared bucket.
class CPartitionedBucket : public CObject, public IPartitionedBucket {
 public:
  CPartitionedBucket();

  void add(String name, IBase* object) override;
  void addAll(String name, IConstEnum* objects) override;
  bool remove(String name, IBase* object) override;
  void removeAll(String name, IConstEnum* objects) override;
  bool removePartition(String name) override;
  int getCount(String name) override;
  bool contains(String name, IBase* object) override;
  void getEnum(String name, P<IEnum>& result) override;
  void getConstEnum(String name, P<IConstEnum>& result) override;
  bool isEmpty(String name) override;
  bool deletePartition(String name) override;
  void compact(String name) override;

 private:
  // Null when there is no partition of that name.
  P<IArray> getPartition(const String& name) const;
  P<IArray> getOrCreatePartition(const String& name);
  // The partitions in walk order, taken before the caller changes any of them.
  std::vector<P<IArray>> allPartitions() const;

  P<IValueList> m_partitions;
};

}  // namespace vemo
