/*
 * Checks the value stores kept in the Windows registry by running them against keys under
 * HKEY_CURRENT_USER. Stores are opened through the registry factory or the manager, and a fixture
 * key gives a second way in: it plants values of a chosen type and byte size, and shows what a
 * store has left behind. A typical test therefore writes on one side and reads on the other, so a
 * store cannot pass merely by agreeing with itself. Loads are given a default that differs from
 * the expected value, or a found flag, to tell a stored value from a fallback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "ValueStoresTestSupport.h"
#include "vemo/CError.h"
#include "vemo/CException.h"
#include "vemo/CFileNotFoundError.h"
#include "vemo/CMemoryBlock.h"
#include "vemo/CMethodNotImplementedError.h"
#include "vemo/CURI.h"
#include "vemo/IValueStoreManager.h"
#include "vemo/win32/CRegistryValueStore.h"
#include "vemo/win32/CRegistryValueStoreFactory.h"
#include "vemo/win32/Win32Error.h"

using namespace vemo;
using vemo::win32::CRegistryValueStore;
using vemo::win32::CRegistryValueStoreFactory;
using namespace valuestorestest;

namespace {

// Asks the registry factory directly, not the manager, so a URI of another scheme gives a null
// store here instead of one from a different factory. Errors raised while opening pass through to
// the caller.
P<IValueStore> openRegistry(const std::string& uri, int mode) {
  P<CRegistryValueStoreFactory> factory = make<CRegistryValueStoreFactory>();
  return factory->createValueStore(make<CURI>(utf8(uri)), mode);
}

// Opens the store only to learn the description of the error, and lets go of it at once. A
// successful open returns the marker text, so a comparison with an expected message fails
// readably. An open that succeeds in a writing mode leaves its key behind.
std::string errorOf(const std::string& uri, int mode) {
  try {
    openRegistry(uri, mode);
  } catch (const CException& e) {
    return text(e.getDescription());
  }
  return "<no error>";
}

// GoogleTest builds a new fixture object for each test, so a test does not see the key member of
// another one. Each openOwn call opens a further store on the same key, which lets a test reread
// what an earlier store wrote.
class RegistryValueStore : public ::testing::Test {
 protected:
  P<IValueStore> openOwn(int mode = IValueStore::kModeReadWrite) {
    return openRegistry(key.uri(), mode);
  }
  // Constructing it does not create the registry key: exists() is false until a store is opened in
  // a writing mode or raw data is set.
  RegistryTestKey key;
};

}  // namespace

TEST_F(RegistryValueStore, UrisOpenRootsAndSubKeys) {
  P<IValueStore> root = openRegistry("registry:HKEY_CURRENT_USER", IValueStore::kModeRead);
  ASSERT_FALSE(root.isNull());
  // Windows keeps a Software key under HKEY_CURRENT_USER, so the root can be checked without
  // preparing anything.
  EXPECT_TRUE(root->hasStore(String("Software")));

  P<IValueStore> software = openRegistry("registry:HKEY_CURRENT_USER/Software", 1);
  ASSERT_FALSE(software.isNull());
  // Either name will do, so that the test also holds under Wine.
  EXPECT_TRUE(software->hasStore(String("Microsoft")) || software->hasStore(String("Wine")));

  // The scheme is compared ignoring case; a missing key read-only is an empty store.
  P<IValueStore> missing = openRegistry("REGISTRY:HKEY_USERS/zeb2_no_such_key_here", 1);
  ASSERT_FALSE(missing.isNull());
  EXPECT_FALSE(missing->hasValue(String("x")));

  // A foreign scheme is answered with null and not with an exception, unlike an unknown base key
  // within the registry scheme.
  EXPECT_TRUE(openRegistry("file:///C:/settings.xml", 3).isNull());
  EXPECT_TRUE(openRegistry("http://example.org/registry", 3).isNull());
}

TEST_F(RegistryValueStore, WriteModeCreatesTheKeyWithItsParents) {
  EXPECT_FALSE(key.exists());
  // The fixture's key is absent too, so this one open has to create it and then a, b and c below
  // it. The slashes of the URI become the backslashes of the registry path.
  P<IValueStore> store = openRegistry(key.uri("a/b/c"), IValueStore::kModeWrite);
  ASSERT_FALSE(store.isNull());
  EXPECT_TRUE(key.exists(L"a\\b\\c"));
  EXPECT_EQ(store->getMode(), 2);
}

// Bad URIs raise the base-key error before anything is created.
TEST_F(RegistryValueStore, UnknownBaseKeysAreRefusedExactly) {
  struct Case {
    const char* what;
    const char* root;
  } cases[] = {
      {"root names are case-sensitive", "hkey_current_user"},
      {"empty path", ""},
      {"made-up root", "HKEY_NOWHERE"},
      {"abbreviation", "HKCU"},
      {"root with a trailing blank", "HKEY_CURRENT_USER "},
  };
  for (const Case& c : cases) {
    std::string path = key.uri();
    // Cuts the root off the fixture's URI and keeps the rest from the slash on, so that each case
    // can put its own root in front. With "HKCU" the URI starts with "registry:HKCU/" and the
    // message has to end in "HKCU"; with the empty root the message ends after the colon and
    // blank.
    std::string rest = path.substr(std::strlen("registry:HKEY_CURRENT_USER"));
    EXPECT_EQ(errorOf(std::string("registry:") + c.root + rest, 3),
              std::string("Unknown registry base key: ") + c.root)
        << c.what;
  }
  EXPECT_EQ(errorOf("registry:", 3), "Unknown registry base key: ");
  // Mode 3 creates missing keys, so an absent key shows that no refused root, such as the
  // lower-case one, was taken for HKEY_CURRENT_USER.
  EXPECT_FALSE(key.exists());
}

TEST_F(RegistryValueStore, EveryTypeRoundTripsWithItsRegistryType) {
  P<IValueStore> store = openOwn();
  store->storeString(String("text"), String("abc"));
  store->storeInt(String("int"), -123456);
  store->storeInt64(String("int64"), INT64_C(-1234567890123));
  // The value 5 would fit into 32 bits, but the registry type follows the method called and not
  // the size of the number, so the table below expects REG_QWORD.
  store->storeInt64(String("small int64"), 5);
  store->storeBool(String("yes"), true);
  store->storeBool(String("no"), false);
  store->storeDouble(String("double"), 1.5);
  const uint8_t bytes[] = {0, 1, 2, 0xFE, 0xFF};
  store->storeBinary(String("binary"), bytes, 5);
  P<IMemoryBlock> block = make<CMemoryBlock>(3, "xyz");
  store->storeBinaryBlock(String("block"), block);
  store->storeString(String(L"\u00e9t\u00e9 \u20ac"), String(L"\u65e5\u672c"));

  // Sizes count bytes as the registry holds them. "abc" is three UTF-16 units and a terminator, 4
  // * 2 = 8 bytes, so storeString has to write the terminator as well.
  struct Raw {
    const wchar_t* name;
    DWORD type;
    DWORD size;
  } raws[] = {
      {L"text", REG_SZ, 8},      {L"int", REG_DWORD, 4},         {L"int64", REG_QWORD, 8},
      {L"yes", REG_DWORD, 4},    {L"double", REG_BINARY, 8},     {L"binary", REG_BINARY, 5},
      {L"block", REG_BINARY, 3}, {L"small int64", REG_QWORD, 8},
  };
  for (const Raw& raw : raws) {
    DWORD type = 0;
    std::vector<BYTE> data;
    // No commit comes before this raw read: the store methods write straight to the registry.
    ASSERT_TRUE(key.getRaw(raw.name, type, data)) << raw.name;
    EXPECT_EQ(type, raw.type) << raw.name;
    EXPECT_EQ(data.size(), raw.size) << raw.name;
  }

  bool found = false;
  EXPECT_EQ(text(store->loadString(String("text"), String("d"), &found)), "abc");
  EXPECT_TRUE(found);
  EXPECT_EQ(store->loadInt(String("int"), 0), -123456);
  EXPECT_EQ(store->loadInt64(String("int64"), 0), INT64_C(-1234567890123));
  EXPECT_TRUE(store->loadBool(String("yes"), false));
  // The default is the opposite of what was stored, so false can only come from the registry.
  EXPECT_FALSE(store->loadBool(String("no"), true, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(store->loadDouble(String("double"), 0), 1.5);
  P<IMemoryBlock> binary = store->loadBinary(String("binary"), nullptr);
  ASSERT_FALSE(binary.isNull());
  EXPECT_EQ(std::vector<uint8_t>(binary->getData(), binary->getData() + binary->getSize()),
            std::vector<uint8_t>(bytes, bytes + 5));
  EXPECT_EQ(store->loadBinary(String("block"), nullptr)->getSize(), 3);
  EXPECT_EQ(text(store->loadString(String(L"\u00e9t\u00e9 \u20ac"), String())),
            text(String(L"\u65e5\u672c")));
}

TEST_F(RegistryValueStore, TypedReadsTakeOnlyTheirOwnTypeAndSize) {
  P<IValueStore> store = openOwn();
  store->storeBool(String("flag"), true);
  store->storeDouble(String("double"), 1.5);
  // With its terminator "a" takes four bytes, just the size of a REG_DWORD, so an integer load
  // that looked at the size alone would accept it. The longer text covers data that does not fit
  // into a number at all.
  store->storeString(String("short"), String("a"));
  store->storeString(String("long"), String("a longer text than eight bytes"));
  store->storeInt(String("int"), 7);
  const uint8_t twoBytes[] = {1, 2};
  // Set past the store, since storeInt writes four bytes. The type says integer but the size does
  // not, and the load has to check both.
  key.setRaw(L"smallDword", REG_DWORD, twoBytes, 2);
  bool found = true;

  EXPECT_EQ(store->loadInt(String("flag"), -1), 1);
  P<IMemoryBlock> asBinary = store->loadBinary(String("double"), nullptr);
  ASSERT_FALSE(asBinary.isNull());
  EXPECT_EQ(asBinary->getSize(), 8);
  // The eight bytes of a double have the size of an int64, but they are not reinterpreted. A
  // double answers the integer loads only when its value is whole, and 1.5 is not.
  EXPECT_EQ(store->loadInt64(String("double"), 99, &found), 99);
  EXPECT_FALSE(found);
  EXPECT_EQ(store->loadInt(String("short"), 42), 42);
  EXPECT_EQ(store->loadInt(String("long"), 42), 42);
  EXPECT_EQ(store->loadDouble(String("long"), 2.5), 2.5);
  EXPECT_EQ(text(store->loadString(String("int"), String("def"), &found)), "def");
  EXPECT_FALSE(found);
  EXPECT_EQ(store->loadInt(String("smallDword"), -5), -5);
  EXPECT_TRUE(store->loadBinary(String("int"), nullptr).isNull());
  EXPECT_EQ(store->loadInt(String("missing"), 3, &found), 3);
  EXPECT_FALSE(found);
}

// The integer loads read both integer types, loadBool takes any integer other than 0 as
// true and loadDouble reads integers too; other types and sizes still give the default.
TEST_F(RegistryValueStore, NumericLoadsReadEitherIntegerType) {
  // An empty optional means that the load gives its default and sets found to false; otherwise the
  // load must find exactly this value.
  struct Case {
    const char* what;
    DWORD type;
    std::vector<uint8_t> data;
    std::optional<int32_t> asInt;
    std::optional<int64_t> asInt64;
    std::optional<bool> asBool;
    std::optional<double> asDouble;
  };
  // Copies the bytes of a value as they lie in memory, which on Windows is lowest byte first, the
  // order REG_DWORD and REG_QWORD use. int32_t(-42) becomes D6 FF FF FF.
  auto bytes = [](auto value) {
    std::vector<uint8_t> out(sizeof(value));
    std::memcpy(out.data(), &value, sizeof(value));
    return out;
  };
  // 2^40 needs more than 32 bits, yet a double holds it exactly, so the loadDouble result can be
  // compared for equality.
  const int64_t big = INT64_C(1) << 40;
  const Case kCases[] = {
      {"negative dword", REG_DWORD, bytes(int32_t(-42)), -42, -42, true, -42.0},
      {"zero dword", REG_DWORD, bytes(int32_t(0)), 0, 0, false, 0.0},
      {"small qword", REG_QWORD, bytes(int64_t(7)), 7, 7, true, 7.0},
      {"smallest 32-bit qword", REG_QWORD, bytes(int64_t(INT32_MIN)), INT32_MIN, INT32_MIN, true,
       double(INT32_MIN)},
      {"qword past 32 bits",
       REG_QWORD,
       bytes(int64_t(INT64_C(2147483648))),
       {},
       INT64_C(2147483648),
       true,
       2147483648.0},
      {"large qword", REG_QWORD, bytes(big), {}, big, true, double(big)},
      {"two-byte dword", REG_DWORD, {1, 2}, {}, {}, {}, {}},
      {"four-byte qword", REG_QWORD, bytes(int32_t(7)), {}, {}, {}, {}},
      {"double", REG_BINARY, bytes(1.5), {}, {}, {}, 1.5},
      {"text", REG_SZ, {'7', 0, 0, 0}, {}, {}, {}, {}},
  };
  P<IValueStore> store = openOwn();
  for (const Case& c : kCases) {
    // Each case overwrites the same value behind the store opened before the loop, so the loads
    // have to read the registry anew and not remember an earlier case.
    key.setRaw(L"v", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    bool found = false;
    const int32_t asInt = store->loadInt(String("v"), 99, &found);
    EXPECT_EQ(found ? std::optional<int32_t>(asInt) : std::nullopt, c.asInt) << c.what;
    const int64_t asInt64 = store->loadInt64(String("v"), 99, &found);
    EXPECT_EQ(found ? std::optional<int64_t>(asInt64) : std::nullopt, c.asInt64) << c.what;
    const bool asBool = store->loadBool(String("v"), true, &found);
    EXPECT_EQ(found ? std::optional<bool>(asBool) : std::nullopt, c.asBool) << c.what;
    const double asDouble = store->loadDouble(String("v"), 9.5, &found);
    EXPECT_EQ(found ? std::optional<double>(asDouble) : std::nullopt, c.asDouble) << c.what;
    // The found flag alone would not show a truncated number. Cut to 32 bits, 2147483648 would
    // come back as INT32_MIN and 2^40 as 0; the caller must get the default 99 instead.
    if (!c.asInt) {
      EXPECT_EQ(asInt, 99) << c.what;
    }
  }
}

// Text data is read whole: only a final terminator is dropped.
TEST_F(RegistryValueStore, StringDataKeepsItsLastCharacterWithoutTerminator) {
  struct Case {
    const char* what;
    const wchar_t* data;
    // Size handed to the registry, independent of the literal: L"abc" is 6 bytes without its
    // terminator and 8 with it.
    DWORD bytes;
    const char* expected;  // nullptr: reads as missing
  } cases[] = {
      {"terminated", L"abc", 8, "abc"},
      {"unterminated", L"abc", 6, "abc"},
      {"one unit without terminator", L"x", 2, "x"},
      {"terminator only", L"", 2, ""},
      {"zero bytes", L"", 0, nullptr},
      {"odd byte count ignores the half unit", L"ab", 5, "ab"},
  };
  P<IValueStore> store = openOwn();
  for (const Case& c : cases) {
    std::wstring name(c.what, c.what + std::strlen(c.what));
    // The case text doubles as the value name, so the cases do not overwrite each other. Five
    // bytes of L"ab" are two whole units and half of the terminator, 5 / 2 = 2, which reads as
    // "ab". Zero bytes count as missing, while a lone terminator is an empty text that is found.
    key.setRaw(name, REG_SZ, c.data, c.bytes);
    bool found = false;
    String loaded = store->loadString(String::fromWChar(name.c_str()), String("<default>"), &found);
    EXPECT_EQ(text(loaded), c.expected ? c.expected : "<default>") << c.what;
    EXPECT_EQ(found, c.expected != nullptr) << c.what;
  }
}

TEST_F(RegistryValueStore, NamesNestedStoresAndRemoval) {
  P<IValueStore> store = openOwn();
  store->storeInt(String("one"), 1);
  store->storeString(String("two"), String("2"));
  P<IValueStore> child = store->openStore(String("child"), IValueStore::kModeReadWrite);
  ASSERT_FALSE(child.isNull());
  P<IValueStore> grandchild = child->openStore(String("grand child"), IValueStore::kModeReadWrite);
  ASSERT_FALSE(grandchild.isNull());
  grandchild->storeInt(String("deep"), 3);
  // Opening a child for reading does not create it; an absent one gives null, unlike an absent key
  // opened by URI, which gives an empty store.
  EXPECT_TRUE(store->openStore(String("absent"), IValueStore::kModeRead).isNull());

  std::vector<std::string> values = namesOf(store->getValueNames());
  // The names come in the registry's order of enumeration, which the test does not rely on.
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::string>{"one", "two"}));
  // Only direct children are listed; the grandchild appears under its own parent alone.
  EXPECT_EQ(namesOf(store->getStoreNames()), std::vector<std::string>{"child"});
  EXPECT_EQ(namesOf(child->getStoreNames()), std::vector<std::string>{"grand child"});
  EXPECT_TRUE(store->hasValue(String("one")));
  // Values and child stores have separate names: neither lookup finds an entry of the other kind.
  EXPECT_FALSE(store->hasValue(String("child")));
  EXPECT_TRUE(store->hasStore(String("child")));
  EXPECT_FALSE(store->hasStore(String("one")));

  store->removeValue(String("one"));
  EXPECT_FALSE(store->hasValue(String("one")));
  EXPECT_THROW(store->removeValue(String("one")), CFileNotFoundError);
  // A child stays usable after its parent lets go of it.
  store = nullptr;
  EXPECT_EQ(grandchild->loadInt(String("deep"), 0), 3);
  store = openOwn();
  // The child still holds a key of its own, so the removal has to take the whole tree. It must
  // also work while the child and grandchild stores are still open.
  store->removeStore(String("child"));
  EXPECT_FALSE(key.exists(L"child"));
  EXPECT_THROW(store->removeStore(String("child")), CFileNotFoundError);
}

TEST_F(RegistryValueStore, MissingKeyReadOnlyIsEmpty) {
  P<IValueStore> store = openRegistry(key.uri("nothing/here"), IValueStore::kModeRead);
  ASSERT_FALSE(store.isNull());
  bool found = true;
  EXPECT_EQ(store->loadInt(String("a"), 17, &found), 17);
  EXPECT_FALSE(found);
  EXPECT_EQ(text(store->loadString(String("a"), String("d"), &found)), "d");
  EXPECT_FALSE(found);
  P<IMemoryBlock> fallback = make<CMemoryBlock>(2);
  // Compares the pointers: the very block passed as the default comes back, not a copy of its
  // content.
  EXPECT_EQ(store->loadBinary(String("a"), fallback).get(), fallback.get());
  EXPECT_FALSE(store->hasValue(String("a")));
  EXPECT_FALSE(store->hasStore(String("a")));
  EXPECT_TRUE(namesOf(store->getValueNames()).empty());
  EXPECT_TRUE(namesOf(store->getStoreNames()).empty());
  // Even a writing mode cannot make a child here, because the store has no key to put it under.
  // The answer is null, whereas a store operation raises access denied.
  EXPECT_TRUE(store->openStore(String("a"), IValueStore::kModeReadWrite).isNull());
  try {
    store->storeInt(String("a"), 1);
    ADD_FAILURE() << "stored without a key";
  } catch (const CError& e) {
    EXPECT_EQ(text(e.getDescription()), text(getSystemErrorMessage(ERROR_ACCESS_DENIED)));
  }
  EXPECT_THROW(store->removeValue(String("a")), CFileNotFoundError);
  EXPECT_THROW(store->removeStore(String("a")), CFileNotFoundError);
  // None of the calls above may have created the key as a side effect.
  EXPECT_FALSE(key.exists());
}

TEST_F(RegistryValueStore, ReadOnlyKeyRefusesWrites) {
  // Creates the key first, since a read-only open of a missing key would test the empty store
  // instead. The temporary store is gone before the next line opens its own.
  openOwn()->storeInt(String("a"), 1);
  P<IValueStore> store = openOwn(IValueStore::kModeRead);
  EXPECT_EQ(store->loadInt(String("a"), 0), 1);
  EXPECT_THROW(store->storeInt(String("a"), 2), CError);
  EXPECT_EQ(store->loadInt(String("a"), 0), 1);
}

TEST_F(RegistryValueStore, StreamOperationsAreNotProvided) {
  P<IValueStore> store = openOwn();
  EXPECT_THROW(store->load(nullptr), CMethodNotImplementedError);
  EXPECT_THROW(store->store(nullptr), CMethodNotImplementedError);
  // Both must return without an error, so that code written for file stores can call them on a
  // registry store too.
  store->commit();
  store->refresh();
}

TEST_F(RegistryValueStore, ManagerHandsRegistryUrisToTheRegistryStore) {
  // The name ends like a JSON file on purpose: the scheme decides which store is made, not the
  // extension.
  P<IValueStore> store = getValueStoreManager()->createValueStore(
      make<CURI>(utf8(key.uri("x.json"))), IValueStore::kModeReadWrite);
  ASSERT_FALSE(store.isNull());
  EXPECT_NE(dynamic_cast<CRegistryValueStore*>(store.get()), nullptr);
  EXPECT_TRUE(key.exists(L"x.json"));
}

// No URI is a URI no factory handles: each built-in factory, and so the manager, which
// asks the registry factory first, gives no store.
TEST_F(RegistryValueStore, NoUriGivesNoStore) {
  EXPECT_TRUE(make<CRegistryValueStoreFactory>()->createValueStore(nullptr, 3).isNull());
  EXPECT_TRUE(getValueStoreManager()->createValueStore(nullptr, 3).isNull());
}

// The registry functions end names at a NUL; such a name would reach another key or
// value, so it is refused with the system's invalid-name text and nothing is written.
TEST_F(RegistryValueStore, NamesHoldingNulAreRefused) {
  std::string expected = text(getSystemErrorMessage(ERROR_INVALID_NAME));
  // %00 in the URI is decoded to a NUL inside the key name. Reading is refused as well, although a
  // merely missing key would give an empty store.
  EXPECT_EQ(errorOf(key.uri("a%00b"), IValueStore::kModeReadWrite), expected);
  EXPECT_EQ(errorOf(key.uri("a%00b"), IValueStore::kModeRead), expected);
  EXPECT_FALSE(key.exists());

  P<IValueStore> store = openOwn();
  const wchar_t withNul[] = {L'a', 0, L'b'};
  // The length has to be passed, because a terminated read would stop after "a". Were the name cut
  // there, storeInt would write to a value called "a".
  String name = String::fromWChar(withNul, 3);
  // The calls capture store and name by reference and run in the loop below, while both are still
  // alive. loadInt is among them because a load must raise the error too instead of giving its
  // default.
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"storeInt", [&] { store->storeInt(name, 1); }},
      {"storeString", [&] { store->storeString(name, String("x")); }},
      {"openStore", [&] { store->openStore(name, IValueStore::kModeReadWrite); }},
      {"loadInt", [&] { store->loadInt(name, 0); }},
      {"removeValue", [&] { store->removeValue(name); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const CError& e) {
      EXPECT_EQ(text(e.getDescription()), expected) << c.what;
    }
  }
  EXPECT_TRUE(namesOf(store->getValueNames()).empty());
  EXPECT_TRUE(namesOf(store->getStoreNames()).empty());
}

// Each value reaches the target with its own data: expandable text as its unexpanded
// text, binary data whole, integers as integers; what has no counterpart, or cannot be
// read as its type says, stays out instead of arriving as a stand-in.
TEST_F(RegistryValueStore, AssignToCopiesEachTypeDirectly) {
  const wchar_t expandable[] = L"%SystemRoot%\\x";
  key.setRaw(L"expand", REG_EXPAND_SZ, expandable, sizeof(expandable));
  key.setRaw(L"plain", REG_SZ, L"abc", 6);  // unterminated
  // The literal adds a NUL of its own to the two written out, so the data is a, NUL, b, NUL, NUL:
  // the double ending that closes a REG_MULTI_SZ list.
  const wchar_t multi[] = L"a\0b\0";
  key.setRaw(L"multi", REG_MULTI_SZ, multi, sizeof(multi));
  const uint8_t two[] = {1, 2};
  key.setRaw(L"shortDword", REG_DWORD, two, 2);
  // The highest byte comes first, so these four bytes mean 0x01020304; read in the usual order
  // they would give 0x04030201.
  const uint8_t bigEndian[] = {0x01, 0x02, 0x03, 0x04};
  key.setRaw(L"bigEndian", REG_DWORD_BIG_ENDIAN, bigEndian, 4);
  std::vector<uint8_t> large(3000);
  // Neighbouring bytes differ by 7 modulo 256, so bytes that are lost, shifted or left at zero
  // show up in the comparison of the whole block.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
  key.setRaw(L"large", REG_BINARY, large.data(), static_cast<DWORD>(large.size()));
  key.setRaw(L"empty", REG_BINARY, nullptr, 0);
  int32_t minusOne = -1;
  key.setRaw(L"minusOne", REG_DWORD, &minusOne, 4);
  int64_t big = INT64_C(0x123456789ABCDEF0);
  key.setRaw(L"qword", REG_QWORD, &big, 8);
  int32_t deep = 9;
  key.setRaw(L"deep", REG_DWORD, &deep, 4, L"child\\grandchild");
  // The empty name is the key's default value. L"default" has seven units and a terminator, 8 * 2
  // = 16 bytes.
  key.setRaw(L"", REG_SZ, L"default", 16, L"child");

  RegistryTestKey targetKey;
  P<IValueStore> target = openRegistry(targetKey.uri(), IValueStore::kModeReadWrite);
  // The source is opened read-only: copying must not need write access to it.
  openOwn(IValueStore::kModeRead)->assignTo(target);

  std::vector<std::string> names = namesOf(target->getValueNames());
  std::sort(names.begin(), names.end());
  // "multi" and "shortDword" are absent: a list of texts has no counterpart in a store, and two
  // bytes cannot be read as a REG_DWORD.
  EXPECT_EQ(names, (std::vector<std::string>{"bigEndian", "empty", "expand", "large", "minusOne",
                                             "plain", "qword"}));
  EXPECT_EQ(text(target->loadString(String("expand"), String("failed"))), "%SystemRoot%\\x");
  EXPECT_EQ(text(target->loadString(String("plain"), String("failed"))), "abc");
  EXPECT_EQ(target->loadInt(String("bigEndian"), 0), 0x01020304);
  EXPECT_EQ(target->loadInt(String("minusOne"), 0), -1);
  EXPECT_EQ(target->loadInt64(String("qword"), 0), big);
  P<IMemoryBlock> copied = target->loadBinary(String("large"), nullptr);
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(std::vector<uint8_t>(copied->getData(), copied->getData() + copied->getSize()), large);
  P<IMemoryBlock> empty = target->loadBinary(String("empty"), nullptr);
  // Empty binary data arrives as a block of size 0, which differs from the null block that stands
  // for a missing value.
  ASSERT_FALSE(empty.isNull());
  EXPECT_EQ(empty->getSize(), 0);

  P<IValueStore> child = target->openStore(String("child"), IValueStore::kModeRead);
  ASSERT_FALSE(child.isNull());
  EXPECT_EQ(text(child->loadString(String(""), String("failed"))), "default");
  P<IValueStore> grandchild = child->openStore(String("grandchild"), IValueStore::kModeRead);
  ASSERT_FALSE(grandchild.isNull());
  EXPECT_EQ(grandchild->loadInt(String("deep"), 0), 9);
}
// An empty name opens the store's own key in the registry, but it names no child store:
// removing it removes nothing, as for a missing child.
TEST_F(RegistryValueStore, RemovingAStoreWithoutANameKeepsTheStore) {
  P<IValueStore> store = openOwn();
  store->storeInt(String("v"), 1);
  store->openStore(String("c"), IValueStore::kModeReadWrite)->storeInt(String("w"), 2);
  EXPECT_THROW(store->removeStore(String("")), CFileNotFoundError);
  // A null String counts as no name, just like an empty one.
  EXPECT_THROW(store->removeStore(String(null)), CFileNotFoundError);
  EXPECT_TRUE(key.exists(L"c"));
  // Reads through a newly opened store, so the answer comes from the registry and not from
  // anything the first store might hold.
  EXPECT_EQ(openOwn(IValueStore::kModeRead)->loadInt(String("v"), 0), 1);
  EXPECT_EQ(namesOf(store->getStoreNames()), std::vector<std::string>{"c"});
}

// An empty name opens the store's own key in the registry, but it names no child store:
// none is found and none is made, so what is written to a child never lands among the
// store's own values.
TEST_F(RegistryValueStore, AStoreWithoutANameIsNeitherFoundNorMade) {
  P<IValueStore> store = openOwn();
  store->storeInt(String("v"), 1);
  EXPECT_FALSE(store->hasStore(String("")));
  // Reading treats the empty name like an absent child and gives null; only the mode that would
  // have to create the child raises the invalid-name error.
  EXPECT_TRUE(store->openStore(String(""), IValueStore::kModeRead).isNull());
  try {
    store->openStore(String(""), IValueStore::kModeReadWrite);
    ADD_FAILURE() << "an unnamed child store was made";
  } catch (const CError& e) {
    EXPECT_EQ(text(e.getDescription()), text(getSystemErrorMessage(ERROR_INVALID_NAME)));
  }
  // Had the empty name reached the store's own key, this value could have been changed through the
  // supposed child.
  EXPECT_EQ(openOwn(IValueStore::kModeRead)->loadInt(String("v"), 0), 1);
  EXPECT_TRUE(namesOf(store->getStoreNames()).empty());
}
