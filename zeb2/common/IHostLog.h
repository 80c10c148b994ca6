#pragma once
#include "vemo/IBase.h"

namespace vemo {
class CException;
class String;
}  // namespace vemo

namespace zeb2 {
namespace common {

// The host's log. Its levels run from 0 (most severe) to 3 (least). The unnamed
// operations belong to the host and are not called by the module.
class IHostLog : public virtual vemo::IBase {
 public:
  virtual void hostLogOperation0() {}
  virtual int getLevel() = 0;
  virtual void hostLogOperation2() {}
  virtual void write(int level, const vemo::String& text) = 0;
  virtual void logException(int reserved, const vemo::CException& error) = 0;
};

}  // namespace common
}  // namespace zeb2
