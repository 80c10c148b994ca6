#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/P.h"
#include "zeb2/common/IHostLog.h"

namespace vemo {
class IMemoryManager;
}

namespace zeb2 {
namespace common {

// The capability every request for extensions, sources and formats asks for.
const uint32_t kPluginHostCapability = 0x10000;

// The host object handed to the plug-in entry point. The operations are kept at the
// positions the host's table gives them; the unnamed ones are not called by the module.
class IPluginHost : public virtual vemo::IBase {
 public:
  virtual void hostOperation0() {}
  virtual void getMemoryManager(vemo::P<vemo::IMemoryManager>& out) = 0;
  virtual void hostOperation2() {}
  virtual void hostOperation3() {}
  virtual void hostOperation4() {}
  virtual void hostOperation5() {}
  virtual void hostOperation6() {}
  virtual void getLog(vemo::P<IHostLog>& out) = 0;
  virtual void hostOperation8() {}
  virtual void hostOperation9() {}
  virtual void hostOperation10() {}
  virtual void hostOperation11() {}
  virtual void hostOperation12() {}
  virtual void hostOperation13() {}
  virtual void hostOperation14() {}
  virtual void hostOperation15() {}
  virtual void hostOperation16() {}
  virtual void hostOperation17() {}
  virtual bool hasCapability(uint32_t capability) = 0;
};

}  // namespace common
}  // namespace zeb2
