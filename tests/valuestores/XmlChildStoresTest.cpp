// Child stores are found by name through every change of the element tree: stores made
// and removed, elements of one name, a refresh that replaces the document.
#include <gtest/gtest.h>

#include <string>

#include "ValueStoresTestSupport.h"
#include "XmlStoreFixture.h"
#include "vemo/CInvalidObjectStateError.h"

using namespace vemo;
using namespace valuestorestest;

namespace {

class XmlChildStores : public XmlStoreFixture {};

int numberIn(IValueStore* store, const char* child) {
  P<IValueStore> found = store->openStore(String(child), 1);
  return found ? found->loadInt(String("n"), -1) : 0;
}

}  // namespace

TEST_F(XmlChildStores, FoundThroughMadeAndRemovedStores) {
  folder.write("settings.xml",
               kBom + "<valuestore><a n=\"1\"/><x n=\"2\"/><x n=\"3\"/></valuestore>");
  P<IValueStore> store = open();
  P<IValueStore> x = store->openStore(String("x"), 3);
  // Of two elements of one name the first is the store.
  EXPECT_EQ(x->loadInt(String("n"), 0), 2);
  EXPECT_EQ(numberIn(store, "a"), 1);

  // A new store is found at once, by the store that made it and by a new one.
  store->openStore(String("b"), 3)->storeInt(String("n"), 4);
  EXPECT_TRUE(store->hasStore(String("b")));
  EXPECT_EQ(numberIn(store, "b"), 4);

  // Removing the first x leaves the second one under the name; a store of the name
  // opened before finds it.
  store->removeStore(String("x"));
  EXPECT_TRUE(store->hasStore(String("x")));
  EXPECT_EQ(x->loadInt(String("n"), 0), 3);
  store->removeStore(String("x"));
  EXPECT_FALSE(store->hasStore(String("x")));
  EXPECT_THROW(x->loadInt(String("n"), 0), CInvalidObjectStateError);
  EXPECT_EQ(numberIn(store, "x"), 0);

  // Made again, it is found by the old store too.
  store->openStore(String("x"), 3)->storeInt(String("n"), 5);
  EXPECT_EQ(x->loadInt(String("n"), 0), 5);
  EXPECT_EQ(namesOf(store->getStoreNames()), (std::vector<std::string>{"a", "b", "x"}));
  EXPECT_EQ(numberIn(open(), "x"), 5);
}

TEST_F(XmlChildStores, FoundThroughARefresh) {
  P<IValueStore> store = open();
  P<IValueStore> deep = store->openStore(String("a"), 3)->openStore(String("b"), 3);
  deep->storeInt(String("n"), 1);
  EXPECT_EQ(deep->loadInt(String("n"), 0), 1);
  folder.write("settings.xml",
               kBom + "<valuestore><c/><a><z/><b n=\"7\"/></a><d n=\"8\"/></valuestore>");
  store->refresh();
  EXPECT_EQ(deep->loadInt(String("n"), 0), 7);
  EXPECT_EQ(numberIn(store, "d"), 8);
  EXPECT_TRUE(store->hasStore(String("c")));

  folder.write("settings.xml", kBom + "<valuestore><c/></valuestore>");
  store->refresh();
  EXPECT_FALSE(store->hasStore(String("a")));
  EXPECT_THROW(deep->loadInt(String("n"), 0), CInvalidObjectStateError);
}

// Many child stores, each found by its name.
TEST_F(XmlChildStores, ManyChildStoresEachFoundByName) {
  std::string text = kBom + "<valuestore>";
  for (int i = 0; i < 2000; ++i) {
    text += "<s" + std::to_string(i) + " n=\"" + std::to_string(i) + "\"/>";
  }
  folder.write("settings.xml", text + "</valuestore>");
  P<IValueStore> store = open();
  for (int i = 0; i < 2000; i += 97) {
    EXPECT_EQ(numberIn(store, ("s" + std::to_string(i)).c_str()), i);
  }
  EXPECT_EQ(namesOf(store->getStoreNames()).size(), 2000u);
}
