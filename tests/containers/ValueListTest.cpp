/*
 * Checks a list of named, boxed values and the chained hash table beneath it. Typed setters box a
 * value under a name, and typed getters unbox it or hand back the caller's default. Several tests
 * look past the getters into the buckets, so growth points and chain order are fixed here as well
 * as results. Names are enumerated through a small helper that drains the enumeration into plain
 * strings, where order, duplicates and snapshots are easy to compare. The last test drives the
 * hash table directly, without a list around it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vemo/CArray.h"
#include "vemo/CCastError.h"
#include "vemo/CDouble.h"
#include "vemo/CEndOfEnumError.h"
#include "vemo/CInt.h"
#include "vemo/CURI.h"
#include "vemo/CValueList.h"
#include "vemo/NextAs.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/TSimpleHashTable.h"

using namespace vemo;

namespace {

// The Latin-1 buffer is a temporary that lives until the end of the statement, so the characters
// must be copied into the std::string within it.
std::string narrow(const String& s) {
  return std::string(static_cast<const char*>(String::toLatin1Z(s).getData()));
}

String text(const std::string& s) { return String::fromLatin1(s.c_str()); }

// Reads the enumeration to its end and keeps its order, so a caller may compare the result with an
// expected order or put it in a set when order does not matter.
std::vector<std::string> namesOf(IValueList* list) {
  std::vector<std::string> names;
  P<IConstEnum> e = list->getNames();
  while (e->hasNext()) names.push_back(narrow(String(nextAs<IString>(e))));
  return names;
}

// The bucket count starts at 0, becomes 10 with the first entry and doubles when the entries reach
// four fifths of it: the 8th entry makes 20 buckets, the 16th 40, the 32nd 80 and the 64th 160.
// The steps sit on both sides of the first of these limits, so a change to the growth rule shows
// up here.
TEST(ValueListTest, HashTableGrowsBeforeItFillsUp) {
  P<CValueList> list = make<CValueList>(true);
  EXPECT_EQ(0, list->getTable().getBucketCount());
  const struct {
    int entries;
    int buckets;
  } steps[] = {{1, 10}, {7, 10}, {8, 20}, {15, 20}, {16, 40}, {31, 40}, {32, 80}, {100, 160}};
  int count = 0;
  for (const auto& step : steps) {
    // The counter runs on from one step to the next, so a step adds only the entries still
    // lacking: going from 7 to 8 adds just "n7".
    for (; count < step.entries; ++count)
      list->setInt(text("n" + std::to_string(count)), count + 1);
    EXPECT_EQ(step.buckets, list->getTable().getBucketCount()) << step.entries << " entries";
    EXPECT_EQ(step.entries, list->getTable().getCount());
  }
  // Growing moves entries to other buckets, so every name is looked up again; the default -1 is
  // never a stored value and would reveal a lost entry.
  for (int i = 0; i < count; ++i) EXPECT_EQ(i + 1, list->getInt(text("n" + std::to_string(i)), -1));
  // Clearing gives up the bucket array too, which is why the next entry starts again at 10 buckets
  // instead of 160.
  list->clear();
  EXPECT_EQ(0, list->getTable().getBucketCount());
  list->setInt(String("x"), 1);
  EXPECT_EQ(10, list->getTable().getBucketCount());
}

// Setting "Name" and then "NAME" makes one entry or two. Without case sensitivity the second call
// replaces the value, so "Name" reads 2, but the entry keeps the spelling it was first given.
TEST(ValueListTest, CaseRules) {
  const struct {
    const char* what;
    bool caseSensitive;
    int entries;
    int valueOfName;  // value found under "Name"
    bool containsLower;
    std::vector<std::string> names;
  } rows[] = {
      {"case-insensitive", false, 1, 2, true, {"Name"}},
      {"case-sensitive", true, 2, 1, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    P<CValueList> list = make<CValueList>(row.caseSensitive);
    EXPECT_EQ(row.caseSensitive, list->isCaseSensitive());
    EXPECT_TRUE(list->setInt(String("Name"), 1));
    // The setter returns true only for a new name, and "NAME" is new only when case counts, so the
    // flag itself is the expected result.
    EXPECT_EQ(row.caseSensitive, list->setInt(String("NAME"), 2));
    EXPECT_EQ(row.entries, list->getTable().getCount());
    EXPECT_EQ(row.valueOfName, list->getInt(String("Name"), -1));
    EXPECT_EQ(2, list->getInt(String("NAME"), -1));
    EXPECT_EQ(row.containsLower, list->contains(String("name")));
    // An empty list of names means the row does not check them: with two entries their order would
    // depend on the hash codes.
    if (!row.names.empty()) {
      EXPECT_EQ(row.names, namesOf(list));
    }
  }
}

TEST(ValueListTest, SetReportsNewNamesAndRemoveReportsHits) {
  P<CValueList> list = make<CValueList>(true);
  EXPECT_TRUE(list->setBool(String("a"), true));
  EXPECT_FALSE(list->setBool(String("a"), false));
  // The default is true, so reading false proves that the second call replaced the value although
  // it returned false.
  EXPECT_FALSE(list->getBool(String("a"), true));
  EXPECT_TRUE(list->remove(String("a")));
  EXPECT_EQ(0, list->getTable().getCount());
  EXPECT_EQ(10, list->getTable().getBucketCount());  // the bucket array stays
  // The cast to unsigned comes before the modulo because a negative hash code would otherwise give
  // a negative index.
  const uint32_t bucket = static_cast<uint32_t>(String("a").hashCode()) % 10;
  EXPECT_EQ(nullptr, list->getTable().getBuckets()[bucket]);
  EXPECT_FALSE(list->remove(String("a")));
  EXPECT_FALSE(list->contains(String("a")));
  // A missing name yields null from the untyped getter, the same as a name stored with null;
  // contains() tells the two apart.
  EXPECT_EQ(nullptr, list->get(String("a")).get());
}

// Numbers convert among each other, while booleans and strings do not convert to or from them: an
// entry of another kind gives the default, just like a missing one. The default 7 differs from the
// stored numbers, so a fallback cannot pass for a conversion.
TEST(ValueListTest, TypedGettersWithDefaults) {
  P<CValueList> list = make<CValueList>(true);
  list->setInt(String("int"), 5);
  // This is 2^32 + 1, so reading it as an int keeps the low 32 bits and gives 1, while the 64-bit
  // and double getters return it whole.
  list->setInt64(String("int64"), INT64_C(4294967297));
  // Reading a fraction as an int cuts towards zero: 2.9 gives 2, and -1.5 below gives -1, not -2.
  list->setDouble(String("double"), 2.9);
  list->setFloat(String("float"), -1.5f);
  list->setBool(String("bool"), true);
  list->set(String("text"), String(L"hello"));
  // A null string counts as no string and gives the default, whereas the empty string after it is
  // a real value and comes back as "".
  list->set(String("nullText"), String(null));
  list->set(String("emptyText"), String(L""));
  list->set(String("null"), nullptr);
  const struct {
    const char* name;
    int asInt;
    double asDouble;
    bool asBool;
    const char* asString;
  } rows[] = {
      {"missing", 7, 7.5, false, "default"},
      {"int", 5, 5, false, "default"},
      {"int64", 1, 4294967297.0, false, "default"},
      {"double", 2, 2.9, false, "default"},
      {"float", -1, -1.5, false, "default"},
      {"bool", 7, 7.5, true, "default"},
      {"text", 7, 7.5, false, "hello"},
      {"nullText", 7, 7.5, false, "default"},
      {"emptyText", 7, 7.5, false, ""},
      {"null", 7, 7.5, false, "default"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const String name(row.name);
    EXPECT_EQ(row.asInt, list->getInt(name, 7));
    EXPECT_DOUBLE_EQ(row.asDouble, list->getDouble(name, 7.5));
    EXPECT_FLOAT_EQ(static_cast<float>(row.asDouble), list->getFloat(name, 7.5f));
    EXPECT_EQ(row.asBool, list->getBool(name, false));
    EXPECT_EQ(row.asString, narrow(list->getString(name, String("default"))));
  }
  EXPECT_EQ(INT64_C(4294967297), list->getInt64(String("int64"), 0));
  EXPECT_TRUE(list->getStringOrNull(String("int")).isNull());
  EXPECT_EQ("hello", narrow(list->getStringOrNull(String("text"))));
  // A name stored with null still has an entry, even though the typed getters treat it like a
  // missing one.
  EXPECT_TRUE(list->contains(String("null")));
}

TEST(ValueListTest, TypedSettersStoreNewBoxes) {
  P<CValueList> list = make<CValueList>(true);
  list->setInt(String("a"), 1);
  // Holding the first box keeps it alive, so its address cannot be reused by the second one and
  // comparing the pointers is meaningful.
  P<IBase> first = list->get(String("a"));
  list->setInt(String("a"), 1);
  EXPECT_NE(first.get(), list->get(String("a")).get());
  EXPECT_NE(nullptr, dynamic_cast<CInt*>(first.get()));
}

// Object getters return the very object that was stored, not a copy. The default comes back for a
// missing name and also for an entry of the wrong type, such as a number read as a list or a URI
// read as a list.
TEST(ValueListTest, NestedListsAndObjects) {
  P<CValueList> list = make<CValueList>(true);
  P<IValueList> inner = make<CValueList>(false);
  list->setValueList(String("inner"), inner);
  EXPECT_EQ(inner.get(), list->getValueList(String("inner"), nullptr).get());
  EXPECT_EQ(nullptr, list->getValueList(String("missing"), nullptr).get());
  EXPECT_EQ(inner.get(), list->getValueList(String("missing"), inner).get());
  list->setInt(String("number"), 1);
  EXPECT_EQ(inner.get(), list->getValueList(String("number"), inner).get());
  EXPECT_EQ(nullptr, list->getURI(String("number"), nullptr).get());
  P<CURI> uri = make<CURI>(String(L"file:///c:/a.opus"));
  list->setObject(String("uri"), uri);
  // The cast picks the IURI base of the object, so that both sides of the comparison have the same
  // pointer type.
  EXPECT_EQ(static_cast<IURI*>(uri.get()), list->getURI(String("uri"), nullptr).get());
  EXPECT_EQ(static_cast<IURI*>(uri.get()), list->getURI(String("number"), uri).get());
  EXPECT_EQ(inner.get(), list->getValueList(String("uri"), inner).get());
  P<CInt> object = make<CInt>(3);
  list->setObject(String("object"), object);
  EXPECT_EQ(static_cast<IBase*>(object.get()), list->get(String("object")).get());
}

// The setter copies the array and keeps its length: four elements stay four, with null in place of
// those that are no value lists, so positions still match the source. Reading a missing name or an
// entry that is no array gives an empty array, not null, and callers can loop over it directly.
TEST(ValueListTest, ValueListArrays) {
  P<CValueList> list = make<CValueList>(true);
  EXPECT_EQ(0, list->getValueListArray(String("absent"))->getCount());
  P<IValueList> a = make<CValueList>(true), b = make<CValueList>(true);
  P<IArray> source = make<CArray>();
  source->add(a);
  source->add(make<CInt>(1));
  source->add(nullptr);
  source->add(b);
  EXPECT_TRUE(list->setValueListArray(String("lists"), source));
  P<IArray> stored = list->getValueListArray(String("lists"));
  ASSERT_EQ(4, stored->getCount());
  EXPECT_EQ(static_cast<IBase*>(a.get()), stored->get(0));
  EXPECT_EQ(nullptr, stored->get(1));  // not a value list: stored as null
  EXPECT_EQ(nullptr, stored->get(2));
  EXPECT_EQ(static_cast<IBase*>(b.get()), stored->get(3));
  EXPECT_NE(static_cast<IBase*>(source.get()), list->get(String("lists")).get());  // a copy
  // An array holding something else than value lists refuses to be read as one.
  list->set(String("mixed"), source);
  // Null elements are accepted, as "lists" shows; it is the boxed integer in the source that
  // causes the error.
  EXPECT_THROW(list->getValueListArray(String("mixed")), CCastError);
  list->setInt(String("number"), 1);
  EXPECT_EQ(0, list->getValueListArray(String("number"))->getCount());
}

// Both ways of copying share the boxed values and take over the case rule of the source. assign()
// also drops what the target held, so the case-sensitive target ends up finding "One" as "ONE".
TEST(ValueListTest, CloneAndAssignShareTheValues) {
  P<CValueList> list = make<CValueList>(false);
  list->setInt(String("One"), 1);
  list->setInt(String("two"), 2);
  P<IValueList> copy = list->clone();
  EXPECT_FALSE(copy->isCaseSensitive());
  EXPECT_EQ(list->get(String("one")).get(), copy->get(String("ONE")).get());
  EXPECT_EQ(2, copy->getInt(String("two"), 0));
  std::vector<std::string> names = namesOf(copy);
  // Sets are compared because the order of names follows their hash codes, not their insertion.
  EXPECT_EQ(std::set<std::string>({"One", "two"}),
            std::set<std::string>(names.begin(), names.end()));

  P<CValueList> target = make<CValueList>(true);
  target->setInt(String("old"), 0);
  target->assign(list);
  EXPECT_FALSE(target->isCaseSensitive());
  EXPECT_FALSE(target->contains(String("old")));
  EXPECT_EQ(1, target->getInt(String("ONE"), 0));
}

// Assigning replaces the old contents, so a list given itself as source must not lose its entries
// before they are copied. A null source changes nothing: both entries stay.
TEST(ValueListTest, AssignFromItselfKeepsTheList) {
  P<CValueList> list = make<CValueList>(true);
  list->setInt(String("a"), 1);
  list->setInt(String("b"), 2);
  list->assign(list);
  EXPECT_EQ(1, list->getInt(String("a"), 0));
  EXPECT_EQ(2, list->getInt(String("b"), 0));
  EXPECT_EQ(2, list->getTable().getCount());
  list->assign(nullptr);
  EXPECT_EQ(2, list->getTable().getCount());
}

TEST(ValueListTest, NameEnumeration) {
  P<CValueList> list = make<CValueList>(true);
  P<IConstEnum> empty = list->getNames();
  EXPECT_FALSE(empty->hasNext());
  // The enumeration does not know its length in advance and reports -1, so callers must rely on
  // hasNext().
  EXPECT_EQ(-1, empty->getCount());
  PC<IBase> element;
  EXPECT_THROW(empty->next(element), CEndOfEnumError);
  // Twenty names pass the growth at 8 and at 16 entries; comparing both the length and the size of
  // the set rules out names that are lost or listed twice.
  for (int i = 0; i < 20; ++i) list->setInt(text("k" + std::to_string(i)), i);
  std::vector<std::string> names = namesOf(list);
  EXPECT_EQ(20u, names.size());
  EXPECT_EQ(20u, std::set<std::string>(names.begin(), names.end()).size());
}

// Names come bucket by bucket (a name's bucket is its hash modulo the bucket count) and,
// within a bucket, newest first.
TEST(ValueListTest, NamesComeInBucketOrderNewestFirst) {
  P<CValueList> list = make<CValueList>(true);
  const std::vector<std::string> given = {"alpha", "beta", "gamma", "delta",
                                          "eps",   "zeta", "eta"};  // 7: no growth yet
  for (const std::string& name : given) list->setInt(text(name), 1);
  // The expected order below is computed modulo 10, so the test stops here if the table has
  // another size.
  ASSERT_EQ(10, list->getTable().getBucketCount());
  std::vector<std::string> expected;
  for (uint32_t bucket = 0; bucket < 10; ++bucket) {
    // Going backwards through the insertion order puts the newest name of a bucket first, as a
    // chain does whose new nodes go in at the head.
    for (auto name = given.rbegin(); name != given.rend(); ++name) {
      if (static_cast<uint32_t>(text(*name).hashCode()) % 10 == bucket) expected.push_back(*name);
    }
  }
  EXPECT_EQ(expected, namesOf(list));
}

// The order is read from the chains themselves instead of being computed, since growth may
// rearrange them; the enumeration must give the same sequence as this walk.
TEST(ValueListTest, NamesFollowTheTableAfterGrowth) {
  P<CValueList> list = make<CValueList>(false);
  for (int i = 0; i < 40; ++i) list->setInt(text("Name" + std::to_string(i)), i);
  std::vector<std::string> walked;
  const CValueList::Table& table = list->getTable();
  for (int b = 0; b < table.getBucketCount(); ++b) {
    for (auto* node = table.getBuckets()[b]; node; node = node->next) {
      // Without case sensitivity the key is the lower-case name, while the value keeps the given
      // spelling: "name7" is the key for "Name7".
      EXPECT_EQ(narrow(node->value.name.toLowerCase()), narrow(node->key));
      walked.push_back(narrow(node->value.name));
    }
  }
  EXPECT_EQ(40u, walked.size());
  EXPECT_EQ(walked, namesOf(list));
}

// The enumeration must keep its list alive after the last outside pointer goes out of scope;
// reset() shows this, as it reads the names from the list once more.
TEST(ValueListTest, NameEnumerationHoldsItsList) {
  P<IConstEnum> names;
  {
    P<CValueList> list = make<CValueList>(true);
    list->setInt(String("only"), 1);
    names = list->getNames();
  }
  ASSERT_TRUE(names->hasNext());
  EXPECT_EQ("only", narrow(String(nextAs<IString>(names))));
  EXPECT_FALSE(names->hasNext());
  names->reset();
  EXPECT_TRUE(names->hasNext());
}

// An enumeration works on the names present when it was made or last reset. It still yields "a"
// and "b" after their removal and none of the 50 new names; after the reset it yields exactly
// those 50.
TEST(ValueListTest, NameEnumerationSurvivesChangesToItsList) {
  P<CValueList> list = make<CValueList>(true);
  list->setInt(String("a"), 1);
  list->setInt(String("b"), 2);
  P<IConstEnum> names = list->getNames();
  for (int i = 0; i < 50; ++i) list->setInt(text("x" + std::to_string(i)), i);  // regrows
  list->remove(String("a"));
  list->remove(String("b"));
  int seen = 0;
  while (names->hasNext()) {
    nextAs<IString>(names);
    ++seen;
  }
  EXPECT_EQ(2, seen);
  names->reset();  // takes the list's names again
  seen = 0;
  while (names->hasNext()) {
    nextAs<IString>(names);
    ++seen;
  }
  EXPECT_EQ(50, seen);
}

}  // namespace

namespace {

// With 60 entries the table has 80 buckets, since it grows at 32 and would grow next at 64.
// Removing the 30 even keys must leave the odd ones reachable, including those that shared a chain
// with a removed node.
TEST(SimpleHashTableTest, PutFindRemoveAcrossChains) {
  TSimpleHashTable<String, int> table;
  EXPECT_EQ(nullptr, table.find(String("a"), nullptr));
  EXPECT_FALSE(table.remove(String("a")));
  for (int i = 0; i < 60; ++i) table.put(text("key" + std::to_string(i)), i);
  EXPECT_EQ(60, table.getCount());
  EXPECT_EQ(80, table.getBucketCount());
  for (int i = 0; i < 60; i += 2) EXPECT_TRUE(table.remove(text("key" + std::to_string(i))));
  EXPECT_EQ(30, table.getCount());
  EXPECT_EQ(80, table.getBucketCount());  // never shrinks
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    uint32_t hash = 0;
    // The hash is handed out on a miss as well as on a hit, so a caller can go on to insert
    // without computing it again.
    const auto* node = table.find(text("key" + std::to_string(i)), &hash);
    EXPECT_EQ(static_cast<uint32_t>(text("key" + std::to_string(i)).hashCode()), hash);
    if (i % 2 == 0) {
      EXPECT_EQ(nullptr, node);
    } else {
      ASSERT_NE(nullptr, node);
      EXPECT_EQ(i, node->value);
      EXPECT_EQ(hash, node->hash);
    }
  }
  table.put(String("key1"), 100);  // replaces
  EXPECT_EQ(100, table.find(String("key1"), nullptr)->value);
  EXPECT_EQ(30, table.getCount());
  // Counting the linked nodes checks the stored count against the real chains: a removed node
  // still linked, or a lost one, would make them differ.
  size_t chained = 0;
  for (int b = 0; b < table.getBucketCount(); ++b) {
    for (auto* node = table.getBuckets()[b]; node; node = node->next) ++chained;
  }
  EXPECT_EQ(30u, chained);
  table.clear();
  EXPECT_EQ(0, table.getBucketCount());
  EXPECT_EQ(nullptr, table.getBuckets());
}

}  // namespace
