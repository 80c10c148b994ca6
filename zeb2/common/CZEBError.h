#pragma once
#include "vemo/CError.h"

namespace zeb2 {
namespace common {

// A general framework error; its description also goes to the debugger output.
class CZEBError : public vemo::CError {
 public:
  explicit CZEBError(const vemo::String& description);
  CZEBError(const CZEBError& other);
  ~CZEBError() override;
  vemo::P<vemo::CException> clone() const override;
};

}  // namespace common
}  // namespace zeb2
