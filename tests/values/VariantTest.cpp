/*
 * Pins down what the variant types promise: the map's key order, when values are released, typed
 * access, array bounds, text forms, deep copies and checked casts. Most tests fill a CVariantMap
 * or CVariantArray, then read it back through getters or as narrow text. Ownership is observed
 * from outside, through a counter that CCountedVariant raises when it is destroyed.
 */
#include <gtest/gtest.h>

#include "ValuesTestSupport.h"
#include "vemo/CCastError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CVariantArray.h"
#include "vemo/CVariantBoolean.h"
#include "vemo/CVariantDouble.h"
#include "vemo/CVariantInt64.h"
#include "vemo/CVariantMap.h"
#include "vemo/CVariantNull.h"
#include "vemo/CVariantString.h"
#include "vemo/Cast.h"

using namespace vemo;
using valuestest::narrow;

namespace {

// Counts its own destruction, so a test sees when the map lets go of a value.
class CCountedVariant : public CVariantNull {
 public:
  // The counter belongs to the test and must outlive the variant, so tests declare it before the
  // map that holds the value.
  explicit CCountedVariant(int* destroyed) : m_destroyed(destroyed) {}
  ~CCountedVariant() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

std::string keysOf(const CVariantMap& map) {
  P<IArray> keys = map.getKeys();
  std::string text;
  for (int i = 0; i < keys->getCount(); ++i) {
    // The comma depends on the index, not on the text so far, so an empty first key still shows,
    // as a leading comma.
    if (i) text += ",";
    text += narrow(String(cast<IString>(keys->get(i))));
  }
  return text;
}

TEST(VariantTest, MapKeysSortByCodePointWithCapitalsFirst) {
  P<CVariantMap> map = make<CVariantMap>();
  for (const char* key : {"b", "a", "B", "ab", "", "\x7f", "A"}) map->setBool(String(key), true);
  map->set(String::fromWChar(L"\u00e9"), make<CVariantNull>());
  // The leading comma is the empty key. Then come A (65), B (66) and the small letters, with ab
  // between a and b because a prefix sorts first. 0x7F follows b (98), and the final ? is U+00E9
  // as narrow prints it.
  EXPECT_EQ(",A,B,a,ab,b,\x7f,?", keysOf(*map));
  EXPECT_EQ(8, map->getCount());
}

TEST(VariantTest, KeysBeyondTheBasicPlaneSortAfterIt) {
  // By code point: U+E000 and U+FFFD come before U+1F600, although its first UTF-16
  // unit (a surrogate) is smaller than theirs.
  P<CVariantMap> map = make<CVariantMap>();
  // Keys go in from highest to lowest, so insertion order cannot pass for sorting. Each value is
  // the position its key should end up at. The first unit of U+1F600 is 0xD83D, below 0xE000, so
  // comparing raw units would put it second.
  map->setInt64(String::fromWChar(L"\U0001F600"), 3);
  map->setInt64(String::fromWChar(L"\uFFFD"), 2);
  map->setInt64(String::fromWChar(L"\uE000"), 1);
  map->setInt64(String("z"), 0);
  ASSERT_EQ(4, map->getCount());
  EXPECT_EQ(std::wstring(L"z"), valuestest::wide(map->getKeyAt(0)));
  EXPECT_EQ(std::wstring(L"\uE000"), valuestest::wide(map->getKeyAt(1)));
  EXPECT_EQ(std::wstring(L"\uFFFD"), valuestest::wide(map->getKeyAt(2)));
  EXPECT_EQ(std::wstring(L"\U0001F600"), valuestest::wide(map->getKeyAt(3)));
  // Keys of any encoding find the same entry.
  EXPECT_EQ(0, map->getInt64(String::fromWChar(L"z"), -1));
  // The lookup uses UTF-8 although the key was stored from wide text, so keys must be compared by
  // character, not by bytes.
  EXPECT_EQ(3, map->getInt64(String::toUTF8(String::fromWChar(L"\U0001F600")), -1));
}

TEST(VariantTest, SettingAKeyAgainKeepsOneEntryAndReleasesTheOldValue) {
  int destroyed = 0;
  P<CVariantMap> map = make<CVariantMap>();
  // The temporary reference ends with this statement, which leaves the map as the sole owner.
  // Replacing the value must then destroy it at once.
  map->set(String("k"), make<CCountedVariant>(&destroyed));
  map->setInt64(String("k"), 7);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(1, map->getCount());
  EXPECT_EQ(7, map->getInt64(String("k"), 0));
}

TEST(VariantTest, RemoveReleasesTheValue) {
  int destroyed = 0;
  P<CVariantMap> map = make<CVariantMap>();
  map->set(String("k"), make<CCountedVariant>(&destroyed));
  map->setString(String("other"), String("x"));
  map->remove(String("k"));
  // Removing an absent key is ignored: it neither throws nor disturbs the other entry.
  map->remove(String("absent"));
  EXPECT_FALSE(map->contains(String("k")));
  EXPECT_TRUE(map->get(String("k")).isNull());
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ("other", keysOf(*map));
}

TEST(VariantTest, TypedGettersGiveTheDefaultForOtherKinds) {
  P<CVariantMap> map = make<CVariantMap>();
  map->setInt64(String("int"), 5);
  map->setDouble(String("double"), 2.5);
  map->setBool(String("bool"), true);
  map->setString(String("text"), String("x"));
  map->set(String("map"), make<CVariantMap>());

  // Getters do not convert between kinds: the stored 5 read as a double gives the default 9.5, not
  // 5.0. A wrong kind is thus treated just like an absent key.
  EXPECT_EQ(9.5, map->getDouble(String("int"), 9.5));
  EXPECT_EQ(-1, map->getInt64(String("double"), -1));
  EXPECT_EQ("dflt", narrow(map->getString(String("bool"), String("dflt"))));
  EXPECT_FALSE(map->getBool(String("text"), false));
  EXPECT_TRUE(map->getMap(String("text"), nullptr).isNull());
  EXPECT_EQ(42, map->getInt64(String("absent"), 42));

  EXPECT_EQ(5, map->getInt64(String("int"), 0));
  EXPECT_EQ(2.5, map->getDouble(String("double"), 0));
  EXPECT_TRUE(map->getBool(String("bool"), false));
  EXPECT_EQ("x", narrow(map->getString(String("text"), String(null))));
  EXPECT_FALSE(map->getMap(String("map"), nullptr).isNull());
}

// An index outside the items is refused instead of read.
TEST(VariantTest, ArrayGetChecksItsIndex) {
  P<CVariantArray> array = make<CVariantArray>();
  EXPECT_THROW(array->get(0), CInvalidArgError);
  array->add(make<CVariantInt64>(1));
  array->add(make<CVariantInt64>(2));
  EXPECT_EQ(2, castOrThrow<CVariantInt64>(array->get(1))->get());
  // With two items the valid indexes are 0 and 1, so 2 is the first one past the end. The smallest
  // int is written as a subtraction because 0x80000000 does not fit in an int, and the list needs
  // one element type.
  for (int index : {-1, 2, 0x7FFFFFFF, -0x7FFFFFFF - 1}) {
    EXPECT_THROW(array->get(index), CInvalidArgError) << index;
  }
}

TEST(VariantTest, Texts) {
  P<CVariantArray> array = make<CVariantArray>();
  array->add(make<CVariantInt64>(1));
  array->add(make<CVariantString>(String("x")));
  array->add(make<CVariantNull>());
  EXPECT_EQ("1, x, null", narrow(array->toString()));
  EXPECT_EQ("", narrow(make<CVariantArray>()->toString()));

  P<CVariantMap> map = make<CVariantMap>();
  map->setInt64(String("b"), 2);
  map->setString(String("a"), String("x"));
  // The entries come out in key order, a before b, although b was set first. Each entry ends with
  // a newline, the last one included, whereas the array puts its separator only between items.
  EXPECT_EQ("Key: a\nValue: x\nKey: b\nValue: 2\n", narrow(map->toString()));
  EXPECT_EQ("", narrow(make<CVariantMap>()->toString()));

  EXPECT_EQ("-9223372036854775808", narrow(make<CVariantInt64>(INT64_MIN)->toString()));
  // Doubles are shown with six significant digits, so 3.14159265 loses its tail, and a large value
  // such as 1e20 switches to exponent form.
  EXPECT_EQ("3.14159", narrow(make<CVariantDouble>(3.14159265)->toString()));
  EXPECT_EQ("1e+20", narrow(make<CVariantDouble>(1e20)->toString()));
  EXPECT_EQ("false", narrow(make<CVariantBoolean>(false)->toString()));
  EXPECT_EQ("null", narrow(make<CVariantNull>()->toString()));
  // The object text stays the object core's.
  P<CVariantNull> nullVariant = make<CVariantNull>();
  // Called through const IBase, toString must reach the general object text. If the variant's own
  // toString overrode that one, this would give "null" as well.
  EXPECT_NE("null", narrow(static_cast<const IBase*>(nullVariant.get())->toString()));
}

TEST(VariantTest, CloneIsDeep) {
  P<CVariantMap> source = make<CVariantMap>();
  P<CVariantArray> items = make<CVariantArray>();
  items->add(make<CVariantInt64>(1));
  source->set(String("items"), items);
  P<CVariantMap> inner = make<CVariantMap>();
  inner->setString(String("name"), String("n"));
  source->set(String("inner"), inner);

  P<IVariant> copy = source->clone();
  // This raw pointer is valid only while copy holds the clone.
  CVariantMap* clone = castOrThrow<CVariantMap>(copy);
  // Both nested containers are changed through the clone. A shallow copy would share them, and the
  // source would then show two items and the changed name.
  cast<CVariantArray>(clone->get(String("items")))->add(make<CVariantInt64>(2));
  clone->getMap(String("inner"), nullptr)->setString(String("name"), String("changed"));

  EXPECT_EQ(1, items->getCount());
  EXPECT_EQ("n", narrow(inner->getString(String("name"), String(null))));
  EXPECT_EQ(2, cast<CVariantArray>(clone->get(String("items")))->getCount());

  // The copy constructor must copy as deeply as clone does, so a flag set in the copied inner map
  // must not appear in the source's.
  P<CVariantMap> copied = make<CVariantMap>(*source);
  copied->getMap(String("inner"), nullptr)->setBool(String("flag"), true);
  EXPECT_FALSE(inner->contains(String("flag")));
}

TEST(VariantTest, KindShowsThroughTheCast) {
  P<IVariant> value = make<CVariantDouble>(1.5);
  // On a kind mismatch cast gives null while castOrThrow throws, so a result of cast needs a null
  // check unless the kind is known.
  EXPECT_EQ(nullptr, cast<CVariantInt64>(value));
  EXPECT_THROW(castOrThrow<CVariantInt64>(value), CCastError);
  EXPECT_EQ(1.5, castOrThrow<CVariantDouble>(value)->get());
}

}  // namespace
