/*
 * Tests the value store that keeps its values as one JSON object in a file. Most tests open a
 * store in a temporary folder, store or load values, commit, and then look at the file's bytes or
 * open a second store on it. Opening with read access and refresh() bring the file into memory,
 * changes stay in memory until the root's commit(), and child stores are parts of the same tree.
 * Tables of cases cover number ranges, access rights and file encodings. Two helper classes make a
 * commit fail halfway, to show that the old file survives.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "ValuesTestSupport.h"
#include "tests/support/DoubleCases.h"
#include "tests/support/TempFolder.h"
#include "vemo/CError.h"
#include "vemo/CException.h"
#include "vemo/CFileAccessDeniedError.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/CJsonParser.h"
#include "vemo/CJsonParserError.h"
#include "vemo/CJsonValueStore.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CParseError.h"
#include "vemo/CStringInStream.h"
#include "vemo/CStringOutStream.h"
#include "vemo/CURI.h"
#include "vemo/Cast.h"
#include "vemo/IStreamManager.h"
#include "vemo/IValueStoreManager.h"

using namespace vemo;
using testsupport::TempFolder;
using valuestest::joined;
using valuestest::narrow;

namespace {

// The access test below checks these as bits with mode & kR and mode & kW, so kRW has to contain
// both.
const int kR = IValueStore::kModeRead;
const int kW = IValueStore::kModeWrite;
const int kRW = IValueStore::kModeReadWrite;

// With a mode that includes reading, the file is read while the store is being made, so a parse
// error is thrown from here and not from a later load.
P<CJsonValueStore> openStore(const TempFolder& folder, int mode, const char* name = "s.json") {
  return make<CJsonValueStore>(folder.uri(name), mode);
}

// Returns the description of an access error, or an empty string when the operation finishes.
// Other exceptions pass through and fail the calling test.
std::string accessError(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const CFileAccessDeniedError& error) {
    return narrow(error.getDescription());
  }
  return "";
}

TEST(JsonValueStoreTest, MissingFileGivesAnEmptyStoreAndCommitCreatesIt) {
  TempFolder folder;
  P<CJsonValueStore> pretty = openStore(folder, kRW, "pretty.json");
  EXPECT_EQ("", joined(pretty->getValueNames()));
  pretty->commit();
  // An empty object still gets the two line breaks of the pretty layout, which is the default;
  // setPretty(false) below gives just the braces.
  EXPECT_EQ("{\n\n}", folder.read("pretty.json"));

  P<CJsonValueStore> compact = openStore(folder, kRW, "compact.json");
  compact->setPretty(false);
  compact->commit();
  EXPECT_EQ("{}", folder.read("compact.json"));
}

TEST(JsonValueStoreTest, EveryTypeSurvivesACommit) {
  TempFolder folder;
  {
    // The block releases the writing store before the file is opened again, so the loads below can
    // be answered only from what commit() wrote.
    P<CJsonValueStore> store = openStore(folder, kRW);
    store->storeString(String("text"), String::fromWChar(L"caf\u00e9 \u20ac \U0001F600 \"q\""));
    store->storeInt(String("int"), -5);
    store->storeInt64(String("int64"), INT64_MIN);
    store->storeBool(String("bool"), true);
    store->storeDouble(String("double"), 2.5);
    store->commit();
  }
  P<CJsonValueStore> store = openStore(folder, kR);
  EXPECT_EQ(std::wstring(L"caf\u00e9 \u20ac \U0001F600 \"q\""),
            valuestest::wide(store->loadString(String("text"), String(null), nullptr)));
  EXPECT_EQ(-5, store->loadInt(String("int"), 0, nullptr));
  EXPECT_EQ(INT64_MIN, store->loadInt64(String("int64"), 0, nullptr));
  EXPECT_TRUE(store->loadBool(String("bool"), false, nullptr));
  EXPECT_EQ(2.5, store->loadDouble(String("double"), 0, nullptr));
  EXPECT_EQ("bool,double,int,int64,text", joined(store->getValueNames()));
  // The file is UTF-8 without a byte-order mark.
  const std::string bytes = folder.read("s.json");
  EXPECT_NE(std::string::npos, bytes.find("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
  // A UTF-8 byte-order mark would begin with the byte EF.
  EXPECT_NE('\xef', bytes[0]);
}

// Each double comes back after a commit as the very double stored, still a double.
TEST(JsonValueStoreTest, DoublesReadBackAfterACommit) {
  TempFolder folder;
  for (const testsupport::DoubleCase& c : testsupport::kStoredDoubles) {
    P<CJsonValueStore> store = openStore(folder, kRW);
    store->setPretty(false);
    store->storeDouble(String("d"), c.value);
    store->commit();
    EXPECT_EQ(std::string("{\"d\":") + c.text + "}", folder.read("s.json")) << c.what;
    // Reads the file again, so that the load below tests the printed text and not the value still
    // in memory.
    store->refresh();
    bool found = false;
    // Compares bits and not values, because 0.0 == -0.0 would hide a lost sign. The default 9.5
    // makes a failed load visible.
    EXPECT_EQ(testsupport::bitsOf(c.value),
              testsupport::bitsOf(store->loadDouble(String("d"), 9.5, &found)))
        << c.what;
    EXPECT_TRUE(found) << c.what;
    // Only a whole double answers loadInt64, and then with its own value.
    bool whole = false;
    const int64_t asInt64 = store->loadInt64(String("d"), 77, &whole);
    // When loadInt64 finds nothing, c.value is compared with itself and the check passes. When it
    // does answer, the integer turned back into a double must equal the stored value.
    EXPECT_EQ(whole ? static_cast<double>(asInt64) : c.value, c.value) << c.what;
  }
}

// Files written while whole doubles were printed as integers keep their values.
TEST(JsonValueStoreTest, IntegerEntryReadsAsADouble) {
  TempFolder folder;
  folder.write("s.json", "{\"d\": 2, \"big\": 9007199254740993, \"t\": \"2.5\"}");
  P<CJsonValueStore> store = openStore(folder, kRW);
  bool found = false;
  EXPECT_EQ(2.0, store->loadDouble(String("d"), 9.5, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(2, store->loadInt64(String("d"), 0, nullptr));
  // The entry is 2^53 + 1, halfway between two doubles, and rounds to the even one, 2^53.
  EXPECT_EQ(9007199254740992.0, store->loadDouble(String("big"), 9.5, nullptr));
  // A text entry reads as the number it spells (see TextEntriesReadAsTheNumbersTheySpell).
  EXPECT_EQ(2.5, store->loadDouble(String("t"), 9.5, &found));
  EXPECT_TRUE(found);
}

// Text entries, as a copy from an XML store brings every value, answer the numeric loads
// and loadBool as the XML store answers for the same text; a text that is no number
// gives the default, and loadBool takes "true" or an integer other than 0 as true.
TEST(JsonValueStoreTest, TextEntriesReadAsTheNumbersTheySpell) {
  // An empty optional means that the load must report not found and return its default. asBool has
  // no such state, because loadBool reports found for each of these texts.
  struct Case {
    const char* text;
    std::optional<int32_t> asInt;
    std::optional<int64_t> asInt64;
    std::optional<double> asDouble;
    bool asBool;
  };
  // The rows show that the loads differ in what they accept. "-2.0" and "1e1" load as the integers
  // -2 and 10, yet loadBool gives false for them, as it wants "true" or a plain integer text.
  // "1099511627776" is 2^40, too large for loadInt but not for loadInt64.
  const Case kCases[] = {
      {"7", 7, 7, 7.0, true},
      {"-42", -42, -42, -42.0, true},
      {"0", 0, 0, 0.0, false},
      {"1099511627776", {}, INT64_C(1099511627776), 1099511627776.0, true},
      {"2.5", {}, {}, 2.5, false},
      {"-2.0", -2, -2, -2.0, false},
      {"1e1", 10, 10, 10.0, false},
      {"Password123=", {}, {}, {}, false},
      {"true", {}, {}, {}, true},
      {"TRUE", {}, {}, {}, false},
      {"caf\xC3\xA9", {}, {}, {}, false},
      {"", {}, {}, {}, false},
  };
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  for (const Case& c : kCases) {
    store->storeString(String("t"), String::fromUTF8(c.text, -1));
    bool found = false;
    const int32_t asInt = store->loadInt(String("t"), 77, &found);
    // The found flag alone decides whether a value counts, so the default 77 could also be stored
    // without confusing the check.
    EXPECT_EQ(found ? std::optional<int32_t>(asInt) : std::nullopt, c.asInt) << c.text;
    const int64_t asInt64 = store->loadInt64(String("t"), 77, &found);
    EXPECT_EQ(found ? std::optional<int64_t>(asInt64) : std::nullopt, c.asInt64) << c.text;
    const double asDouble = store->loadDouble(String("t"), 9.5, &found);
    EXPECT_EQ(found ? std::optional<double>(asDouble) : std::nullopt, c.asDouble) << c.text;
    // The default is the opposite of the expected answer, so a load that merely fell back to it
    // would fail here.
    EXPECT_EQ(store->loadBool(String("t"), !c.asBool, &found), c.asBool) << c.text;
    EXPECT_TRUE(found) << c.text;
    EXPECT_TRUE(store->loadString(String("t"), String()) == String::fromUTF8(c.text, -1)) << c.text;
  }
}

struct IntCase {
  const char* what;
  int64_t stored;
  int32_t expected;  // with the default 77
};

// The rows sit on both sides of each 32-bit limit. 2^32 has low bits 0 and -4294967295 has low
// bits 1, so a load that just cut the value to 32 bits would return 0 or 1 in place of the
// default.
const IntCase kIntCases[] = {
    {"negative", -5, -5},
    {"largest 32-bit", 2147483647, 2147483647},
    {"smallest 32-bit", -2147483647 - 1, -2147483647 - 1},
    {"one above 32 bits", 2147483648LL, 77},
    {"2^32", 4294967296LL, 77},
    {"below 32 bits, low bits 1", -4294967295LL, 77},
    {"one below 32 bits", -2147483649LL, 77},
};

TEST(JsonValueStoreTest, LoadIntGivesTheValueWhenItFits32Bits) {
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  for (const IntCase& c : kIntCases) {
    store->storeInt64(String("k"), c.stored);
    bool found = false;
    EXPECT_EQ(c.expected, store->loadInt(String("k"), 77, &found)) << c.what;
    // An expected 77 stands for "not found", so no row may store the value 77 itself.
    EXPECT_EQ(c.expected != 77, found) << c.what;
  }
}

TEST(JsonValueStoreTest, LoadBoolReadsBooleansIntegersAndTheStringTrue) {
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  // For the keys stored here, each load below passes the opposite of the expected result as its
  // default. Only the two "absent" loads expect their default back.
  store->storeString(String("s"), String("true"));
  store->storeString(String("S"), String("TRUE"));
  store->storeBool(String("f"), false);
  store->storeInt(String("n"), 1);
  store->storeInt64(String("z"), 0);
  EXPECT_TRUE(store->loadBool(String("s"), false, nullptr));
  EXPECT_FALSE(store->loadBool(String("S"), true, nullptr));
  EXPECT_FALSE(store->loadBool(String("f"), true, nullptr));
  EXPECT_TRUE(store->loadBool(String("absent"), true, nullptr));
  EXPECT_FALSE(store->loadBool(String("absent"), false, nullptr));
  // An integer is true when not 0, as the registry reads its booleans.
  EXPECT_TRUE(store->loadBool(String("n"), false, nullptr));
  EXPECT_FALSE(store->loadBool(String("z"), true, nullptr));
}

TEST(JsonValueStoreTest, StoreDoubleRefusesValuesWithoutJsonText) {
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  // A good value goes in first, so that the final load also shows that a refused storeDouble
  // leaves the earlier entry alone.
  store->storeDouble(String("d"), 1.5);
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(store->storeDouble(String("d"), bad), CInvalidArgError);
  }
  store->commit();
  EXPECT_EQ(1.5, openStore(folder, kR)->loadDouble(String("d"), 0, nullptr));
}

TEST(JsonValueStoreTest, NestedStoresShareTheTree) {
  TempFolder folder;
  {
    P<CJsonValueStore> root = openStore(folder, kRW);
    // Opening a missing child with write access creates it inside the parent's tree.
    P<IValueStore> window = root->openStore(String("window"), kRW);
    ASSERT_FALSE(window.isNull());
    window->storeInt(String("width"), 640);
    P<IValueStore> position = window->openStore(String("position"), kRW);
    position->storeInt(String("x"), 10);
    root->storeString(String("title"), String("t"));
    window->commit();  // a child has no file of its own
    EXPECT_FALSE(folder.exists("s.json"));
    // Only the root's commit writes the file, and it takes along what was stored through window
    // and position.
    root->commit();
  }
  P<CJsonValueStore> root = openStore(folder, kR);
  // Child stores are listed among the value names too, while getStoreNames() lists child stores
  // only. Likewise hasValue() is true for a child, but hasStore() is false for a plain value.
  EXPECT_EQ("title,window", joined(root->getValueNames()));
  EXPECT_EQ("window", joined(root->getStoreNames()));
  EXPECT_TRUE(root->hasStore(String("window")));
  EXPECT_FALSE(root->hasStore(String("title")));
  EXPECT_TRUE(root->hasValue(String("window")));
  P<IValueStore> window = root->openStore(String("window"), kR);
  EXPECT_EQ(640, window->loadInt(String("width"), 0, nullptr));
  EXPECT_EQ(10, window->openStore(String("position"), kR)->loadInt(String("x"), 0, nullptr));
  EXPECT_EQ("position,width", joined(window->getValueNames()));
}

TEST(JsonValueStoreTest, ValuesAndStoresShareOneKeySpace) {
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  store->openStore(String("k"), kRW)->storeInt(String("inner"), 1);
  // Storing a value under a child's name drops the child with all it holds, since a JSON object
  // has one entry for each key.
  store->storeString(String("k"), String("now a value"));
  EXPECT_FALSE(store->hasStore(String("k")));
  EXPECT_EQ("now a value", narrow(store->loadString(String("k"), String(null), nullptr)));
  // Opening a child under a value's name replaces the value.
  P<IValueStore> child = store->openStore(String("k"), kRW);
  EXPECT_TRUE(store->hasStore(String("k")));
  EXPECT_EQ("", joined(child->getValueNames()));
  store->removeStore(String("k"));
  EXPECT_FALSE(store->hasValue(String("k")));
}

TEST(JsonValueStoreTest, OpenStoreRules) {
  TempFolder folder;
  P<CJsonValueStore> writable = openStore(folder, kRW);
  writable->openStore(String("child"), kRW);
  // A child cannot be opened for writing alone, even when it exists and its parent may do both.
  EXPECT_EQ("No read access", accessError([&] { writable->openStore(String("child"), kW); }));
  // Opening a missing child for reading returns null and does not create it, as the next check
  // shows.
  EXPECT_TRUE(writable->openStore(String("missing"), kR).isNull());
  EXPECT_FALSE(writable->hasStore(String("missing")));
  // Writes the child to the file, so that the read-only store opened next has an existing child to
  // find.
  writable->commit();

  P<CJsonValueStore> readOnly = openStore(folder, kR);
  EXPECT_EQ("No write access", accessError([&] { readOnly->openStore(String("new"), kRW); }));
  // An existing child may be opened with more rights than its parent has.
  P<IValueStore> child = readOnly->openStore(String("child"), kRW);
  ASSERT_FALSE(child.isNull());
  EXPECT_EQ(kRW, child->getMode());
  // The right to write comes from the child's own mode, so this succeeds although the root is
  // read-only. It changes the tree in memory only; the root could not commit it.
  child->storeInt(String("x"), 1);
}

// One store operation with the rights it demands. When the mode lacks a demanded right, the call
// must throw the matching access error; otherwise it must not throw an access error at all.
struct AccessCase {
  const char* operation;
  std::function<void(IValueStore*)> call;
  bool needsRead;
  bool needsWrite;
};

const String kKey("k");

// The numeric and boolean loads need read access, but loadString, the has and get calls and
// refresh work in any mode. No row demands both rights, so there is at most one expected message
// for each case.
const AccessCase kAccessCases[] = {
    {"storeString", [](IValueStore* s) { s->storeString(kKey, String("v")); }, false, true},
    {"storeInt", [](IValueStore* s) { s->storeInt(kKey, 1); }, false, true},
    {"storeInt64", [](IValueStore* s) { s->storeInt64(kKey, 1); }, false, true},
    {"storeBool", [](IValueStore* s) { s->storeBool(kKey, true); }, false, true},
    {"storeDouble", [](IValueStore* s) { s->storeDouble(kKey, 1.5); }, false, true},
    {"removeValue", [](IValueStore* s) { s->removeValue(kKey); }, false, true},
    {"removeStore", [](IValueStore* s) { s->removeStore(kKey); }, false, true},
    {"commit", [](IValueStore* s) { s->commit(); }, false, true},
    {"loadInt", [](IValueStore* s) { s->loadInt(kKey, 0); }, true, false},
    {"loadInt64", [](IValueStore* s) { s->loadInt64(kKey, 0); }, true, false},
    {"loadBool", [](IValueStore* s) { s->loadBool(kKey, false); }, true, false},
    {"loadDouble", [](IValueStore* s) { s->loadDouble(kKey, 0); }, true, false},
    {"loadString", [](IValueStore* s) { s->loadString(kKey, String(null)); }, false, false},
    {"hasValue", [](IValueStore* s) { s->hasValue(kKey); }, false, false},
    {"hasStore", [](IValueStore* s) { s->hasStore(kKey); }, false, false},
    {"getValueNames", [](IValueStore* s) { s->getValueNames(); }, false, false},
    {"getStoreNames", [](IValueStore* s) { s->getStoreNames(); }, false, false},
    {"getMode", [](IValueStore* s) { s->getMode(); }, false, false},
    {"refresh", [](IValueStore* s) { s->refresh(); }, false, false},
};

TEST(JsonValueStoreTest, AccessRulesPerOpenMode) {
  TempFolder folder;
  for (int mode : {kR, kW, kRW}) {
    for (const AccessCase& c : kAccessCases) {
      // Each case gets a fresh store, so changes made in memory by one operation do not reach the
      // next one.
      P<CJsonValueStore> store = openStore(folder, mode);
      std::string expected;
      if (c.needsRead && !(mode & kR)) expected = "No read access";
      if (c.needsWrite && !(mode & kW)) expected = "No write access";
      EXPECT_EQ(expected, accessError([&] { c.call(store); })) << c.operation << " mode " << mode;
    }
  }
}

TEST(JsonValueStoreTest, AccessErrorCarriesTheStoreUri) {
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kR);
  try {
    store->storeInt(kKey, 1);
    // Reached only when storeInt does not throw; without it a missing error would let the test
    // pass.
    FAIL() << "no error";
  } catch (const CFileAccessDeniedError& error) {
    ASSERT_FALSE(error.getURI().isNull());
    EXPECT_EQ("s.json", narrow(error.getURI()->getFileName()));
  }
}

TEST(JsonValueStoreTest, BinaryValuesAreNotProvided) {
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  const char bytes[] = "xy";
  try {
    // With the needed right the call gets as far as the "Not implemented" error. The read-only and
    // write-only stores at the end show that the access check comes first.
    store->storeBinary(kKey, bytes, 2);
    FAIL() << "no error";
  } catch (const CException& error) {
    EXPECT_EQ("Not implemented", narrow(error.getDescription()));
  }
  EXPECT_THROW(store->storeBinaryBlock(kKey, nullptr), CException);
  EXPECT_THROW(store->loadBinary(kKey, nullptr), CMethodNotImplementedError);
  P<CJsonValueStore> readOnly = openStore(folder, kR);
  EXPECT_EQ("No write access", accessError([&] { readOnly->storeBinary(kKey, bytes, 2); }));
  P<CJsonValueStore> writeOnly = openStore(folder, kW);
  EXPECT_EQ("No read access", accessError([&] { writeOnly->loadBinary(kKey, nullptr); }));
}

TEST(JsonValueStoreTest, WriteOnlyStoreNeverReadsTheFile) {
  TempFolder folder;
  folder.write("s.json", "{\"old\": 1}");
  // Neither opening nor refresh() reads the file in this mode. So "old" is not seen, and "new"
  // outlives the refresh although it was never committed.
  P<CJsonValueStore> store = openStore(folder, kW);
  EXPECT_FALSE(store->hasValue(String("old")));
  store->storeInt(String("new"), 2);
  store->refresh();
  EXPECT_TRUE(store->hasValue(String("new")));
}

TEST(JsonValueStoreTest, RefreshDropsUncommittedChanges) {
  TempFolder folder;
  folder.write("s.json", "{\"a\": 1}");
  P<CJsonValueStore> store = openStore(folder, kRW);
  // Changes one entry of the file and adds another, so the refresh has to restore the first and
  // remove the second.
  store->storeInt(String("a"), 2);
  store->storeInt(String("b"), 3);
  store->refresh();
  EXPECT_EQ(1, store->loadInt(String("a"), 0, nullptr));
  EXPECT_FALSE(store->hasValue(String("b")));
  // A file gone since gives an empty store.
  DeleteFileW(folder.path("s.json").wstring().c_str());
  store->refresh();
  EXPECT_EQ("", joined(store->getValueNames()));
}

TEST(JsonValueStoreTest, TopLevelArrayGivesAnEmptyStore) {
  TempFolder folder;
  folder.write("s.json", "[1, 2, {\"a\": 1}]");
  // This holds for reading only. A file with an array is refused for writing, as
  // FilesAStoreCannotHoldAreRefusedByName shows.
  EXPECT_EQ("", joined(openStore(folder, kR)->getValueNames()));
}

TEST(JsonValueStoreTest, ArraysAndNullsAreKeptButNotLoaded) {
  TempFolder folder;
  folder.write("s.json", "{\"list\": [1, 2], \"nothing\": null, \"n\": 1}");
  P<CJsonValueStore> store = openStore(folder, kRW);
  EXPECT_TRUE(store->hasValue(String("list")));
  // An entry of a kind the load cannot convert acts like a missing one and gives the default.
  EXPECT_EQ(7, store->loadInt(String("list"), 7, nullptr));
  EXPECT_EQ("x", narrow(store->loadString(String("nothing"), String("x"), nullptr)));
  store->setPretty(false);
  store->commit();
  // The array and the null go back to the file unchanged, and the keys come out sorted, not in the
  // order of the original file.
  EXPECT_EQ("{\"list\":[1,2],\"n\":1,\"nothing\":null}", folder.read("s.json"));
}

TEST(JsonValueStoreTest, LoadAndStoreThroughStreams) {
  TempFolder folder;
  folder.write("s.json", "{\"file\": 1}");
  P<CJsonValueStore> store = openStore(folder, kRW);
  // The text before the first brace is skipped, so a document may start in the middle of a stream.
  store->load(make<CStringInStream>("junk {\"b\": true, \"a\": \"x\"}"));
  EXPECT_EQ("a,b", joined(store->getValueNames()));
  // No longer tied to the file: commit writes nothing, refresh keeps the content.
  store->commit();
  store->refresh();
  EXPECT_EQ("a,b", joined(store->getValueNames()));
  EXPECT_EQ("{\"file\": 1}", folder.read("s.json"));

  store->setPretty(false);
  P<CStringOutStream> out = make<CStringOutStream>();
  store->store(out);
  EXPECT_EQ("{\"a\":\"x\",\"b\":true}", narrow(out->getString()));

  // An array replaces the earlier content with an empty store and raises no error, even though
  // this store may write.
  store->load(make<CStringInStream>("[1]"));
  EXPECT_EQ("", joined(store->getValueNames()));
}

TEST(JsonValueStoreTest, AssignToCopiesValuesAndChildren) {
  TempFolder folder;
  folder.write("s.json",
               "{\"i\": 3, \"s\": \"t\", \"d\": 1.5, \"b\": false, \"list\": [1], "
               "\"child\": {\"x\": 1, \"grand\": {\"y\": 2}}}");
  P<CJsonValueStore> source = openStore(folder, kR);
  P<CJsonValueStore> target = openStore(folder, kRW, "copy.json");
  source->assignTo(target);
  // The array under "list" is not copied, whereas the child store and its own child are.
  EXPECT_EQ("b,child,d,i,s", joined(target->getValueNames()));
  EXPECT_EQ(3, target->loadInt64(String("i"), 0, nullptr));
  EXPECT_EQ(1.5, target->loadDouble(String("d"), 0, nullptr));
  EXPECT_EQ(2, target->openStore(String("child"), kR)
                   ->openStore(String("grand"), kR)
                   ->loadInt(String("y"), 0, nullptr));
}

// A stream that passes the first bytes on and then fails, as a full disk would.
class CFailingStream : public CObject, public virtual IOutStream {
 public:
  // The second argument is the number of bytes that may still pass before writes begin to fail.
  CFailingStream(const P<IOutStream>& target, int allowed) : m_target(target), m_left(allowed) {}
  int64_t getPosition() override { return m_target->getPosition(); }
  int64_t getSize() override { return m_target->getSize(); }
  bool isClosed() override { return m_target->isClosed(); }
  void close() override { m_target->close(); }
  P<IURI> getURI() override { return m_target->getURI(); }
  void write(const void* data, int length) override {
    // Passes on what still fits and then throws for the rest. With 5 bytes left, a write of 8
    // hands over 5, leaves 0 and throws; after that, any write of at least one byte throws too.
    const int passed = length < m_left ? length : m_left;
    m_target->write(data, passed);
    // Flushes before the throw, so the partial data really reaches the target and is not just
    // sitting in a buffer.
    m_target->flush();
    m_left -= passed;
    if (passed < length) throw CError(String("disk full"), String(null));
  }
  // Writes everything or throws, so it never returns a shorter length.
  int writeSome(const void* data, int length) override {
    write(data, length);
    return length;
  }
  void flush() override { m_target->flush(); }

 private:
  P<IOutStream> m_target;
  int m_left;
};

// A store whose commit fails after a given number of bytes. It overrides the hook through which
// commit() passes the stream of the replacement file, and puts a CFailingStream around that
// stream.
class CFailingCommitStore : public CJsonValueStore {
 public:
  CFailingCommitStore(const P<IURI>& uri, int allowed)
      : CJsonValueStore(uri, kRW), m_allowed(allowed) {}

 protected:
  P<IOutStream> wrapReplacementStream(IOutStream* file) override {
    // Keeps the address of the replacement file, which lets the test see that commit() got as far
    // as opening one.
    m_replacement = file->getURI();
    return make<CFailingStream>(file, m_allowed);
  }

 public:
  P<IURI> m_replacement;

 private:
  int m_allowed;
};

// Counts the entries directly in the folder, so a replacement file left behind shows up as a
// second one.
int filesIn(const TempFolder& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path(""))) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(JsonValueStoreTest, CommitFailingMidwayKeepsTheOldFile) {
  TempFolder folder;
  folder.write("s.json", "{\"keep\": 1, \"name\": \"old\"}");
  const std::string before = folder.read("s.json");
  // Five bytes are fewer than the document needs, so the failure comes after part of the
  // replacement has been written.
  P<CFailingCommitStore> store = make<CFailingCommitStore>(folder.uri("s.json"), 5);
  store->storeString(String("name"), String("new"));
  store->storeInt(String("extra"), 2);
  EXPECT_THROW(store->commit(), CError);

  EXPECT_EQ(before, folder.read("s.json"));
  // Without this check the test would also pass if commit() failed before it opened a replacement
  // file.
  ASSERT_FALSE(store->m_replacement.isNull());
  EXPECT_EQ(1, filesIn(folder));  // the replacement file is gone
  P<CJsonValueStore> reread = openStore(folder, kR);
  EXPECT_EQ("old", narrow(reread->loadString(String("name"), String(null), nullptr)));
  EXPECT_EQ(1, reread->loadInt(String("keep"), 0, nullptr));

  // The store stays usable and a later commit goes through.
  P<CJsonValueStore> plain = openStore(folder, kRW);
  plain->storeString(String("name"), String("new"));
  plain->commit();
  EXPECT_EQ("new",
            narrow(openStore(folder, kR)->loadString(String("name"), String(null), nullptr)));
  EXPECT_EQ(1, filesIn(folder));
}

TEST(JsonValueStoreTest, CommitThatCannotReplaceKeepsTheOldFile) {
  TempFolder folder;
  folder.write("s.json", "{\"a\": 1}");
  P<CJsonValueStore> store = openStore(folder, kRW);
  store->storeInt(String("a"), 2);
  {
    // Another program holds the file open without sharing: it cannot be replaced.
    HANDLE holder = CreateFileW(folder.path("s.json").wstring().c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // If the file could not be held open, the commit would succeed and the test would prove
    // nothing.
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    EXPECT_THROW(store->commit(), CException);
    // Has to come before the file is read below, because a share mode of 0 keeps every other open
    // out.
    CloseHandle(holder);
  }
  EXPECT_EQ("{\"a\": 1}", folder.read("s.json"));
  EXPECT_EQ(1, filesIn(folder));
}

TEST(JsonValueStoreTest, UnparsableFileFailsTheStoreAndStaysAsItWas) {
  TempFolder folder;
  const std::string broken = "{\"a\" 1}";
  folder.write("s.json", broken);
  try {
    // The parse error comes out of createValueStore() itself; the caller gets neither a store nor
    // null.
    getValueStoreManager()->createValueStore(folder.uri("s.json"), kRW);
    FAIL() << "no error";
  } catch (const CParseError& error) {
    EXPECT_EQ("Expected char ':' not found at postion 12 - found '1'",
              narrow(error.getDescription()));
  }
  EXPECT_EQ(broken, folder.read("s.json"));

  // A store whose refresh fails keeps its content and stays usable.
  folder.write("t.json", "{\"a\": 1}");
  P<CJsonValueStore> store = openStore(folder, kRW, "t.json");
  // The file is damaged only after the store has read it, so that refresh() is the call that meets
  // the bad text.
  folder.write("t.json", "{\"a\": [1,");
  EXPECT_THROW(store->refresh(), CParseError);
  EXPECT_EQ(1, store->loadInt(String("a"), 0, nullptr));
}

// One file content with the expected result of opening it for reading.
struct FileCase {
  const char* what;
  std::string bytes;
  bool opens;             // the store opens (else a parse error is raised)
  std::wstring valueOfA;  // the string under "a" when it opens
};

// Rows with NUL bytes give the length to std::string, which would otherwise stop at the first NUL.
// An empty file or a lone byte-order mark opens as an empty store, so "a" gives the default "-".
// UTF-16 is read only with its mark: the same text without one is refused.
const FileCase kFiles[] = {
    {"empty file", "", true, L"-"},
    {"UTF-8 byte-order mark alone", "\xef\xbb\xbf", true, L"-"},
    {"NUL bytes", std::string(16, '\0'), false, L""},
    {"a NUL byte before the document", std::string("\0{\"a\":\"v\"}", 10), false, L""},
    {"UTF-16 big-endian without a mark", std::string("\0{\0\"\0a\0\"\0:\0\"\0v\0\"\0}", 18), false,
     L""},
    {"UTF-16 little-endian without a mark", std::string("{\0\"\0a\0\"\0:\0\"\0v\0\"\0}\0", 18),
     false, L""},
    {"UTF-8 byte-order mark", "\xef\xbb\xbf{\"a\":\"\xc3\xa9\"}", true, L"\u00e9"},
    {"UTF-16 byte-order mark", std::string("\xff\xfe{\0\"\0a\0\"\0:\0\"\0\xe9\0\"\0}\0", 20), true,
     L"\u00e9"},
    {"four-byte UTF-8", "{\"a\":\"\xf0\x9f\x98\x80\"}", true, L"\U0001F600"},
    {"comment and blanks before", "// x\n  {\"a\":\"v\"}", true, L"v"},
    {"unclosed", "{\"a\":\"v\"", false, L""},
};

TEST(JsonValueStoreTest, FilesOfTheEdgeTable) {
  for (const FileCase& c : kFiles) {
    TempFolder folder;
    folder.write("s.json", c.bytes);
    try {
      P<CJsonValueStore> store = openStore(folder, kR);
      // Reached only when opening succeeded, and the catch below only when it failed, so each
      // branch checks the flag from its own side.
      EXPECT_TRUE(c.opens) << c.what;
      EXPECT_EQ(c.valueOfA, valuestest::wide(store->loadString(String("a"), String("-"), nullptr)))
          << c.what;
    } catch (const CParseError&) {
      EXPECT_FALSE(c.opens) << c.what;
    }
    // Whatever the outcome, reading must leave the bytes as they were.
    EXPECT_EQ(c.bytes, folder.read("s.json")) << c.what;
  }
}

// A file a store that may write cannot hold is no empty store: taken for one, it would
// be written over by the first commit. The error names the file, and the file stays as
// it was. Data that decodes to no text is refused for reading too; an array, which a
// store that only reads sees as an empty store, only for writing.
TEST(JsonValueStoreTest, FilesAStoreCannotHoldAreRefusedByName) {
  const char kNoText[] = "JSON Parse Error in file 'settings.json': no text to read.";
  const char kArray[] =
      "JSON Parse Error in file 'settings.json': the document is an array, not an object.";
  // One file that must be refused for writing. readableAsEmpty tells what a read-only open does
  // with it: true gives an empty store, false the same kind of error.
  struct Case {
    std::string bytes;
    const char* description;
    bool readableAsEmpty;
  };
  // The lengths count the NUL bytes, for example 1 + 8 = 9 in the first row. In the second row
  // \0001 is a NUL followed by the digit 1, because an octal escape takes at most three digits.
  const Case cases[] = {
      {std::string("\0{\"a\": 1}", 9), kNoText, false},
      {std::string("\0{\0\"\0a\0\"\0:\0 \0001\0}", 16), kNoText, false},
      {std::string("\xef\xbb\xbf\0{}", 6), kNoText, false},
      {"[1, 2, 3]", kArray, true},
      {" [] ", kArray, true},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("settings.json", c.bytes);
    try {
      getValueStoreManager()->createValueStore(folder.uri("settings.json"), kRW);
      ADD_FAILURE() << "opened as a store: " << c.bytes;
    } catch (const CParseError& error) {
      EXPECT_EQ(c.description, narrow(error.getDescription()));
    }
    EXPECT_EQ(c.bytes, folder.read("settings.json"));
    // The refused open must not leave a second file next to the first.
    EXPECT_EQ(1, filesIn(folder));
    if (c.readableAsEmpty) {
      EXPECT_EQ("", joined(openStore(folder, kR, "settings.json")->getValueNames())) << c.bytes;
    } else {
      EXPECT_THROW(openStore(folder, kR, "settings.json"), CParseError) << c.bytes;
    }
  }
}

// Invalid UTF-8 must neither crash nor hang; whatever it decodes to must print and
// read back alike.
const char* const kBadUtf8[] = {
    "\xc0\xaf",          // overlong slash
    "\xe0\x80\xaf",      // overlong, three bytes
    "\xed\xa0\x80",      // an encoded lone surrogate
    "\xf5\x80\x80\x80",  // above the last code point
    "\xff",              // never valid
    "\xc3",              // cut-off sequence
    "\x80",              // continuation byte alone
};

TEST(JsonValueStoreTest, InvalidUtf8NeverBreaksTheStore) {
  for (const char* bad : kBadUtf8) {
    TempFolder folder;
    // The bad bytes stand between x and y inside a string, so the JSON around them is well formed
    // and only the decoding is put to the test.
    folder.write("s.json", std::string("{\"a\":\"x") + bad + "y\"}");
    P<CJsonValueStore> store = openStore(folder, kRW);
    const String value = store->loadString(String("a"), String(null), nullptr);
    EXPECT_FALSE(value.isNull());
    // Writes the text as it was decoded, so the second store reads what the printer made of it and
    // no longer the bad bytes.
    store->commit();
    P<CJsonValueStore> again = openStore(folder, kR);
    EXPECT_EQ(valuestest::wide(value),
              valuestest::wide(again->loadString(String("a"), String(null), nullptr)));
  }
}

TEST(JsonValueStoreTest, ManagerMakesJsonStoresForJsonFileUris) {
  TempFolder folder;
  folder.write("Settings.Json", "{\"a\": 1}");
  // The file extension is matched without regard to case. For a name ending in .ini, the manager
  // returns null below and does not throw.
  P<IValueStore> store = getValueStoreManager()->createValueStore(folder.uri("Settings.Json"), kR);
  ASSERT_FALSE(store.isNull());
  EXPECT_NE(nullptr, cast<CJsonValueStore>(store));
  EXPECT_EQ(1, store->loadInt(String("a"), 0));
  EXPECT_TRUE(getValueStoreManager()->createValueStore(folder.uri("settings.ini"), kR).isNull());
}

// A lone surrogate (a file name may hold one) has no UTF-8 form: it is written as its
// u escape, so keys and texts holding one read back unchanged.
TEST(JsonValueStoreTest, LoneSurrogatesSurviveACommit) {
  // The first literal is split because a hex escape takes in every hex digit after it, and b is
  // one. The rows put lone surrogates in the middle, alone, at the end, in reversed order and
  // after a valid pair.
  const std::wstring texts[] = {
      L"a\xD800"
      L"b",
      L"\xDC00", L"x\xD800", L"\xDC00\xD800", L"\U0001F600 \xDBFF"};
  for (const std::wstring& text : texts) {
    TempFolder folder;
    P<CJsonValueStore> store = openStore(folder, kRW);
    store->storeString(String("k"), valuestest::fromWide(text));
    // Uses the same text as a key, since keys are printed and parsed as strings too.
    store->openStore(valuestest::fromWide(text), kRW)->storeInt(String("n"), 1);
    store->commit();
    P<CJsonValueStore> again = openStore(folder, kR);
    EXPECT_EQ(text, valuestest::wide(again->loadString(String("k"), String(null), nullptr)));
    P<IValueStore> child = again->openStore(valuestest::fromWide(text), kR);
    ASSERT_FALSE(child.isNull()) << narrow(valuestest::fromWide(text));
    EXPECT_EQ(1, child->loadInt(String("n"), 0, nullptr));
  }
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  store->setPretty(false);
  store->storeString(String("k"), valuestest::fromWide(L"a\xD800"
                                                       L"b\u00e9"));
  store->commit();
  // Only the lone surrogate becomes an escape; the é next to it is still written as plain UTF-8.
  EXPECT_EQ("{\"k\":\"a\\ud800b\xc3\xa9\"}", folder.read("s.json"));
}

}  // namespace

// A child store deeper than the parser reads is refused before anything changes, so
// the file a commit writes always opens again.
TEST(JsonValueStoreTest, ChildStoresStopAtTheParsersDepth) {
  TempFolder folder;
  P<CJsonValueStore> store = openStore(folder, kRW);
  P<IValueStore> level = store;
  // Counts the levels reached, with the root as 1. It grows only after a child has been opened, so
  // at the refusal it is the depth of level, the deepest store that exists.
  int depth = 1;
  for (;; ++depth) {
    P<IValueStore> child;
    try {
      child = level->openStore(String("n"), kRW);
    } catch (const CInvalidArgError&) {
      break;
    }
    ASSERT_FALSE(child.isNull());
    level = child;
    // Ends the loop if no child is ever refused. It also means the parser's limit may not be
    // raised beyond 600 without changing this number.
    ASSERT_LE(depth, 600);
  }
  EXPECT_EQ(static_cast<int>(CJsonParser::kMaxDepth), depth);
  // The refused call must not have left an entry behind, or the commit would write a document that
  // is too deep.
  EXPECT_FALSE(level->hasValue(String("n")));
  // The deepest allowed store can still hold plain values, as these add no further level.
  level->storeInt(String("deepest"), 7);
  store->commit();
  P<IValueStore> reopened = openStore(folder, kRW);
  // The root is already level 1, so depth - 1 steps lead to the deepest store.
  for (int i = 1; i < depth; ++i) reopened = reopened->openStore(String("n"), kR);
  ASSERT_FALSE(reopened.isNull());
  EXPECT_EQ(7, reopened->loadInt(String("deepest"), 0, nullptr));
}
