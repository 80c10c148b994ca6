/*
 * Raises the error of castOrThrow out of line, sparing Cast.h the CCastError header.
 */
#include "vemo/Cast.h"

#include "vemo/CCastError.h"

namespace vemo {
namespace detail {

void throwCastError(const IBase* object, const std::type_info& target) {
  throw CCastError(object, target);
}

}  // namespace detail
}  // namespace vemo
