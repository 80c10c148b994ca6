/*
 * Hands the four version numbers to CVersion and keeps the descriptive text apart from them.
 */
#include "vemo/COSVersionInfo.h"

namespace vemo {

COSVersionInfo::COSVersionInfo(const String& description, int32_t major, int32_t minor,
                               int32_t build, int32_t revision)
    : CVersion(major, minor, build, revision), m_description(description) {}

}  // namespace vemo
