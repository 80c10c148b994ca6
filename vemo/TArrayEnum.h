#pragma once
#include "vemo/CEndOfEnumError.h"
#include "vemo/CObject.h"
#include "vemo/IConstEnum.h"
#include "vemo/P.h"
#include "vemo/TCleaningSimpleArray.h"

namespace vemo {

// The enumeration over an array's storage, forward or from the last item to the
// first. It holds the storage, not the array, and reads it live: it sees later changes
// and outlives the array.
template <class Interface, class T>
class TArrayEnum : public CObject, public Interface {
 public:
  typedef TCleaningSimpleArray<T> Storage;

  explicit TArrayEnum(Storage* storage, bool reverse = false)
      : m_storage(storage), m_index(0), m_reverse(reverse) {
    reset();
  }

  bool hasNext() override { return m_index >= 0 && m_index < count(); }
  // The whole array, not what remains.
  int getCount() override { return count(); }
  void next(PC<IBase>& element) override { element = take(); }
  void reset() override { m_index = m_reverse ? count() - 1 : 0; }

 protected:
  // The item at the index, then one step on; past the end CEndOfEnumError and no change.
  const T& take() {
    if (!hasNext()) throw CEndOfEnumError(this, nullptr);
    const T& item = m_storage->array()[m_index];
    m_index += m_reverse ? -1 : 1;
    return item;
  }

 private:
  int count() const { return m_storage->array().getCount(); }

  P<Storage> m_storage;
  int m_index;
  bool m_reverse;
};

}  // namespace vemo
