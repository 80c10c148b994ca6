// The map's key order as keyBefore tells it is the order the map keeps its entries in.
#include <gtest/gtest.h>

#include "vemo/CVariantMap.h"

using namespace vemo;

TEST(VariantKeyOrder, KeyBeforeIsTheMapsOwnOrder) {
  const String keys[] = {String("b"),
                         String("a"),
                         String("B"),
                         String("ab"),
                         String(""),
                         String("\x7f"),
                         String::fromWChar(L"\u00e9"),
                         String::fromWChar(L"\U0001F600"),
                         String::fromWChar(L"\uFFFD"),
                         String::fromWChar(L"\uE000"),
                         String::toUTF8(String::fromWChar(L"\u00e0")),
                         String("setting10"),
                         String("setting9")};
  P<CVariantMap> map = make<CVariantMap>();
  for (const String& key : keys) map->setBool(key, true);
  ASSERT_EQ(map->getCount(), static_cast<int>(sizeof(keys) / sizeof(keys[0])));
  for (int i = 0; i + 1 < map->getCount(); ++i) {
    EXPECT_TRUE(CVariantMap::keyBefore(map->getKeyAt(i), map->getKeyAt(i + 1))) << i;
    EXPECT_FALSE(CVariantMap::keyBefore(map->getKeyAt(i + 1), map->getKeyAt(i))) << i;
  }
  for (const String& key : keys) EXPECT_FALSE(CVariantMap::keyBefore(key, key));
  // The same key in another encoding is not before itself either.
  EXPECT_FALSE(CVariantMap::keyBefore(String::toUTF8(String("ab")), String("ab")));
}
