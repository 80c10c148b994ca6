/*
 * Builds an error that carries its own class name, and whose clone keeps the derived type instead
 * of slicing it to the base.
 */
#include "zeb2/common/CZEBEOFError.h"

namespace zeb2 {
namespace common {

CZEBEOFError::CZEBEOFError(const vemo::String& description)
    : vemo::CError(description, vemo::String("CZEBEOFError")) {}

CZEBEOFError::CZEBEOFError(const CZEBEOFError& other) : vemo::CError(other) {}

CZEBEOFError::~CZEBEOFError() {}

vemo::P<vemo::CException> CZEBEOFError::clone() const { return vemo::make<CZEBEOFError>(*this); }

}  // namespace common
}  // namespace zeb2
