/*
 * Gives a boolean variant its text form and its copy.
 */
#include "vemo/CVariantBoolean.h"

namespace vemo {

String CVariantBoolean::toString() { return String(m_value ? "true" : "false"); }

P<IVariant> CVariantBoolean::clone() const { return make<CVariantBoolean>(m_value); }

}  // namespace vemo
