#pragma once
#include "vemo/IBase.h"

namespace vemo {

// A piece of work posted to the system's work loop, run once by its next pass.
class IAction : public virtual IBase {
 public:
  virtual void execute() = 0;
};

}  // namespace vemo
