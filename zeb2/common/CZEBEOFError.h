#pragma once
#include "vemo/CError.h"

namespace zeb2 {
namespace common {

// The end of a source's data.
class CZEBEOFError : public vemo::CError {
 public:
  explicit CZEBEOFError(const vemo::String& description);
  CZEBEOFError(const CZEBEOFError& other);
  ~CZEBEOFError() override;
  vemo::P<vemo::CException> clone() const override;
};

}  // namespace common
}  // namespace zeb2
