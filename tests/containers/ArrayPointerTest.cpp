/*
 * Checks that an array pointer built from a number owns a new, empty array, and that the pointer
 * itself can enumerate it.
 */
#include <gtest/gtest.h>

#include "vemo/CArray.h"
#include "vemo/CObject.h"
#include "vemo/IArray.h"

using namespace vemo;

// P<IArray>(n) makes its own array; getEnum on the pointer walks the held array.
TEST(ArrayPointer, MakesItsOwnArrayAndEnumeratesIt) {
  // The 10 adds no items: the count below is still 0.
  P<IArray> array(10);
  ASSERT_FALSE(array.isNull());
  EXPECT_NE(dynamic_cast<CArray*>(array.get()), nullptr);
  EXPECT_EQ(array->getCount(), 0);
  P<CObject> first = make<CObject>();
  P<CObject> second = make<CObject>();
  array->add(first.get());
  array->add(second.get());

  P<IEnum> items = array.getEnum();
  std::vector<IBase*> seen;
  while (items->hasNext()) {
    P<IBase> item;
    items->next(item);
    seen.push_back(item.get());
  }
  // Compares addresses, so order and identity both count.
  EXPECT_EQ(seen, (std::vector<IBase*>{first.get(), second.get()}));
}
