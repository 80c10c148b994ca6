/*
 * Holds four numbers and formats them on request; the doInt calls in toString must match the
 * placeholders of kTextFormat in number and order.
 */
#include "vemo/CVersion.h"

#include "vemo/CStringFormat.h"

namespace vemo {

const char CVersion::kTextFormat[] = "%d.%d.%d.%d";

CVersion::CVersion(int32_t major, int32_t minor, int32_t build, int32_t revision)
    : m_major(major), m_minor(minor), m_build(build), m_revision(revision) {}

String CVersion::toString() const {
  CStringFormat format{String(kTextFormat)};
  format.doInt(m_major).doInt(m_minor).doInt(m_build).doInt(m_revision);
  return format.getResult();
}

}  // namespace vemo
