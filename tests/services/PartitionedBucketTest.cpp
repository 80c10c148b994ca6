/*
 * Checks a container that files objects under partition names. Each test starts with an empty
 * bucket and three items, changes the bucket through its interface, and then looks at counts, at
 * what the enumerations deliver, or at the items' reference counts. Those counts show whether the
 * bucket took and gave back its own references. A null name addresses all partitions at once in
 * the lookups and removals, while add treats it as the name of one more partition.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vemo/CArray.h"
#include "vemo/CObject.h"
#include "vemo/CPartitionedBucket.h"
#include "vemo/P.h"
#include "vemo/String.h"

using namespace vemo;

namespace {

class CItem : public CObject {};

const String kAll(null);

// The objects an enumeration delivers, in its order.
std::vector<IBase*> drain(IEnum* e) {
  // The result holds bare pointers without references. That is enough here because the fixture
  // keeps the items alive while the lists are compared.
  std::vector<IBase*> items;
  while (e->hasNext()) {
    P<IBase> item;
    e->next(item);
    items.push_back(item.get());
  }
  return items;
}

std::vector<IBase*> drainConst(IConstEnum* e) {
  std::vector<IBase*> items;
  while (e->hasNext()) {
    PC<IBase> item;
    e->next(item);
    // The const is cast away only so that the result can be compared with a list from drain; the
    // items are not changed.
    items.push_back(const_cast<IBase*>(item.get()));
  }
  return items;
}

class PartitionedBucketTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so the bucket starts empty and each item
  // starts with a reference count of 1, the fixture's own.
  P<IPartitionedBucket> bucket = make<CPartitionedBucket>();
  P<CItem> x = make<CItem>(), y = make<CItem>(), z = make<CItem>();
};

TEST_F(PartitionedBucketTest, PartitionNamesIgnoreCase) {
  bucket->add("Codec", x);
  EXPECT_TRUE(bucket->contains("codec", x));
  EXPECT_TRUE(bucket->contains("CODEC", x));
  // Case is ignored, but the whole name has to match: "codecs" does not find "Codec".
  EXPECT_FALSE(bucket->contains("codecs", x));
  // This spelling reaches the partition made as "Codec", so that one partition holds both items.
  bucket->add("CODEC", y);
  EXPECT_EQ(2, bucket->getCount("codec"));
  EXPECT_EQ(2, bucket->getCount(kAll));
}

TEST_F(PartitionedBucketTest, ReadingAPartitionNeverMakesIt) {
  EXPECT_EQ(0, bucket->getCount("never"));
  EXPECT_TRUE(bucket->isEmpty("never"));
  EXPECT_FALSE(bucket->contains("never", x));
  EXPECT_FALSE(bucket->remove("never", x));
  bucket->compact("never");
  // A false result shows that none of the calls above created the partition as a side effect; once
  // add has made it, the same call returns true.
  EXPECT_FALSE(bucket->removePartition("never"));
  bucket->add("never", x);
  EXPECT_TRUE(bucket->removePartition("never"));
  EXPECT_FALSE(bucket->deletePartition("never"));
}

TEST_F(PartitionedBucketTest, AllPartitionsCountAndEnumeratePartitionByPartition) {
  bucket->add("A", x);
  bucket->add("A", y);
  bucket->add("B", z);
  EXPECT_EQ(3, bucket->getCount(kAll));
  // Objects within a partition come in the order they were added, but the order of the partitions
  // is left open. Both x, y, z and z, x, y are therefore accepted.
  const std::vector<IBase*> aFirst = {x, y, z}, bFirst = {z, x, y};
  P<IEnum> all;
  bucket->getEnum(kAll, all);
  const std::vector<IBase*> got = drain(all);
  EXPECT_TRUE(got == aFirst || got == bFirst);
  P<IConstEnum> constAll;
  bucket->getConstEnum(kAll, constAll);
  // Whichever order the partitions came in, the const enumeration has to repeat it.
  EXPECT_EQ(got, drainConst(constAll));
  P<IEnum> onlyA;
  bucket->getEnum("a", onlyA);
  EXPECT_EQ((std::vector<IBase*>{x, y}), drain(onlyA));
}

TEST_F(PartitionedBucketTest, RemoveFromAllTakesTheObjectOutOfEveryPartition) {
  bucket->add("A", x);
  bucket->add("B", y);
  bucket->add("B", x);
  EXPECT_TRUE(bucket->contains(kAll, x));
  // One call takes x out of both A and B and reports true; the repeated call below finds nothing
  // left and reports false.
  EXPECT_TRUE(bucket->remove(kAll, x));
  EXPECT_FALSE(bucket->contains("A", x));
  EXPECT_FALSE(bucket->contains("B", x));
  EXPECT_FALSE(bucket->contains(kAll, x));
  EXPECT_FALSE(bucket->remove(kAll, x));
  EXPECT_EQ(1, bucket->getCount(kAll));
  // Both references of the bucket are gone, and only the fixture's remains.
  EXPECT_EQ(1, x->getRefCount());
}

TEST_F(PartitionedBucketTest, RemoveAllFromAllUsesTheSameObjectsForEveryPartition) {
  bucket->add("A", x);
  bucket->add("A", z);
  bucket->add("B", y);
  bucket->add("B", x);
  bucket->add("C", y);
  P<IArray> gone = make<CArray>();
  gone->add(x);
  gone->add(y);
  // One enumeration has to serve three partitions. If the first partition used it up, x and y
  // would stay in B and C; as it is, four of the five entries go and z is left.
  bucket->removeAll(kAll, gone->getConstEnum());
  EXPECT_EQ(1, bucket->getCount(kAll));
  EXPECT_TRUE(bucket->contains("A", z));
  EXPECT_EQ(2, x->getRefCount());  // the test's and the array's
}

TEST_F(PartitionedBucketTest, RemoveAllFromOnePartitionLeavesTheOthers) {
  bucket->add("A", x);
  bucket->add("B", x);
  P<IArray> gone = make<CArray>();
  gone->add(x);
  bucket->removeAll("a", gone->getConstEnum());
  // A partition that does not exist is passed over without an error. Each call gets a new
  // enumeration, so the one above has not used it up.
  bucket->removeAll("absent", gone->getConstEnum());
  EXPECT_FALSE(bucket->contains("A", x));
  EXPECT_TRUE(bucket->contains("B", x));
}

TEST_F(PartitionedBucketTest, IsEmptyOfAllLooksAtEveryPartition) {
  EXPECT_TRUE(bucket->isEmpty(kAll));
  bucket->add("A", x);
  bucket->add("B", y);
  EXPECT_FALSE(bucket->isEmpty(kAll));
  bucket->remove("A", x);
  // A is now empty but B still holds y, so looking at a single partition would give the wrong
  // answer.
  EXPECT_FALSE(bucket->isEmpty(kAll));
  bucket->remove("B", y);
  EXPECT_TRUE(bucket->isEmpty(kAll));
  EXPECT_TRUE(bucket->isEmpty("A"));
}

TEST_F(PartitionedBucketTest, RemovingAllPartitionsEmptiesTheBucketAndReleasesTheObjects) {
  bucket->add("A", x);
  bucket->add("B", y);
  EXPECT_EQ(2, x->getRefCount());
  EXPECT_TRUE(bucket->removePartition(kAll));
  EXPECT_EQ(1, x->getRefCount());
  EXPECT_EQ(1, y->getRefCount());
  EXPECT_EQ(0, bucket->getCount(kAll));
  P<IEnum> all;
  bucket->getEnum(kAll, all);
  // An emptied bucket still hands out an enumeration, one without elements, so a caller can loop
  // over it without testing for null.
  ASSERT_FALSE(all.isNull());
  EXPECT_FALSE(all->hasNext());
  // The bucket remains usable after all its partitions were removed.
  bucket->add("A", x);
  EXPECT_TRUE(bucket->deletePartition(kAll));
  EXPECT_TRUE(bucket->isEmpty(kAll));
}

TEST_F(PartitionedBucketTest, AnAbsentPartitionEnumeratesNothing) {
  P<IEnum> e;
  bucket->getEnum("absent", e);
  ASSERT_FALSE(e.isNull());
  EXPECT_FALSE(e->hasNext());
  P<IConstEnum> c;
  bucket->getConstEnum("absent", c);
  ASSERT_FALSE(c.isNull());
  EXPECT_FALSE(c->hasNext());
}

TEST_F(PartitionedBucketTest, AddAllFilesWhatTheEnumerationStillDelivers) {
  P<IArray> source = make<CArray>();
  source->add(x);
  source->add(y);
  source->add(z);
  P<IConstEnum> e = source->getConstEnum();
  PC<IBase> skipped;
  // This moves the enumeration past x, so addAll starts at y and does not go back to the
  // beginning.
  e->next(skipped);
  bucket->addAll("A", e);
  P<IEnum> a;
  bucket->getEnum("A", a);
  EXPECT_EQ((std::vector<IBase*>{y, z}), drain(a));
}

TEST_F(PartitionedBucketTest, AddTakesTheNullNameAsAPartitionOfItsOwn) {
  // The null name does not add x to each partition; it files x once under that name, which makes
  // the total 1 + 1 = 2.
  bucket->add(kAll, x);
  bucket->add("A", y);
  EXPECT_EQ(2, bucket->getCount(kAll));
  EXPECT_TRUE(bucket->contains(kAll, x));
  EXPECT_TRUE(bucket->remove(kAll, x));
  EXPECT_EQ(1, bucket->getCount(kAll));
}

TEST_F(PartitionedBucketTest, TheBucketHoldsItsObjectsUntilItGoes) {
  bucket->add("A", x);
  bucket->add("A", x);
  // The same object may be filed twice in one partition, and each entry holds a reference: 1 from
  // the fixture and 2 from the bucket.
  EXPECT_EQ(3, x->getRefCount());
  bucket->compact(kAll);
  EXPECT_EQ(2, bucket->getCount("A"));
  // Dropping the last pointer destroys the bucket, which releases both entries.
  bucket = nullptr;
  EXPECT_EQ(1, x->getRefCount());
}

}  // namespace
