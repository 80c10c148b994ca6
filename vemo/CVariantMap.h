#pragma once
#include <cstdint>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IArray.h"
#include "vemo/IVariant.h"

namespace vemo {

// A map of text keys to variants, kept in ascending key order: ordinal by code point,
// case-sensitive (IString::compare). Every walk over it runs in that order. The typed
// getters return the default for an absent key and for a value of another kind; they
// do not convert between integers and doubles.
class CVariantMap : public CObject, public virtual IVariant {
 public:
  CVariantMap() = default;
  // A deep copy: the same keys, each value cloned.
  CVariantMap(const CVariantMap& other);
  CVariantMap& operator=(const CVariantMap&) = delete;

  using IVariant::toString;
  // For each entry: "Key: " key "\n" "Value: " value text "\n".
  String toString() override;
  P<IVariant> clone() const override;

  // Replaces the value of an existing key, or inserts the entry at its place.
  void set(const String& key, const P<IVariant>& value);
  // Whether key a comes before key b in the map's order; keys set in that order are
  // each put at the end, without moving the entries before them.
  static bool keyBefore(const String& a, const String& b);
  // One entry to set; setAll takes a list of them.
  struct Member {
    String key;
    P<IVariant> value;
  };
  // Sets every member as set does, in list order: a repeated key keeps its last value.
  void setAll(std::vector<Member>& members);
  void setString(const String& key, const String& value);
  void setInt64(const String& key, int64_t value);
  void setDouble(const String& key, double value);
  void setBool(const String& key, bool value);

  // Null when the key is absent.
  P<IVariant> get(const String& key) const;
  String getString(const String& key, const String& defaultValue) const;
  int64_t getInt64(const String& key, int64_t defaultValue) const;
  double getDouble(const String& key, double defaultValue) const;
  bool getBool(const String& key, bool defaultValue) const;
  P<CVariantMap> getMap(const String& key, const P<CVariantMap>& defaultValue) const;
  bool contains(const String& key) const;
  void remove(const String& key);
  // A new array of the keys as IString, in key order.
  P<IArray> getKeys() const;

  // The entries by position, in key order.
  int getCount() const { return static_cast<int>(m_entries.size()); }
  const String& getKeyAt(int index) const { return m_entries[index].key; }
  const P<IVariant>& getValueAt(int index) const { return m_entries[index].value; }

 private:
  // Keys are kept as UTF-16 texts, compared unit by unit in code-point order.
  struct Units {
    const wchar_t* data;
    int count;
  };
  struct Entry {
    String key;
    Units units;  // the key's own units
    P<IVariant> value;
  };

  static Units unitsOf(const String& wideKey);
  static int compareKeys(const Units& a, const Units& b);

  // The first entry whose key is not below the key; found tells whether it is the key.
  // wideKey: the key as a UTF-16 text.
  size_t lowerBound(const String& wideKey, bool* found) const;
  template <class T>
  const T* valueOf(const String& key) const;

  std::vector<Entry> m_entries;
};

}  // namespace vemo
