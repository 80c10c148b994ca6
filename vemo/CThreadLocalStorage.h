#pragma once
#include "vemo/CObject.h"
#include "vemo/CThreadLocalStorageManager.h"
#include "vemo/IThreadLocalStorage.h"
#include "vemo/P.h"

namespace vemo {

// One slot of the thread-local storage manager, allocated for the object's lifetime.
class CThreadLocalStorage : public CObject, public IThreadLocalStorage {
 public:
  CThreadLocalStorage();
  ~CThreadLocalStorage() override;
  CThreadLocalStorage(const CThreadLocalStorage&) = delete;
  CThreadLocalStorage& operator=(const CThreadLocalStorage&) = delete;

  void setValue(int value) override;
  int getValue() override;
  void setObject(IBase* object) override;
  IBase* getObject() override;

  int getSlotIndex() const { return m_index; }

 private:
  int32_t m_index;
  P<CThreadLocalStorageManager> m_manager;
};

// The one shared slot (no new reference); its object slot holds the narrow text
// buffer of CException::what.
CThreadLocalStorage* getThreadLocalStorage();
P<CThreadLocalStorage>* createThreadLocalStorageSingleton(P<CThreadLocalStorage>* out);

}  // namespace vemo
