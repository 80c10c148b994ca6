/*
 * Cloning makes a new variant object around the same text value.
 */
#include "vemo/CVariantString.h"

namespace vemo {

P<IVariant> CVariantString::clone() const { return make<CVariantString>(m_value); }

}  // namespace vemo
