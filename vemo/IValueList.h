#pragma once
#include <cstdint>

#include "vemo/IArray.h"
#include "vemo/IBase.h"
#include "vemo/IConstEnum.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Named values: a dictionary from names to objects (null allowed), compared exactly or
// without regard to case as chosen when the list is made. Typed setters box numbers;
// typed getters convert back, giving the default for an absent name or a value of
// another kind.
class IValueList : public virtual IBase {
 public:
  virtual bool isCaseSensitive() const = 0;
  virtual bool contains(String name) const = 0;
  // The value (a new reference), or null when the name is absent.
  virtual P<IBase> get(String name) const = 0;
  virtual bool getBool(String name, bool defaultValue) const = 0;
  virtual int getInt(String name, int defaultValue) const = 0;
  virtual int64_t getInt64(String name, int64_t defaultValue) const = 0;
  virtual float getFloat(String name, float defaultValue) const = 0;
  virtual double getDouble(String name, double defaultValue) const = 0;
  // The value when it is a string that is not the null string, else the default.
  virtual String getString(String name, const String& defaultValue) const = 0;
  virtual P<IURI> getURI(String name, IURI* defaultValue) const = 0;
  virtual P<IValueList> getValueList(String name, IValueList* defaultValue) const = 0;
  // A new array of the value lists stored as an array under the name (empty when there
  // is none); CCastError when an element is not a value list.
  virtual P<IArray> getValueListArray(String name) const = 0;
  // True when the name was new; a replaced value keeps the name first given.
  virtual bool set(String name, IBase* value) = 0;
  virtual bool setInt(String name, int value) = 0;
  virtual bool setInt64(String name, int64_t value) = 0;
  virtual bool setBool(String name, bool value) = 0;
  virtual bool setDouble(String name, double value) = 0;
  virtual bool setFloat(String name, float value) = 0;
  virtual bool setValueList(String name, const P<IValueList>& list) = 0;
  virtual bool setObject(String name, IBase* object) = 0;
  // Stores a copy of the array with every element that is no value list as null.
  virtual bool setValueListArray(String name, P<IArray> array) = 0;
  virtual bool remove(String name) = 0;
  virtual void clear() = 0;
  // The names as first given, as IString elements.
  virtual P<IConstEnum> getNames() const = 0;
  // A new list with the same case rule and the same value objects.
  virtual P<IValueList> clone() const = 0;
  // Becomes a copy of the other list (its case rule and entries, sharing the values).
  virtual IValueList& assign(const IValueList* other) = 0;
};

}  // namespace vemo
