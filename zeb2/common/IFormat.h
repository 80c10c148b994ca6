#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/P.h"

namespace vemo {
class IURI;
class String;
}  // namespace vemo

namespace zeb2 {
namespace common {

// Something the host writes to.
class IFormat : public virtual vemo::IBase {
 public:
  virtual bool isOpen() = 0;
  virtual void open() = 0;
  virtual void close() = 0;
  virtual void getURI(vemo::P<vemo::IURI>& out) = 0;
  virtual bool isValid() = 0;
  virtual void getPluginName(vemo::String& out) = 0;
  virtual int64_t getValue64(int32_t first, int32_t second) = 0;
};

}  // namespace common
}  // namespace zeb2
