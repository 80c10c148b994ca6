#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IConstEnum.h"
#include "vemo/IValueList.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/TSimpleHashTable.h"

namespace vemo {

// The value list on a string-keyed hash table. In a case-insensitive list the key of a
// name is its lower-case form; entries keep the name as first given. No lock: the
// owner guards a shared list.
class CValueList : public CObject, public IValueList {
 public:
  struct Entry {
    String name;
    P<IBase> value;
  };
  typedef TSimpleHashTable<String, Entry> Table;

  // The names of a list, bucket by bucket. It holds the list, and takes the names when
  // it is made and at reset, so changing the list meanwhile cannot break it.
  class CNameEnum : public CObject, public IConstEnum {
   public:
    explicit CNameEnum(const CValueList* list);
    bool hasNext() override { return m_index < m_names.size(); }
    int getCount() override { return -1; }
    void next(PC<IBase>& element) override;
    void reset() override;

   private:
    PC<CValueList> m_list;
    std::vector<String> m_names;
    size_t m_index;
  };

  explicit CValueList(bool caseSensitive);
  CValueList(const CValueList& other);
  CValueList& operator=(const CValueList&) = delete;

  bool isCaseSensitive() const override;
  bool contains(String name) const override;
  P<IBase> get(String name) const override;
  bool getBool(String name, bool defaultValue) const override;
  int getInt(String name, int defaultValue) const override;
  int64_t getInt64(String name, int64_t defaultValue) const override;
  float getFloat(String name, float defaultValue) const override;
  double getDouble(String name, double defaultValue) const override;
  String getString(String name, const String& defaultValue) const override;
  P<IURI> getURI(String name, IURI* defaultValue) const override;
  P<IValueList> getValueList(String name, IValueList* defaultValue) const override;
  P<IArray> getValueListArray(String name) const override;
  bool set(String name, IBase* value) override;
  bool setInt(String name, int value) override;
  bool setInt64(String name, int64_t value) override;
  bool setBool(String name, bool value) override;
  bool setDouble(String name, double value) override;
  bool setFloat(String name, float value) override;
  bool setValueList(String name, const P<IValueList>& list) override;
  bool setObject(String name, IBase* object) override;
  bool setValueListArray(String name, P<IArray> array) override;
  bool remove(String name) override;
  void clear() override;
  P<IConstEnum> getNames() const override;
  P<IValueList> clone() const override;
  IValueList& assign(const IValueList* other) override;

  // The value when it is a string, else the null string.
  String getStringOrNull(String name) const;
  const Table& getTable() const { return m_table; }

 private:
  String keyOf(const String& name) const;

  Table m_table;
  bool m_caseSensitive;
};

}  // namespace vemo
