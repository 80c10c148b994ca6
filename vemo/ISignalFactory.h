#pragma once
#include "vemo/IBase.h"
#include "vemo/ISignal.h"
#include "vemo/P.h"

namespace vemo {

class ISignalFactory : public virtual IBase {
 public:
  // A new signal, unset.
  virtual P<ISignal> createSignal() = 0;
};

// The process-wide signal factory, made on first use.
P<ISignalFactory>& getSignalFactory();
P<ISignalFactory>* createSignalFactory(P<ISignalFactory>* out);

}  // namespace vemo
