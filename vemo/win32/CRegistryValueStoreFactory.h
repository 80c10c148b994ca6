#pragma once
#include "vemo/CObject.h"
#include "vemo/IValueStoreFactory.h"

namespace vemo {
namespace win32 {

// Makes registry stores for "registry:" URIs: the root key name, then optionally "/"
// and the sub-keys separated by "/" (registry:HKEY_CURRENT_USER/Software/Example).
class CRegistryValueStoreFactory : public CObject, public IValueStoreFactory {
 public:
  P<IValueStore> createValueStore(IURI* uri, int mode) override;
};

}  // namespace win32
}  // namespace vemo
