#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IBase.h"
#include "vemo/P.h"
#include "vemo/TCleaningSimpleArray.h"

namespace vemo {

// The part of every TFrailArray that does not depend on its listener type: the
// storage of PFrail entries. Destroying it releases every held entry.
class CFrailArrayTemplateBase : public CObject {
 public:
  typedef TCleaningSimpleArray<PFrail<IBase>> Storage;

  CFrailArrayTemplateBase() : m_storage(make<Storage>()) {}
  CFrailArrayTemplateBase(const CFrailArrayTemplateBase&) = delete;
  CFrailArrayTemplateBase& operator=(const CFrailArrayTemplateBase&) = delete;

  int count() const { return m_storage->array().getCount(); }

 protected:
  void append(IBase* object, bool held) { m_storage->array().add(PFrail<IBase>(object, held)); }
  bool removeEntry(IBase* object) { return m_storage->remove(object); }
  IBase* entry(int index) const { return m_storage->array()[index].get(); }
  // The objects of the entries, first to last; only compared, never called.
  std::vector<IBase*> entryObjects() const {
    std::vector<IBase*> objects;
    for (int i = 0; i < count(); ++i) objects.push_back(entry(i));
    return objects;
  }
  // The index of the first entry of the object; -1 when there is none.
  int indexOf(const IBase* object) const {
    for (int i = 0; i < count(); ++i) {
      if (entry(i) == object) return i;
    }
    return -1;
  }

 private:
  P<Storage> m_storage;
};

}  // namespace vemo
