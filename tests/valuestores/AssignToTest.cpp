#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CParseError.h"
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

// How the integer 7 of the nested leaf arrives: as a text (which every store also reads
// as the integer it spells) or as an integer, told apart by loadString.
enum class Leaf {
  kText,     // a text, as an XML store keeps every value
  kInteger,  // an integer: loadInt and loadInt64, no text
};

void expectSeven(IValueStore* store, const String& key, Leaf leaf) {
  bool asText = false, asInt = false, asInt64 = false;
  const std::string textValue = text(store->loadString(key, String(), &asText));
  EXPECT_EQ(store->loadInt(key, 0, &asInt), 7);
  EXPECT_EQ(store->loadInt64(key, 0, &asInt64), 7);
  EXPECT_TRUE(asInt && asInt64);
  EXPECT_EQ(asText, leaf == Leaf::kText);
  if (leaf == Leaf::kText) {
    EXPECT_EQ(textValue, "7");
  }
}

void expectNested(IValueStore* store, Leaf leaf) {
  P<IValueStore> child = store->openStore(String("child store"), 1);
  ASSERT_FALSE(child.isNull());
  bool found = false;
  EXPECT_EQ(text(child->loadString(String("inner"), String(), &found)), "deep");
  EXPECT_TRUE(found);
  P<IValueStore> leafStore = child->openStore(String("leaf"), 1);
  ASSERT_FALSE(leafStore.isNull());
  expectSeven(leafStore, String("n"), leaf);
}

std::vector<uint8_t> bytesOf(IMemoryBlock* block) {
  return std::vector<uint8_t>(block->getData(), block->getData() + block->getSize());
}

std::vector<uint8_t> bytesOf(double value) {
  std::vector<uint8_t> bytes(sizeof(value));
  std::memcpy(bytes.data(), &value, sizeof(value));
  return bytes;
}

const std::vector<std::string> kNames = {"binary", "double", "flag", "int", "int64", "text"};

}  // namespace

// The registry keeps each type; the XML file keeps texts, which read back as any type
// whose text form they fit.
TEST(AssignTo, RegistryToXmlAndBack) {
  RegistryTestKey source;
  RegistryTestKey back;
  TempFolder folder;
  P<IValueStore> registry = openUri(source.uri());
  fill(registry);
  registry->storeDouble(String("double"), 0.1);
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
  EXPECT_EQ(bytesOf(binary), std::vector<uint8_t>(kBytes, kBytes + sizeof(kBytes)));
  // A registry double is eight bytes of binary data: the copy keeps their Base64 text,
  // which a user's text cannot be told from, and so reads back as binary data only.
  EXPECT_THROW(reread->loadDouble(String("double"), 0), CParseError);
  P<IMemoryBlock> doubleBytes = reread->loadBinary(String("double"), nullptr);
  ASSERT_FALSE(doubleBytes.isNull());
  EXPECT_EQ(bytesOf(doubleBytes), bytesOf(0.1));
  expectNested(reread, Leaf::kText);

  // Every XML value is a text; one that is the written form of a typed value arrives in
  // the registry as that value, any other as a text.
  P<IValueStore> target = openUri(back.uri());
  reread->assignTo(target);
  EXPECT_EQ(sortedValueNames(target), kNames);
  EXPECT_EQ(target->loadInt(String("int"), 0), -42);
  EXPECT_EQ(text(target->loadString(String("text"), String())), "caf\xC3\xA9 & <tea>");
  expectNested(target, Leaf::kInteger);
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
  expectNested(reread, Leaf::kText);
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

const std::vector<std::string> kJsonNames = {"double", "flag", "int", "int64", "text"};

}  // namespace

TEST(AssignTo, RegistryToJsonAndBack) {
  RegistryTestKey source;
  RegistryTestKey back;
  TempFolder folder;
  P<IValueStore> registry = openUri(source.uri());
  fillPlain(registry);
  registry->storeDouble(String("double"), 0.1);
  registry->storeDouble(String("whole"), -2.0);
  P<IValueStore> json = openFile(folder, "copy.json");
  registry->assignTo(json);
  json->commit();

  P<IValueStore> reread = openFile(folder, "copy.json");
  // A JSON file lists its child stores among its names.
  EXPECT_EQ(sortedValueNames(reread), (std::vector<std::string>{"child store", "double", "flag",
                                                                "int", "int64", "text", "whole"}));
  EXPECT_EQ(text(reread->loadString(String("text"), String())), "caf\xC3\xA9 & <tea>");
  EXPECT_EQ(reread->loadInt64(String("int"), 0), -42);
  EXPECT_EQ(reread->loadInt64(String("int64"), 0), INT64_C(1) << 40);
  EXPECT_EQ(reread->loadInt64(String("flag"), 0), 1);
  // A registry double, eight bytes of binary data, arrives in a store without binary
  // values as the double it is, and stays a double through the file.
  EXPECT_EQ(reread->loadDouble(String("double"), 0), 0.1);
  EXPECT_EQ(reread->loadDouble(String("whole"), 0), -2.0);
  // A whole double answers the integer loads too.
  EXPECT_EQ(reread->loadInt64(String("whole"), 0), -2);
  EXPECT_NE(folder.read("copy.json").find("\"whole\": -2.0"), std::string::npos);
  expectNested(reread, Leaf::kInteger);

  // The JSON store hands integers on as 64-bit ones and doubles as doubles.
  P<IValueStore> target = openUri(back.uri());
  reread->assignTo(target);
  EXPECT_EQ(sortedValueNames(target),
            (std::vector<std::string>{"double", "flag", "int", "int64", "text", "whole"}));
  EXPECT_EQ(target->loadInt64(String("int"), 0), -42);
  EXPECT_EQ(target->loadInt64(String("int64"), 0), INT64_C(1) << 40);
  EXPECT_EQ(target->loadDouble(String("double"), 0), 0.1);
  EXPECT_EQ(target->loadDouble(String("whole"), 0), -2.0);
  EXPECT_EQ(text(target->loadString(String("text"), String())), "caf\xC3\xA9 & <tea>");
  expectNested(target, Leaf::kInteger);
}

// Binary data that is no double has no place in a JSON store: the copy names the key
// and the type and writes nothing, also when the data sits in a child store.
TEST(AssignTo, RegistryBinaryIntoJsonIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    const char* below;  // the child store holding the data, or none
    const char* message;
  };
  const Case kCases[] = {
      {"at the top", "",
       "The target store cannot hold the binary value 'blob'; nothing was copied."},
      {"in a child store", "child store/leaf",
       "The target store cannot hold the binary value 'child store/leaf/blob'; nothing was "
       "copied."},
  };
  for (const Case& c : kCases) {
    RegistryTestKey source;
    TempFolder folder;
    P<IValueStore> registry = openUri(source.uri());
    fillPlain(registry);
    P<IValueStore> holder = registry;
    if (*c.below) holder = openUri(source.uri(c.below));
    holder->storeBinary(String("blob"), kBytes, sizeof(kBytes));
    P<IValueStore> json = openFile(folder, "copy.json");
    try {
      registry->assignTo(json);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const CError& error) {
      EXPECT_EQ(text(error.getDescription()), c.message) << c.what;
    }
    EXPECT_TRUE(namesOf(json->getValueNames()).empty()) << c.what;
  }
}

// The registry takes an empty sub-key name for the key itself, and names that differ only
// in case for one: a child store without a name, which JSON and XML files hold, would put
// its values over its parent's, and of two such names the second would take the place of
// the first. The copy is refused before anything is written.
TEST(AssignTo, NamesTheRegistryReadsAsOthersAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    const char* file;
    const char* below;  // the child store that gets the name, or none
    bool store;         // the name is a child store's, else a value's
    const char* name;
    const char* message;
  };
  const Case kCases[] = {
      {"JSON, a store without a name at the top", "source.json", "", true, "",
       "The target store cannot hold a child store without a name (in '/'); nothing was "
       "copied."},
      {"JSON, a store without a name in a child store", "source.json", "child store/leaf", true, "",
       "The target store cannot hold a child store without a name (in '/child store/leaf'); "
       "nothing was copied."},
      {"XML, a store without a name at the top", "source.xml", "", true, "",
       "The target store cannot hold a child store without a name (in '/'); nothing was "
       "copied."},
      {"JSON, values whose names differ in case", "source.json", "", false, "INT",
       "The target store takes the names '/INT' and '/int' for one; nothing was copied."},
      {"XML, values whose names differ in case, in a child store", "source.xml", "child store/leaf",
       false, "N",
       "The target store takes the names '/child store/leaf/n' and '/child store/leaf/N' for "
       "one; nothing was copied."},
      {"JSON, stores whose names differ in case", "source.json", "", true, "Child Store",
       "The target store takes the names '/Child Store' and '/child store' for one; nothing "
       "was copied."},
  };
  auto below = [](P<IValueStore> store, const Case& c, int mode) {
    for (const char* name : {"child store", "leaf"}) {
      if (*c.below && store) store = store->openStore(String(name), mode);
    }
    return store;
  };
  for (const Case& c : kCases) {
    TempFolder folder;
    RegistryTestKey target;
    P<IValueStore> source = openFile(folder, c.file);
    fillPlain(source);
    P<IValueStore> holder = below(source, c, 3);
    if (c.store) {
      holder->openStore(String(c.name), 3)->storeInt(String("int"), 99);
    } else {
      holder->storeInt(String(c.name), 99);
    }
    source->commit();
    P<IValueStore> registry = openUri(target.uri());
    try {
      openFile(folder, c.file)->assignTo(registry);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const CError& error) {
      EXPECT_EQ(text(error.getDescription()), c.message) << c.what;
    }
    EXPECT_TRUE(namesOf(registry->getValueNames()).empty()) << c.what;
    EXPECT_TRUE(namesOf(registry->getStoreNames()).empty()) << c.what;

    // A file store keeps such names apart.
    P<IValueStore> json = openFile(folder, "copy.json");
    openFile(folder, c.file)->assignTo(json);
    P<IValueStore> copied = below(json, c, 1);
    ASSERT_FALSE(copied.isNull()) << c.what;
    if (c.store) copied = copied->openStore(String(c.name), 1);
    ASSERT_FALSE(copied.isNull()) << c.what;
    EXPECT_EQ(copied->loadInt(String(c.store ? "int" : c.name), 0), 99) << c.what;
  }
}

// The registry compares names upper-cased one UTF-16 unit at a time by its own table,
// which is not the Unicode case mapping: it keeps apart some names that Unicode upper-cases
// alike, and takes for one some pairs that newer Unicode versions added. A copy refuses
// exactly the names the registry would take for one, whether values or child stores.
TEST(AssignTo, TheRegistrysOwnFoldingOfNamesDecidesWhatACopyRefuses) {
  struct Case {
    const char* what;
    const char* first;   // UTF-8
    const char* second;  // UTF-8
    bool folded;         // the registry takes both names for one
  };
  const Case kCases[] = {
      {"dotless i and I", "\xC4\xB1", "I", false},
      {"final sigma and capital sigma", "\xCF\x82", "\xCE\xA3", false},
      {"long s and S", "\xC5\xBF", "S", false},
      {"micro sign and capital mu", "\xC2\xB5", "\xCE\x9C", false},
      {"title case dz and small dz", "\xC7\x85", "\xC7\x86", false},
      {"a Deseret pair beyond the 16-bit units", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},
      {"small sigma and capital sigma", "\xCF\x83", "\xCE\xA3", true},
      {"a and A with acute accent", "\xC3\xA1", "\xC3\x81", true},
      {"capital and small A with stroke", "\xC8\xBA", "\xE2\xB1\xA5", true},
  };
  for (const Case& c : kCases) {
    for (const bool stores : {false, true}) {
      const std::string what = std::string(c.what) + (stores ? ", child stores" : ", values");
      TempFolder folder;
      RegistryTestKey target;
      P<IValueStore> source = openFile(folder, "source.json");
      source->storeInt(String("neighbour"), 5);
      for (const char* name : {c.first, c.second}) {
        const int number = name == c.first ? 1 : 2;
        if (stores) {
          source->openStore(utf8(name), 3)->storeInt(String("n"), number);
        } else {
          source->storeInt(utf8(name), number);
        }
      }
      source->commit();
      P<IValueStore> registry = openUri(target.uri());
      try {
        openFile(folder, "source.json")->assignTo(registry);
        EXPECT_FALSE(c.folded) << what << ": no error";
      } catch (const CError& error) {
        EXPECT_TRUE(c.folded) << what << ": " << text(error.getDescription());
      }
      if (c.folded) {
        EXPECT_TRUE(namesOf(registry->getValueNames()).empty()) << what;
        EXPECT_TRUE(namesOf(registry->getStoreNames()).empty()) << what;
        continue;
      }
      EXPECT_EQ(registry->loadInt(String("neighbour"), 0), 5) << what;
      for (const char* name : {c.first, c.second}) {
        const int number = name == c.first ? 1 : 2;
        P<IValueStore> holder = stores ? registry->openStore(utf8(name), 1) : registry;
        EXPECT_FALSE(holder.isNull()) << what << " " << name;
        if (holder) {
          EXPECT_EQ(holder->loadInt(utf8(stores ? "n" : name), 0), number) << what << " " << name;
        }
      }
    }
  }
}

// A JSON file keeps values and child stores under one set of keys: a value and a child
// store of one name, which XML files and the registry hold, would be one key there, the
// child store taking the value's place. The copy is refused before anything is written.
TEST(AssignTo, AValueAndAChildStoreOfOneNameIntoJsonAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    const char* source;  // "xml" or "registry"
    const char* below;   // the child store that gets the value, or none
    const char* message;
  };
  const Case kCases[] = {
      {"XML, at the top", "xml", "",
       "The target store cannot hold both the value and the child store '/child store'; "
       "nothing was copied."},
      {"XML, in a child store", "xml", "child store",
       "The target store cannot hold both the value and the child store '/child store/leaf'; "
       "nothing was copied."},
      {"the registry, at the top", "registry", "",
       "The target store cannot hold both the value and the child store '/child store'; "
       "nothing was copied."},
  };
  for (const Case& c : kCases) {
    TempFolder folder;
    RegistryTestKey key;
    const bool xml = std::string(c.source) == "xml";
    auto open = [&] { return xml ? openFile(folder, "source.xml") : openUri(key.uri()); };
    P<IValueStore> source = open();
    fillPlain(source);
    P<IValueStore> holder = source;
    if (*c.below) holder = holder->openStore(String(c.below), 3);
    const char* name = *c.below ? "leaf" : "child store";
    holder->storeString(String(name), String("a value"));
    P<IValueStore> json = openFile(folder, "copy.json");
    try {
      open()->assignTo(json);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const CError& error) {
      EXPECT_EQ(text(error.getDescription()), c.message) << c.what;
    }
    EXPECT_TRUE(namesOf(json->getValueNames()).empty()) << c.what;

    // An XML file keeps both.
    P<IValueStore> copy = openFile(folder, "copy.xml");
    open()->assignTo(copy);
    P<IValueStore> copied = copy;
    if (*c.below) copied = copied->openStore(String(c.below), 1);
    ASSERT_FALSE(copied.isNull()) << c.what;
    EXPECT_EQ(text(copied->loadString(String(name), String())), "a value") << c.what;
    EXPECT_TRUE(copied->hasStore(String(name))) << c.what;
  }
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
  expectNested(registry, Leaf::kInteger);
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
  expectNested(reread, Leaf::kText);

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
  expectNested(xmlReread, Leaf::kText);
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
  const std::pair<IValueStore*, Leaf> kSources[] = {{registry.get(), Leaf::kInteger},
                                                    {xml.get(), Leaf::kText}};
  for (const auto& [from, leaf] : kSources) {
    P<IValueStore> json = openFile(folder, "copy.json");
    from->assignTo(json);
    from->assignTo(json);
    expectNested(json, leaf);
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

// A copy that is refused leaves the XML target writing its file on every change again.
TEST(AssignTo, FailedCopyIntoXmlLeavesItWritingAgain) {
  TempFolder folder;
  P<IValueStore> json = openFile(folder, "deep.json");
  P<IValueStore> level = json;
  for (int depth = 2; depth <= 512; ++depth) level = level->openStore(String("n"), 3);
  level->storeInt(String("leaf"), 1);
  P<IValueStore> xml = openFile(folder, "copy.xml");
  // Below a child of the XML root, the deepest level of the copy is one too deep.
  EXPECT_THROW(json->assignTo(xml->openStore(String("holder"), 3)), CInvalidArgError);
  xml->storeInt(String("after"), 1);
  EXPECT_EQ(openFile(folder, "copy.xml")->loadInt(String("after"), 0), 1);
}

namespace {

// A file whose top store holds a chain of child stores "n", levels deep, with the value
// "mark" at its end, written as text: an XML store would write its file once per level.
void writeChain(const TempFolder& folder, const std::string& name, int levels) {
  const bool json = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
  std::string text = json ? "{" : "<valuestore>";
  for (int i = 0; i < levels; ++i) text += json ? "\"n\": {" : "<n>";
  text += json ? "\"mark\": 1" : "<end mark=\"1\"/>";
  if (json) text += "}";
  for (int i = 0; i < levels; ++i) text += json ? "}" : "</n>";
  if (!json) text += "</valuestore>";
  folder.write(name, text);
}

// The store at the end of the chain, which holds the value "mark" (XML: in a last child).
P<IValueStore> endOfChain(IValueStore* top, int levels, bool json) {
  P<IValueStore> level = top;
  for (int i = 0; i < levels; ++i) level = level->openStore(String("n"), 3);
  return json ? level : level->openStore(String("end"), 3);
}

}  // namespace

// A copy whose child stores would nest deeper than the target's file holds is refused
// before anything is written, so no commit writes part of it; one that just fits is made.
TEST(AssignTo, CopyNestingDeeperThanTheTargetHoldsIsRefusedBeforeWriting) {
  struct Case {
    const char* what;
    int sourceLevels;  // child stores below the source, a/b/c...
    bool refused;
  };
  // The target store sits at level 510 of 512: two levels of child stores still fit.
  const Case kCases[] = {{"one level too deep", 3, true}, {"just fits", 2, false}};
  const std::string kTargets[] = {"target.json", "target.xml"};
  for (const Case& c : kCases) {
    for (const std::string& targetName : kTargets) {
      RegistryTestKey key;
      TempFolder folder;
      const bool json = targetName != "target.xml";
      // The XML chain ends in an element of its own, one level further down.
      const int chain = json ? 509 : 508;
      writeChain(folder, targetName, chain);
      P<IValueStore> top = openFile(folder, targetName);
      P<IValueStore> holder = endOfChain(top, chain, json);
      std::vector<std::pair<std::string, P<IValueStore>>> sources = {
          {"registry", openUri(key.uri())},
          {"json", openFile(folder, "source.json")},
          {"xml", openFile(folder, "source.xml")},
      };
      for (auto& [kind, source] : sources) {
        const std::string where = std::string(c.what) + ", " + kind + " into " + targetName;
        source->storeInt(String("v"), 1);
        P<IValueStore> level = source;
        for (int i = 0; i < c.sourceLevels; ++i) {
          level = level->openStore(utf8(std::string(1, char('a' + i))), 3);
          level->storeInt(String("w"), i);
        }
        source->commit();
        const std::string before = folder.read(targetName);
        if (c.refused) {
          EXPECT_THROW(source->assignTo(holder), CInvalidArgError) << where;
          EXPECT_FALSE(holder->hasValue(String("v"))) << where;
          EXPECT_FALSE(holder->hasStore(String("a"))) << where;
          top->commit();
          P<IValueStore> reread = endOfChain(openFile(folder, targetName), chain, json);
          EXPECT_FALSE(reread->hasValue(String("v")) || reread->hasStore(String("a"))) << where;
          if (!json) {
            EXPECT_TRUE(folder.read(targetName) == before) << where;
          }
        } else {
          source->assignTo(holder);
          P<IValueStore> b = holder->openStore(String("a"), 1)->openStore(String("b"), 1);
          ASSERT_FALSE(b.isNull()) << where;
          EXPECT_EQ(b->loadInt(String("w"), 0), 1) << where;
          holder->removeStore(String("a"));
          holder->removeValue(String("v"));
        }
      }
    }
  }
}
