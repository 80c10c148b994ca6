// Settings written by people and other programs, not through a store: numbers written
// with a point or an exponent, texts that only look like a stored value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "../support/DoubleCases.h"
#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "vemo/Base64.h"
#include "vemo/CException.h"
#include "vemo/CParseError.h"
#include "vemo/CURI.h"
#include "vemo/IValueStoreManager.h"

using namespace vemo;
using namespace valuestorestest;
using testsupport::TempFolder;

namespace {

P<IValueStore> openFile(const TempFolder& folder, const std::string& name) {
  return getValueStoreManager()->createValueStore(folder.uri(name), 3);
}

P<IValueStore> openKey(const RegistryTestKey& key) {
  return getValueStoreManager()->createValueStore(make<CURI>(utf8(key.uri())), 3);
}

// What a load answers: its value where it finds one, nothing where it gives the default
// (found false) or raises the number parser's error.
template <class T>
std::optional<T> answer(const std::function<T(bool*)>& load) {
  try {
    bool found = false;
    const T value = load(&found);
    if (found) return value;
  } catch (const CParseError&) {
  }
  return std::nullopt;
}

std::optional<int32_t> intOf(IValueStore* store) {
  return answer<int32_t>([&](bool* found) { return store->loadInt(String("a"), 77, found); });
}

std::optional<int64_t> int64Of(IValueStore* store) {
  return answer<int64_t>([&](bool* found) { return store->loadInt64(String("a"), 77, found); });
}

// A number as written by hand, and what the integer loads give for it.
struct NumberCase {
  const char* written;
  std::optional<int32_t> asInt;
  std::optional<int64_t> asInt64;
};

const NumberCase kNumbers[] = {
    {"5.0", 5, 5},
    {"1e1", 10, 10},
    {"30.0", 30, 30},
    {"-7.000", -7, -7},
    {"2.5e1", 25, 25},
    {"-0.0", 0, 0},
    {"2147483647.0", INT32_MAX, INT32_MAX},
    {"-2147483648.0", INT32_MIN, INT32_MIN},
    {"2147483648.0", {}, INT64_C(2147483648)},
    {"3e9", {}, INT64_C(3000000000)},
    {"-9.2233720368547758e18", {}, INT64_MIN},  // -2^63
    {"9.2233720368547758e18", {}, {}},          // 2^63, one above the largest
    {"1e300", {}, {}},
    // Not whole: no integer.
    {"2.5", {}, {}},
    {"0.1", {}, {}},
    {"5e-1", {}, {}},
    {"-1.5", {}, {}},
};

}  // namespace

// {"a": 5.0} and {"a": 1e1} are integer settings to the person who wrote them.
TEST(HandWrittenValues, JsonNumbersOfWholeValuesAnswerTheIntegerLoads) {
  TempFolder folder;
  for (const NumberCase& c : kNumbers) {
    for (bool quoted : {false, true}) {
      const std::string value = quoted ? std::string("\"") + c.written + "\"" : c.written;
      const std::string where = std::string(c.written) + (quoted ? " as a text" : "");
      folder.write("s.json", "{\"a\": " + value + "}");
      P<IValueStore> store = openFile(folder, "s.json");
      EXPECT_EQ(intOf(store), c.asInt) << where;
      EXPECT_EQ(int64Of(store), c.asInt64) << where;
      // The double itself reads as it did.
      bool found = false;
      EXPECT_EQ(store->loadDouble(String("a"), 9.5, &found), std::strtod(c.written, nullptr))
          << where;
      EXPECT_TRUE(found) << where;
    }
  }
}

TEST(HandWrittenValues, XmlNumbersOfWholeValuesAnswerTheIntegerLoads) {
  TempFolder folder;
  for (const NumberCase& c : kNumbers) {
    folder.write("s.xml", std::string("<valuestore a=\"") + c.written + "\" />");
    P<IValueStore> store = openFile(folder, "s.xml");
    EXPECT_EQ(intOf(store), c.asInt) << c.written;
    EXPECT_EQ(int64Of(store), c.asInt64) << c.written;
    EXPECT_EQ(store->loadDouble(String("a"), 9.5), std::strtod(c.written, nullptr)) << c.written;
  }
  // A text that holds no number still raises, as it always has.
  folder.write("s.xml", "<valuestore a=\"5.0x\" b=\"five\" />");
  P<IValueStore> store = openFile(folder, "s.xml");
  EXPECT_THROW(store->loadInt(String("a"), 0), CParseError);
  EXPECT_THROW(store->loadInt64(String("b"), 0), CParseError);
}

// The registry keeps types: a double (binary data of eight bytes) that holds a whole
// value answers the integer loads; a text never does, whatever it spells.
TEST(HandWrittenValues, RegistryDoublesOfWholeValuesAnswerTheIntegerLoads) {
  for (const NumberCase& c : kNumbers) {
    RegistryTestKey key;
    const double value = std::strtod(c.written, nullptr);
    key.setRaw(L"a", REG_BINARY, &value, sizeof(value));
    const std::wstring text(c.written, c.written + std::strlen(c.written));
    key.setRaw(L"t", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
    P<IValueStore> store = openKey(key);
    EXPECT_EQ(intOf(store), c.asInt) << c.written;
    EXPECT_EQ(int64Of(store), c.asInt64) << c.written;
    EXPECT_EQ(store->loadInt(String("t"), 77), 77) << c.written;
    EXPECT_EQ(store->loadInt64(String("t"), 77), 77) << c.written;
  }
  // Binary data of another size is no double.
  RegistryTestKey key;
  const uint8_t four[] = {5, 0, 0, 0};
  key.setRaw(L"a", REG_BINARY, four, sizeof(four));
  EXPECT_EQ(intOf(openKey(key)), std::nullopt);
}

// What a store writes for a whole double reads back through loadInt in every store, and
// through loadDouble as exactly the double it was.
TEST(HandWrittenValues, StoredWholeDoublesAnswerTheIntegerLoadsInEveryStore) {
  TempFolder folder;
  RegistryTestKey key;
  const std::function<P<IValueStore>()> kinds[] = {
      [&] { return openFile(folder, "s.json"); },
      [&] { return openFile(folder, "s.xml"); },
      [&] { return openKey(key); },
  };
  const char* const names[] = {"json", "xml", "registry"};
  for (int i = 0; i < 3; ++i) {
    for (const testsupport::DoubleCase& c : testsupport::kStoredDoubles) {
      P<IValueStore> store = kinds[i]();
      store->storeDouble(String("a"), c.value);
      store->commit();
      P<IValueStore> reread = kinds[i]();
      EXPECT_EQ(testsupport::bitsOf(reread->loadDouble(String("a"), 9.5)),
                testsupport::bitsOf(c.value))
          << names[i] << " " << c.what;
      const std::optional<int64_t> asInt64 = int64Of(reread);
      if (asInt64) {
        EXPECT_EQ(static_cast<double>(*asInt64), c.value) << names[i] << " " << c.what;
      }
    }
    P<IValueStore> store = kinds[i]();
    store->storeDouble(String("a"), 2.0);
    store->commit();
    EXPECT_EQ(intOf(kinds[i]()), 2) << names[i];
    EXPECT_EQ(int64Of(kinds[i]()), 2) << names[i];
  }
}

// A text ending in "=" may be the Base64 text of eight bytes, but it is no double: a
// user's text cannot be told from it.
TEST(HandWrittenValues, Base64TextsAreNoDoubles) {
  const double two = 2.0;
  const std::string twoAsBase64 =
      text(base64Encode(reinterpret_cast<const unsigned char*>(&two), sizeof(two)));
  ASSERT_EQ(twoAsBase64.size(), 12u);
  const std::string texts[] = {"Password123=", twoAsBase64};
  TempFolder folder;
  for (const std::string& t : texts) {
    P<IValueStore> xml = openFile(folder, "s.xml");
    xml->storeString(String("p"), utf8(t));
    EXPECT_THROW(xml->loadDouble(String("p"), 9.5), CParseError) << t;
    EXPECT_EQ(text(xml->loadString(String("p"), String())), t);

    folder.write("s.json", "{\"p\": \"" + t + "\"}");
    P<IValueStore> json = openFile(folder, "s.json");
    bool found = true;
    EXPECT_EQ(json->loadDouble(String("p"), 9.5, &found), 9.5) << t;
    EXPECT_FALSE(found) << t;
  }
  // Binary data in an XML file keeps its bytes, and a number text is still a double.
  P<IValueStore> xml = openFile(folder, "s.xml");
  xml->storeBinary(String("b"), &two, sizeof(two));
  P<IMemoryBlock> bytes = xml->loadBinary(String("b"), nullptr);
  ASSERT_FALSE(bytes.isNull());
  ASSERT_EQ(bytes->getSize(), 8);
  EXPECT_EQ(std::memcmp(bytes->getData(), &two, sizeof(two)), 0);
  xml->storeString(String("n"), String("2.5"));
  EXPECT_EQ(xml->loadDouble(String("n"), 9.5), 2.5);
}
