#include <gtest/gtest.h>

#include <algorithm>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CURI.h"
#include "vemo/IValueStoreManager.h"

using namespace vemo;
using namespace valuestorestest;
using testsupport::TempFolder;

namespace {

const uint8_t kBytes[] = {0x00, 0x7F, 0x80, 0xFF, 0x10};

// One value of every type and a nested child, written through the interface only.
void fill(IValueStore* store) {
  store->storeString(String("text"), utf8("caf\xC3\xA9 & <tea>"));
  store->storeInt(String("int"), -42);
  store->storeInt64(String("int64"), INT64_C(1) << 40);
  store->storeBool(String("flag"), true);
  store->storeBinary(String("binary"), kBytes, sizeof(kBytes));
  P<IValueStore> child = store->openStore(String("child store"), 3);
  child->storeString(String("inner"), String("deep"));
  child->openStore(String("leaf"), 3)->storeInt(String("n"), 7);
}

P<IValueStore> openUri(const std::string& uri) {
  return getValueStoreManager()->createValueStore(make<CURI>(utf8(uri)), 3);
}

P<IValueStore> openFile(const TempFolder& folder, const std::string& name) {
  return getValueStoreManager()->createValueStore(folder.uri(name), 3);
}

std::vector<std::string> sortedValueNames(IValueStore* store) {
  std::vector<std::string> names = namesOf(store->getValueNames());
  std::sort(names.begin(), names.end());
  return names;
}

void expectNested(IValueStore* store) {
  P<IValueStore> child = store->openStore(String("child store"), 1);
  ASSERT_FALSE(child.isNull());
  EXPECT_EQ(text(child->loadString(String("inner"), String())), "deep");
  P<IValueStore> leaf = child->openStore(String("leaf"), 1);
  ASSERT_FALSE(leaf.isNull());
  // An integer, 32 or 64 bits, in the registry; a text in a file or after a copy from one.
  bool asText = text(leaf->loadString(String("n"), String())) == "7";
  EXPECT_TRUE(asText || leaf->loadInt(String("n"), 0) == 7 || leaf->loadInt64(String("n"), 0) == 7);
}

const std::vector<std::string> kNames = {"binary", "flag", "int", "int64", "text"};

}  // namespace

// The registry keeps each type; the XML file keeps texts, which read back as any type
// whose text form they fit.
TEST(AssignTo, RegistryToXmlAndBack) {
  RegistryTestKey source;
  RegistryTestKey back;
  TempFolder folder;
  P<IValueStore> registry = openUri(source.uri());
  fill(registry);
  P<IValueStore> xml = openFile(folder, "copy.xml");
  registry->assignTo(xml);

  P<IValueStore> reread = openFile(folder, "copy.xml");
  EXPECT_EQ(sortedValueNames(reread), kNames);
  EXPECT_EQ(text(reread->loadString(String("text"), String())), "caf\xC3\xA9 & <tea>");
  EXPECT_EQ(reread->loadInt(String("int"), 0), -42);
  EXPECT_EQ(reread->loadInt64(String("int64"), 0), INT64_C(1) << 40);
  // A registry boolean is a 32-bit integer and arrives as one.
  EXPECT_EQ(reread->loadInt(String("flag"), 0), 1);
  P<IMemoryBlock> binary = reread->loadBinary(String("binary"), nullptr);
  ASSERT_FALSE(binary.isNull());
  EXPECT_EQ(std::vector<uint8_t>(binary->getData(), binary->getData() + binary->getSize()),
            std::vector<uint8_t>(kBytes, kBytes + sizeof(kBytes)));
  expectNested(reread);

  P<IValueStore> target = openUri(back.uri());
  reread->assignTo(target);
  EXPECT_EQ(sortedValueNames(target), kNames);
  EXPECT_EQ(text(target->loadString(String("int"), String())), "-42");
  EXPECT_EQ(text(target->loadString(String("text"), String())), "caf\xC3\xA9 & <tea>");
  expectNested(target);
}

TEST(AssignTo, XmlToXmlKeepsEveryText) {
  TempFolder folder;
  P<IValueStore> first = openFile(folder, "first.xml");
  fill(first);
  first->storeDouble(String("double"), 2.5);
  first->storeString(String("a/b 2"), String("odd key"));
  P<IValueStore> second = openFile(folder, "second.xml");
  first->assignTo(second);
  P<IValueStore> reread = openFile(folder, "second.xml");
  EXPECT_EQ(reread->loadDouble(String("double"), 0), 2.5);
  EXPECT_TRUE(reread->loadBool(String("flag"), false));
  EXPECT_EQ(text(reread->loadString(String("a/b 2"), String())), "odd key");
  expectNested(reread);
}

namespace {

// The types a JSON file holds and the registry tells apart: texts, integers and
// booleans, and a nested child. (A registry double is binary data, which JSON lacks.)
void fillPlain(IValueStore* store) {
  store->storeString(String("text"), utf8("caf\xC3\xA9 & <tea>"));
  store->storeInt(String("int"), -42);
  store->storeInt64(String("int64"), INT64_C(1) << 40);
  store->storeBool(String("flag"), true);
  P<IValueStore> child = store->openStore(String("child store"), 3);
  child->storeString(String("inner"), String("deep"));
  child->openStore(String("leaf"), 3)->storeInt(String("n"), 7);
}

// Every type a JSON file holds.
void fillWithoutBinary(IValueStore* store) {
  fillPlain(store);
  store->storeDouble(String("double"), 2.5);
}

const std::vector<std::string> kPlainNames = {"flag", "int", "int64", "text"};
const std::vector<std::string> kJsonNames = {"double", "flag", "int", "int64", "text"};

}  // namespace

TEST(AssignTo, RegistryToJsonAndBack) {
  RegistryTestKey source;
  RegistryTestKey back;
  TempFolder folder;
  P<IValueStore> registry = openUri(source.uri());
  fillPlain(registry);
  P<IValueStore> json = openFile(folder, "copy.json");
  registry->assignTo(json);
  json->commit();

  P<IValueStore> reread = openFile(folder, "copy.json");
  // A JSON file lists its child stores among its names.
  EXPECT_EQ(sortedValueNames(reread),
            (std::vector<std::string>{"child store", "flag", "int", "int64", "text"}));
  EXPECT_EQ(text(reread->loadString(String("text"), String())), "caf\xC3\xA9 & <tea>");
  EXPECT_EQ(reread->loadInt64(String("int"), 0), -42);
  EXPECT_EQ(reread->loadInt64(String("int64"), 0), INT64_C(1) << 40);
  EXPECT_EQ(reread->loadInt64(String("flag"), 0), 1);
  expectNested(reread);

  // The JSON store hands integers on as 64-bit ones and doubles as doubles.
  P<IValueStore> target = openUri(back.uri());
  reread->assignTo(target);
  EXPECT_EQ(sortedValueNames(target), kPlainNames);
  EXPECT_EQ(target->loadInt64(String("int"), 0), -42);
  EXPECT_EQ(target->loadInt64(String("int64"), 0), INT64_C(1) << 40);
  EXPECT_EQ(text(target->loadString(String("text"), String())), "caf\xC3\xA9 & <tea>");
  expectNested(target);
}

TEST(AssignTo, JsonToRegistryKeepsDoublesAndBooleans) {
  RegistryTestKey target;
  TempFolder folder;
  P<IValueStore> json = openFile(folder, "source.json");
  fillWithoutBinary(json);
  json->commit();
  P<IValueStore> registry = openUri(target.uri());
  openFile(folder, "source.json")->assignTo(registry);
  EXPECT_EQ(registry->loadDouble(String("double"), 0), 2.5);
  EXPECT_TRUE(registry->loadBool(String("flag"), false));
  expectNested(registry);
}

TEST(AssignTo, XmlAndJsonBothWays) {
  TempFolder folder;
  P<IValueStore> xml = openFile(folder, "source.xml");
  fillWithoutBinary(xml);
  P<IValueStore> json = openFile(folder, "copy.json");
  xml->assignTo(json);
  json->commit();
  P<IValueStore> reread = openFile(folder, "copy.json");
  // Every XML value is a text.
  EXPECT_EQ(text(reread->loadString(String("int"), String())), "-42");
  EXPECT_EQ(text(reread->loadString(String("double"), String())), "2.5");
  EXPECT_EQ(text(reread->loadString(String("flag"), String())), "true");
  expectNested(reread);

  P<IValueStore> json2 = openFile(folder, "typed.json");
  fillWithoutBinary(json2);
  json2->commit();
  P<IValueStore> xmlCopy = openFile(folder, "copy.xml");
  openFile(folder, "typed.json")->assignTo(xmlCopy);
  P<IValueStore> xmlReread = openFile(folder, "copy.xml");
  EXPECT_EQ(sortedValueNames(xmlReread), kJsonNames);
  EXPECT_EQ(xmlReread->loadInt(String("int"), 0), -42);
  EXPECT_EQ(xmlReread->loadInt64(String("int64"), 0), INT64_C(1) << 40);
  EXPECT_EQ(xmlReread->loadDouble(String("double"), 0), 2.5);
  EXPECT_TRUE(xmlReread->loadBool(String("flag"), false));
  expectNested(xmlReread);
}

// Copying into a store that holds the child stores already (a second copy, or a merge
// into older settings) fills the existing children.
TEST(AssignTo, CopyingAgainFillsTheChildStoresThatExist) {
  RegistryTestKey source;
  TempFolder folder;
  P<IValueStore> registry = openUri(source.uri());
  fillPlain(registry);
  P<IValueStore> xml = openFile(folder, "source.xml");
  fillPlain(xml);
  for (IValueStore* from : {registry.get(), xml.get()}) {
    P<IValueStore> json = openFile(folder, "copy.json");
    from->assignTo(json);
    from->assignTo(json);
    expectNested(json);
  }
}

namespace {

// A store of each kind holding a value and the children a and a/b.
struct OwnTreeStores {
  RegistryTestKey key;
  TempFolder folder;
  std::vector<std::pair<std::string, P<IValueStore>>> all() {
    std::vector<std::pair<std::string, P<IValueStore>>> stores = {
        {"registry", openUri(key.uri())},
        {"json", openFile(folder, "s.json")},
        {"xml", openFile(folder, "s.xml")},
    };
    for (auto& store : stores) {
      store.second->storeInt(String("v"), 1);
      store.second->openStore(String("a"), 3)->openStore(String("b"), 3)->storeInt(String("w"), 2);
      store.second->commit();
    }
    return stores;
  }
};

// The names of every child store below the store, "/" between the levels.
void collectTree(IValueStore* store, const std::string& path, std::vector<std::string>& out) {
  for (const std::string& name : namesOf(store->getStoreNames())) {
    out.push_back(path + name);
    collectTree(store->openStore(utf8(name), 1), path + name + "/", out);
  }
}

std::vector<std::string> treeOf(IValueStore* store) {
  std::vector<std::string> tree;
  collectTree(store, "", tree);
  return tree;
}

}  // namespace

// A copy into the store itself or into one of its own child stores would copy what it
// adds without end: it is refused before anything is written.
TEST(AssignTo, IntoItsOwnTreeIsRefused) {
  OwnTreeStores fixture;
  for (auto& [kind, store] : fixture.all()) {
    const std::vector<std::string> before = treeOf(store);
    const std::string xmlBefore = fixture.folder.read("s.xml");
    P<IValueStore> a = store->openStore(String("a"), 3);
    P<IValueStore> b = a->openStore(String("b"), 3);
    for (IValueStore* target : {store.get(), a.get(), b.get()}) {
      EXPECT_THROW(store->assignTo(target), CInvalidArgError) << kind;
    }
    EXPECT_THROW(a->assignTo(b), CInvalidArgError) << kind;
    // Another store object over the same child is the same target.
    EXPECT_THROW(a->assignTo(store->openStore(String("a"), 3)), CInvalidArgError) << kind;
    EXPECT_EQ(treeOf(store), before) << kind;
    EXPECT_FALSE(b->hasValue(String("v"))) << kind;
    EXPECT_EQ(fixture.folder.read("s.xml"), xmlBefore) << kind;
    // A child copied into its parent is no copy into its own tree.
    b->assignTo(store);
    EXPECT_EQ(store->loadInt(String("w"), 0), 2) << kind;
  }
}
