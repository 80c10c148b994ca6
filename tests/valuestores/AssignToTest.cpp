#include <gtest/gtest.h>

#include <algorithm>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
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
  // An integer in the registry, a text in a file or after a copy from one.
  bool asText = text(leaf->loadString(String("n"), String())) == "7";
  EXPECT_TRUE(asText || leaf->loadInt(String("n"), 0) == 7);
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
