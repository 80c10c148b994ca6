// A copy between any two stores gives, through every load form of the target, the
// answer the source gave. Where a target cannot keep a form, the case names it, and the
// test checks that the target indeed answers otherwise there.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "ValueStoresTestSupport.h"
#include "vemo/CException.h"
#include "vemo/CURI.h"
#include "vemo/IValueStoreManager.h"

using namespace vemo;
using namespace valuestorestest;
using testsupport::TempFolder;

namespace {

enum class Kind { kRegistry, kJson, kXml };
const Kind kKinds[] = {Kind::kRegistry, Kind::kJson, Kind::kXml};

const char* nameOf(Kind kind) {
  return kind == Kind::kRegistry ? "registry" : kind == Kind::kJson ? "json" : "xml";
}

// A store of a kind of its own, made again over the same key or file by reopen.
class OwnStore {
 public:
  explicit OwnStore(Kind kind) : m_kind(kind) {}
  P<IValueStore> reopen() {
    if (m_kind == Kind::kRegistry) {
      return getValueStoreManager()->createValueStore(make<CURI>(utf8(m_key.uri())), 3);
    }
    return getValueStoreManager()->createValueStore(
        m_folder.uri(m_kind == Kind::kJson ? "s.json" : "s.xml"), 3);
  }
  const RegistryTestKey& key() const { return m_key; }

 private:
  Kind m_kind;
  RegistryTestKey m_key;
  TempFolder m_folder;
};

// What each load form answers for a key: nothing where it finds no value (or raises).
struct Answers {
  std::optional<std::string> asString;
  std::optional<int32_t> asInt;
  std::optional<int64_t> asInt64;
  std::optional<bool> asBool;
  std::optional<std::vector<uint8_t>> asDouble;  // its bytes: -0.0 is not 0.0
  std::optional<std::vector<uint8_t>> asBinary;
};

template <class T, class Load>
std::optional<T> answerOf(Load load) {
  try {
    bool found = false;
    T value = load(&found);
    if (found) return value;
  } catch (const CException&) {
  }
  return std::nullopt;
}

std::vector<uint8_t> bytesOfDouble(double value) {
  std::vector<uint8_t> bytes(sizeof(value));
  std::memcpy(bytes.data(), &value, sizeof(value));
  return bytes;
}

Answers answersOf(IValueStore* store, const String& key) {
  Answers a;
  a.asString =
      answerOf<std::string>([&](bool* f) { return text(store->loadString(key, String("?"), f)); });
  a.asInt = answerOf<int32_t>([&](bool* f) { return store->loadInt(key, -7, f); });
  a.asInt64 = answerOf<int64_t>([&](bool* f) { return store->loadInt64(key, -7, f); });
  a.asBool = answerOf<bool>([&](bool* f) { return store->loadBool(key, true, f); });
  a.asDouble = answerOf<std::vector<uint8_t>>(
      [&](bool* f) { return bytesOfDouble(store->loadDouble(key, -7.5, f)); });
  a.asBinary = answerOf<std::vector<uint8_t>>([&](bool* f) {
    P<IMemoryBlock> block = store->loadBinary(key, nullptr, f);
    if (!block) *f = false;
    return block ? std::vector<uint8_t>(block->getData(), block->getData() + block->getSize())
                 : std::vector<uint8_t>();
  });
  return a;
}

const uint8_t kFiveBytes[] = {0x00, 0x7F, 0x80, 0xFF, 0x10};

// The values, each stored through one operation of the interface.
struct Value {
  const char* name;
  void (*store)(IValueStore* store, const String& key);
  bool binary;  // a store without binary values cannot hold it
};

const Value kValues[] = {
    {"text", [](IValueStore* s, const String& k) { s->storeString(k, utf8("caf\xC3\xA9 <&>")); },
     false},
    {"digits", [](IValueStore* s, const String& k) { s->storeString(k, String("7")); }, false},
    {"int", [](IValueStore* s, const String& k) { s->storeInt(k, -42); }, false},
    {"int64", [](IValueStore* s, const String& k) { s->storeInt64(k, INT64_C(1) << 40); }, false},
    {"true", [](IValueStore* s, const String& k) { s->storeBool(k, true); }, false},
    {"false", [](IValueStore* s, const String& k) { s->storeBool(k, false); }, false},
    {"double", [](IValueStore* s, const String& k) { s->storeDouble(k, 2.5); }, false},
    {"whole double", [](IValueStore* s, const String& k) { s->storeDouble(k, -2.0); }, false},
    {"binary",
     [](IValueStore* s, const String& k) { s->storeBinary(k, kFiveBytes, sizeof(kFiveBytes)); },
     true},
    {"binary double",
     [](IValueStore* s, const String& k) {
       const double value = 0.1;
       s->storeBinary(k, &value, sizeof(value));
     },
     true},
};

// The forms a copy cannot keep, by letter: s loadString, i loadInt, l loadInt64, b loadBool,
// d loadDouble, x loadBinary. Every other form must answer as in the source.
struct Loss {
  const char* value;
  Kind source;
  Kind target;
  const char* forms;
};

// A JSON store holds no binary values, so none arrives there. The registry keeps one type
// for each value: a text of an XML store (which keeps every value as a text) that is the
// written form of a typed value goes there as that value and is no longer a text; any
// other text, and every JSON text, stays a text, which the registry reads neither as a
// number nor as a boolean (nor as Base64 binary data). A registry double is eight bytes of
// binary data, which an XML file keeps as their Base64 text: a user's text cannot be told
// from that, so the XML store reads it as binary data only, and not as a double.
const Loss kLosses[] = {
    {"text", Kind::kJson, Kind::kRegistry, "b"},
    {"text", Kind::kXml, Kind::kRegistry, "bx"},
    {"text", Kind::kXml, Kind::kJson, "x"},
    {"digits", Kind::kJson, Kind::kRegistry, "ildb"},
    {"digits", Kind::kXml, Kind::kRegistry, "sx"},
    {"digits", Kind::kXml, Kind::kJson, "x"},
    {"int", Kind::kXml, Kind::kRegistry, "sx"},
    {"int", Kind::kXml, Kind::kJson, "x"},
    {"int64", Kind::kXml, Kind::kRegistry, "sx"},
    {"int64", Kind::kXml, Kind::kJson, "x"},
    {"true", Kind::kXml, Kind::kRegistry, "sx"},
    {"true", Kind::kXml, Kind::kJson, "x"},
    {"false", Kind::kXml, Kind::kRegistry, "sx"},
    {"false", Kind::kXml, Kind::kJson, "x"},
    {"double", Kind::kRegistry, Kind::kJson, "x"},
    {"double", Kind::kRegistry, Kind::kXml, "d"},
    {"whole double", Kind::kRegistry, Kind::kXml, "ild"},
    {"binary double", Kind::kRegistry, Kind::kXml, "d"},
    {"double", Kind::kXml, Kind::kRegistry, "sbx"},
    {"double", Kind::kXml, Kind::kJson, "x"},
    {"whole double", Kind::kRegistry, Kind::kJson, "x"},
    {"whole double", Kind::kXml, Kind::kRegistry, "sbx"},
    {"whole double", Kind::kXml, Kind::kJson, "x"},
    {"binary", Kind::kXml, Kind::kRegistry, "bx"},
    {"binary", Kind::kXml, Kind::kJson, "x"},
    {"binary double", Kind::kRegistry, Kind::kJson, "x"},
    {"binary double", Kind::kXml, Kind::kRegistry, "sb"},
    {"binary double", Kind::kXml, Kind::kJson, "x"},
};

std::string lostForms(const Value& value, Kind source, Kind target) {
  for (const Loss& loss : kLosses) {
    if (loss.value == std::string(value.name) && loss.source == source && loss.target == target) {
      return loss.forms;
    }
  }
  return "";
}

template <class T>
void expectForm(char letter, const char* form, const std::optional<T>& from,
                const std::optional<T>& to, const std::string& lost, const std::string& where) {
  if (lost.find(letter) != std::string::npos) {
    EXPECT_TRUE(from.has_value()) << where << ": the source gives no " << form << " to lose";
    EXPECT_NE(from, to) << where << ": " << form << " is kept after all";
  } else if (from) {
    EXPECT_EQ(from, to) << where << ": " << form;
  }
}

}  // namespace

TEST(CopyLoadForms, EveryLoadFormAnswersInTheTargetAsInTheSource) {
  for (const Value& value : kValues) {
    for (Kind source : kKinds) {
      if (value.binary && source == Kind::kJson) continue;
      for (Kind target : kKinds) {
        const std::string where =
            std::string(value.name) + " from " + nameOf(source) + " into " + nameOf(target);
        if (value.binary && target == Kind::kJson && source == Kind::kRegistry &&
            std::string(value.name) == "binary") {
          continue;  // refused before anything is written, as the copy tests show
        }
        OwnStore from(source);
        OwnStore to(target);
        P<IValueStore> sourceStore = from.reopen();
        value.store(sourceStore, String("v"));
        // In a child store too, which the copy reaches through its recursion.
        value.store(sourceStore->openStore(String("child"), 3), String("w"));
        sourceStore->commit();
        const Answers expected = answersOf(sourceStore, String("v"));
        const Answers expectedInChild =
            answersOf(sourceStore->openStore(String("child"), 1), String("w"));

        P<IValueStore> targetStore = to.reopen();
        sourceStore->assignTo(targetStore);
        targetStore->commit();
        P<IValueStore> copy = to.reopen();
        const std::string lost = lostForms(value, source, target);
        for (int level = 0; level < 2; ++level) {
          const Answers& want = level == 0 ? expected : expectedInChild;
          P<IValueStore> holder = level == 0 ? copy : copy->openStore(String("child"), 1);
          ASSERT_FALSE(holder.isNull()) << where;
          const Answers got = answersOf(holder, String(level == 0 ? "v" : "w"));
          const std::string at = where + (level == 0 ? "" : " (child store)");
          expectForm('s', "loadString", want.asString, got.asString, lost, at);
          expectForm('i', "loadInt", want.asInt, got.asInt, lost, at);
          expectForm('l', "loadInt64", want.asInt64, got.asInt64, lost, at);
          expectForm('b', "loadBool", want.asBool, got.asBool, lost, at);
          expectForm('d', "loadDouble", want.asDouble, got.asDouble, lost, at);
          expectForm('x', "loadBinary", want.asBinary, got.asBinary, lost, at);
        }
      }
    }
  }
}

// The registry type each value arrives as: an integer as REG_QWORD, small or large, as
// neither file tells the width it was stored with; a text as the typed value it is the
// written form of, any other text as REG_SZ.
TEST(CopyLoadForms, TypesArrivingInTheRegistry) {
  struct Case {
    Kind source;
    const char* what;
    void (*store)(IValueStore* store, const String& key);
    DWORD type;
  };
  const Case kCases[] = {
      {Kind::kJson, "int", [](IValueStore* s, const String& k) { s->storeInt(k, -42); }, REG_QWORD},
      {Kind::kJson, "small int64", [](IValueStore* s, const String& k) { s->storeInt64(k, 5); },
       REG_QWORD},
      {Kind::kJson, "large int64",
       [](IValueStore* s, const String& k) { s->storeInt64(k, INT64_C(1) << 40); }, REG_QWORD},
      // A JSON text stays a text, whatever it spells.
      {Kind::kJson, "digits",
       [](IValueStore* s, const String& k) { s->storeString(k, String("7")); }, REG_SZ},
      {Kind::kJson, "text", [](IValueStore* s, const String& k) { s->storeString(k, String("a")); },
       REG_SZ},
      {Kind::kJson, "bool", [](IValueStore* s, const String& k) { s->storeBool(k, true); },
       REG_DWORD},
      {Kind::kJson, "double", [](IValueStore* s, const String& k) { s->storeDouble(k, 2.5); },
       REG_BINARY},
      {Kind::kXml, "int", [](IValueStore* s, const String& k) { s->storeInt(k, -42); }, REG_QWORD},
      {Kind::kXml, "large int64",
       [](IValueStore* s, const String& k) { s->storeInt64(k, INT64_C(1) << 40); }, REG_QWORD},
      {Kind::kXml, "bool", [](IValueStore* s, const String& k) { s->storeBool(k, false); },
       REG_DWORD},
      {Kind::kXml, "double", [](IValueStore* s, const String& k) { s->storeDouble(k, -2.0); },
       REG_BINARY},
      {Kind::kXml, "text", [](IValueStore* s, const String& k) { s->storeString(k, String("a")); },
       REG_SZ},
      // Not the written form of an integer: the zeros stay.
      {Kind::kXml, "zero-padded digits",
       [](IValueStore* s, const String& k) { s->storeString(k, String("007")); }, REG_SZ},
      {Kind::kXml, "TRUE",
       [](IValueStore* s, const String& k) { s->storeString(k, String("TRUE")); }, REG_SZ},
      {Kind::kXml, "binary",
       [](IValueStore* s, const String& k) { s->storeBinary(k, kFiveBytes, sizeof(kFiveBytes)); },
       REG_SZ},
      {Kind::kXml, "binary double",
       [](IValueStore* s, const String& k) {
         const double value = 0.1;
         s->storeBinary(k, &value, sizeof(value));
       },
       REG_BINARY},
      // The registry keeps the width it was given.
      {Kind::kRegistry, "int", [](IValueStore* s, const String& k) { s->storeInt(k, -42); },
       REG_DWORD},
      {Kind::kRegistry, "small int64", [](IValueStore* s, const String& k) { s->storeInt64(k, 5); },
       REG_QWORD},
  };
  for (const Case& c : kCases) {
    OwnStore from(c.source);
    OwnStore to(Kind::kRegistry);
    P<IValueStore> source = from.reopen();
    c.store(source, String("v"));
    source->assignTo(to.reopen());
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    ASSERT_TRUE(to.key().getRaw(L"v", type, data)) << nameOf(c.source) << " " << c.what;
    EXPECT_EQ(type, c.type) << nameOf(c.source) << " " << c.what;
  }
}
