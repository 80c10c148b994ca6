#pragma once
#include "vemo/IBase.h"
#include "vemo/ISerializable.h"

namespace vemo {
class String;
}

namespace zeb2 {
namespace common {

// The file-name extensions a plug-in handles.
class IPluginExtensions : public virtual vemo::IBase, public virtual vemo::ISerializable {
 public:
  virtual int getCount() const = 0;
  virtual void get(vemo::String& out, int index) const = 0;
};

}  // namespace common
}  // namespace zeb2
