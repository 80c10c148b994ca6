/*
 * Leaves the text form to CInt64 and clones by wrapping the value anew.
 */
#include "vemo/CVariantInt64.h"

#include "vemo/CInt64.h"

namespace vemo {

String CVariantInt64::toString() { return CInt64::toString(m_value); }

P<IVariant> CVariantInt64::clone() const { return make<CVariantInt64>(m_value); }

}  // namespace vemo
