#pragma once
#include "vemo/CObject.h"
#include "vemo/ISignalFactory.h"

namespace vemo {
namespace win32 {

// Makes signals over Windows events.
class CSignalFactory : public CObject, public ISignalFactory {
 public:
  P<ISignal> createSignal() override;
};

}  // namespace win32
}  // namespace vemo
