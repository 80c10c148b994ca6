#pragma once
#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/IEnum.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Objects filed under partition names, each partition an array made on first use.
// Every operation that reads or removes takes a name, and the null string there
// addresses all partitions at once; add and addAll take the null string as the name
// of one partition of its own.
class IPartitionedBucket : public virtual IBase {
 public:
  virtual void add(String name, IBase* object) = 0;
  // Files what the enumeration still delivers, in its order.
  virtual void addAll(String name, IConstEnum* objects) = 0;
  // True when the object was removed from at least one partition.
  virtual bool remove(String name, IBase* object) = 0;
  virtual void removeAll(String name, IConstEnum* objects) = 0;
  // True when the partition existed.
  virtual bool removePartition(String name) = 0;
  virtual int getCount(String name) = 0;
  virtual bool contains(String name, IBase* object) = 0;
  // Never empty: an absent partition gives an enumeration without elements.
  virtual void getEnum(String name, P<IEnum>& result) = 0;
  virtual void getConstEnum(String name, P<IConstEnum>& result) = 0;
  virtual bool isEmpty(String name) = 0;
  // The same as removePartition.
  virtual bool deletePartition(String name) = 0;
  virtual void compact(String name) = 0;
};

}  // namespace vemo
