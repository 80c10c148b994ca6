#include "zeb2/common/CZEBError.h"

#include "vemo/DebugOutput.h"
#include "vemo/String.h"

namespace zeb2 {
namespace common {

CZEBError::CZEBError(const vemo::String& description)
    : vemo::CError(description, vemo::String("CZEBError")) {
  vemo::writeDebugOutput(description);
  vemo::writeDebugOutput(vemo::String(L"\n"));
}

// Copies (the runtime copies errors it catches by value) write nothing.
CZEBError::CZEBError(const CZEBError& other) : vemo::CError(other) {}

CZEBError::~CZEBError() {}

vemo::P<vemo::CException> CZEBError::clone() const { return vemo::make<CZEBError>(*this); }

}  // namespace common
}  // namespace zeb2
