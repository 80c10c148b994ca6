#pragma once
#include <windows.h>

#include "vemo/CObject.h"
#include "vemo/ISimpleThreadLocalStorage.h"

namespace vemo {
namespace win32 {

// One Windows thread-local index, held for the object's lifetime.
class CSimpleThreadLocalStorage : public CObject, public ISimpleThreadLocalStorage {
 public:
  CSimpleThreadLocalStorage();
  ~CSimpleThreadLocalStorage() override;
  CSimpleThreadLocalStorage(const CSimpleThreadLocalStorage&) = delete;
  CSimpleThreadLocalStorage& operator=(const CSimpleThreadLocalStorage&) = delete;

  bool setValue(void* value) override;
  void* getValue() override;

 private:
  DWORD m_index;
};

}  // namespace win32
}  // namespace vemo
