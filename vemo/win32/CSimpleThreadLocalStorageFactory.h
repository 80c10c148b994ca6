#pragma once
#include "vemo/CObject.h"
#include "vemo/ISimpleThreadLocalStorageFactory.h"

namespace vemo {
namespace win32 {

// Makes raw slots over Windows thread-local indexes.
class CSimpleThreadLocalStorageFactory : public CObject, public ISimpleThreadLocalStorageFactory {
 public:
  P<ISimpleThreadLocalStorage> create() override;
};

}  // namespace win32
}  // namespace vemo
