/*
 * Leaves the text form to CDouble and clones by wrapping the value anew.
 */
#include "vemo/CVariantDouble.h"

#include "vemo/CDouble.h"

namespace vemo {

String CVariantDouble::toString() { return CDouble::toString(m_value); }

P<IVariant> CVariantDouble::clone() const { return make<CVariantDouble>(m_value); }

}  // namespace vemo
