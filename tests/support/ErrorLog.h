#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/ILog.h"
#include "vemo/String.h"

namespace testsupport {

// A log target that keeps the texts of the error entries it receives, in order.
class CErrorLog : public vemo::CObject, public vemo::ILog {
 public:
  void notifyCategory(const vemo::String&, int) override {}
  void setLevel(int) override {}
  int getLevel() override { return 0; }
  void log(int level, const vemo::String&, const vemo::String& text, int, int) override {
    if (level == kLevelError) errors.push_back(text);
  }
  vemo::String lastError() const { return errors.empty() ? vemo::String() : errors.back(); }

  std::vector<vemo::String> errors;
};

}  // namespace testsupport
