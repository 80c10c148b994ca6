#pragma once
#include "vemo/IBool.h"
#include "vemo/TValueBox.h"

namespace vemo {

// A boxed truth value.
class CBool : public TValueBox<IBool, bool> {
 public:
  explicit CBool(bool value) : TValueBox(value) {}
};

}  // namespace vemo
