#pragma once
#include "vemo/IFloat.h"
#include "vemo/TValueBox.h"

namespace vemo {

// A boxed float.
class CFloat : public TValueBox<IFloat, float> {
 public:
  explicit CFloat(float value) : TValueBox(value) {}
};

}  // namespace vemo
