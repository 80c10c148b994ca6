/*
 * Checks how CItemIDList builds, copies, shortens and splits a shell item list, a block of items
 * that each start with a 16-bit size and end with a zero size. Lists are built with listOf and
 * compared through the local itemsOf, which keeps the data bytes and drops the size fields.
 * Throughout, an object holding no list is kept apart from one holding a list without items.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FileSystemTestSupport.h"
#include "vemo/win32/CItemIDList.h"

using namespace vemo;
using namespace vemo::win32;

namespace {

using fstest::Bytes;
using fstest::listOf;
typedef std::vector<Bytes> Items;

// The data bytes of each item of the list.
Items itemsOf(const CItemIDList& list) {
  Items items;
  for (const auto& item : fstest::itemsOf(list)) items.push_back(item.second);
  return items;
}

TEST(ItemIDListTest, NoListIsNotTheEmptyList) {
  CItemIDList none;
  EXPECT_TRUE(none.isNull());
  EXPECT_FALSE(none.isEmpty());
  EXPECT_EQ(none.getFirstItem(), nullptr);
  EXPECT_EQ(CItemIDList::byteSize(none.getList()), 0);

  P<CItemIDList> empty = make<CItemIDList>();
  empty->appendList(none);  // nothing to add: a list with its terminator only
  EXPECT_FALSE(empty->isNull());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(empty->getFirstItem(), nullptr);
  // The two bytes are the zero size field that ends a list.
  EXPECT_EQ(CItemIDList::byteSize(empty->getList()), 2);
}

TEST(ItemIDListTest, AppendingBuildsOneBlockOfItems) {
  P<CItemIDList> list = listOf({{0x1F, 0x50}, {0xAB}});
  EXPECT_EQ(itemsOf(*list), (Items{{0x1F, 0x50}, {0xAB}}));
  // Each item adds two bytes of size field to its data, giving 4 and 3, and the terminator takes 2
  // more.
  EXPECT_EQ(CItemIDList::byteSize(list->getList()), 4 + 3 + 2);

  // An item without data has size 2, its own size field, so it does not end the list as size 0
  // would.
  P<CItemIDList> more = listOf({{0x01, 0x02}, {}});
  list->appendList(*more);
  EXPECT_EQ(itemsOf(*list), (Items{{0x1F, 0x50}, {0xAB}, {0x01, 0x02}, {}}));
  EXPECT_EQ(itemsOf(*more), (Items{{0x01, 0x02}, {}})) << "the other list is copied";

  P<CItemIDList> fromNothing = make<CItemIDList>();
  fromNothing->appendList(*more);
  EXPECT_EQ(itemsOf(*fromNothing), itemsOf(*more));
}

TEST(ItemIDListTest, CopiesOwnTheirBlocks) {
  P<CItemIDList> original = listOf({{1}, {2, 3}});
  P<CItemIDList> copy = make<CItemIDList>(*original);
  EXPECT_NE(copy->getList(), original->getList());
  // Shortening the copy must leave the original whole, which a shared block would not.
  copy->removeLast();
  EXPECT_EQ(itemsOf(*original), (Items{{1}, {2, 3}}));
  EXPECT_EQ(itemsOf(*copy), (Items{{1}}));

  *copy = *original;
  EXPECT_EQ(itemsOf(*copy), (Items{{1}, {2, 3}}));
  EXPECT_NE(copy->getList(), original->getList());

  copy->assign(nullptr);
  EXPECT_TRUE(copy->isNull());
  P<CItemIDList> copied = make<CItemIDList>(original->getList(), true);
  EXPECT_EQ(itemsOf(*copied), (Items{{1}, {2, 3}}));
  EXPECT_NE(copied->getList(), original->getList());

  // Taking over a block of task memory: the list frees it.
  ITEMIDLIST* block =
      static_cast<ITEMIDLIST*>(CoTaskMemAlloc(CItemIDList::byteSize(original->getList())));
  memcpy(block, original->getList(), CItemIDList::byteSize(original->getList()));
  // With false the object takes the pointer itself, so the block must come from CoTaskMemAlloc and
  // must not be freed here as well.
  P<CItemIDList> owner = make<CItemIDList>(block, false);
  EXPECT_EQ(owner->getList(), block);
}

TEST(ItemIDListTest, RemoveLastDropsOneItemAndNothingFromAnEmptyList) {
  P<CItemIDList> list = listOf({{1}, {2}});
  EXPECT_TRUE(list->removeLast());
  EXPECT_EQ(itemsOf(*list), (Items{{1}}));
  EXPECT_TRUE(list->removeLast());
  EXPECT_TRUE(list->isEmpty());
  // The pointer is kept to show that a refused removal does not even replace the block.
  const ITEMIDLIST* before = list->getList();
  EXPECT_FALSE(list->removeLast());
  EXPECT_EQ(list->getList(), before) << "unchanged";
  CItemIDList none;
  EXPECT_FALSE(none.removeLast());
  EXPECT_TRUE(none.isNull());
}

TEST(ItemIDListTest, SplitGivesParentAndLastItem) {
  P<CItemIDList> parent;
  P<CItemIDList> last;

  listOf({{1}, {2, 3}, {4}})->split(parent, last);
  EXPECT_EQ(itemsOf(*parent), (Items{{1}, {2, 3}}));
  EXPECT_EQ(itemsOf(*last), (Items{{4}}));

  listOf({{1}})->split(parent, last);
  ASSERT_TRUE(parent);
  EXPECT_TRUE(parent->isEmpty()) << "the desktop is the parent of a top item";
  EXPECT_EQ(itemsOf(*last), (Items{{1}}));

  // Without a last item there is no parent, so the parent from the split before must be cleared,
  // not left standing.
  listOf({})->split(parent, last);
  EXPECT_TRUE(parent.isNull());
  EXPECT_TRUE(last->isEmpty());

  CItemIDList().split(parent, last);
  EXPECT_TRUE(parent.isNull());
  EXPECT_TRUE(last->isNull());
}

}  // namespace
