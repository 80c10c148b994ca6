/*
 * Helpers for the value tests: conversions that turn library strings and enumerations into
 * standard strings, which gtest can compare and print, and an inert store for tests that need a
 * store object but not its contents. The functions are inline so that several test sources can
 * include them without clashing definitions.
 */
#pragma once
#include <string>

#include "vemo/CEmptyEnum.h"
#include "vemo/CObject.h"
#include "vemo/IConstEnum.h"
#include "vemo/IValueStore.h"
#include "vemo/NextAs.h"
#include "vemo/String.h"

namespace valuestest {

// The text as a narrow string, one char per code point below 128 and '?' above.
inline std::string narrow(const vemo::String& text) {
  std::string chars;
  // Null gets a text of its own, so a test can tell it from an empty string.
  if (text.isNull()) return "<null>";
  for (int i = 0; i < text.getLength(); ++i) {
    const int c = text.charAt(i);
    chars += c < 128 ? static_cast<char>(c) : '?';
  }
  return chars;
}

// The text's UTF-16 units.
inline std::wstring wide(const vemo::String& text) {
  // The converted string is kept in a local so that its data stays alive during the copy. The byte
  // length is halved because a UTF-16 unit takes two bytes: U+1F600 gives 4 bytes, hence 2 units.
  const vemo::String units = vemo::String::toWChar(text);
  return std::wstring(static_cast<const wchar_t*>(units.getData()), units.getByteLength() / 2);
}

// The size is narrowed to int, so the text must not exceed INT_MAX units.
inline vemo::String fromWide(const std::wstring& text) {
  return vemo::String::fromWChar(text.data(), static_cast<int>(text.size()));
}

// The names of an enumeration of strings, joined by ",".
inline std::string joined(const vemo::P<vemo::IConstEnum>& names) {
  std::string text;
  while (names->hasNext()) {
    // The comma depends on the text so far, not on a count, so empty names at the start leave no
    // trace: "" and "a" give "a".
    if (!text.empty()) text += ",";
    text += narrow(vemo::String(vemo::nextAs<vemo::IString>(names.get())));
  }
  return text;
}

// A store that holds nothing and keeps nothing: only its mode is real.
class CInertValueStore : public vemo::CObject, public virtual vemo::IValueStore {
 public:
  explicit CInertValueStore(int mode) : m_mode(mode) {}

  void load(vemo::IInStream*) override {}
  void store(vemo::IOutStream*) override {}
  int getMode() override { return m_mode; }
  void storeString(const vemo::String&, const vemo::String&) override {}
  void storeInt(const vemo::String&, int32_t) override {}
  void storeInt64(const vemo::String&, int64_t) override {}
  void storeBool(const vemo::String&, bool) override {}
  void storeDouble(const vemo::String&, double) override {}
  void storeBinaryBlock(const vemo::String&, vemo::IMemoryBlock*) override {}
  void storeBinary(const vemo::String&, const void*, int) override {}
  // Each load hands back the caller's default and leaves the bool pointer untouched, so a flag
  // passed in keeps its earlier value.
  vemo::String loadString(const vemo::String&, const vemo::String& value, bool*) override {
    return value;
  }
  int32_t loadInt(const vemo::String&, int32_t value, bool*) override { return value; }
  int64_t loadInt64(const vemo::String&, int64_t value, bool*) override { return value; }
  bool loadBool(const vemo::String&, bool value, bool*) override { return value; }
  double loadDouble(const vemo::String&, double value, bool*) override { return value; }
  vemo::P<vemo::IMemoryBlock> loadBinary(const vemo::String&, vemo::IMemoryBlock* value,
                                         bool*) override {
    return value;
  }
  vemo::P<vemo::IValueStore> openStore(const vemo::String&, int) override { return nullptr; }
  bool hasValue(const vemo::String&) override { return false; }
  bool hasStore(const vemo::String&) override { return false; }
  // An empty enumeration instead of null lets a caller loop without a check; joined gives "" for
  // it.
  vemo::P<vemo::IConstEnum> getValueNames() override { return vemo::make<vemo::CEmptyEnum>(); }
  vemo::P<vemo::IConstEnum> getStoreNames() override { return vemo::make<vemo::CEmptyEnum>(); }
  void removeValue(const vemo::String&) override {}
  void removeStore(const vemo::String&) override {}
  void commit() override {}
  void refresh() override {}
  void assignTo(vemo::IValueStore*) override {}

 private:
  int m_mode;
};

}  // namespace valuestest
