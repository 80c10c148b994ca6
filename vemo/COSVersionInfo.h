#pragma once
#include "vemo/CVersion.h"
#include "vemo/String.h"

namespace vemo {

// The operating system's version with a descriptive text (the product name with
// edition, service pack and build). The text of the object is the four numbers only.
class COSVersionInfo : public CVersion {
 public:
  COSVersionInfo(const String& description, int32_t major, int32_t minor, int32_t build,
                 int32_t revision);

  String getDescription() const { return m_description; }

 private:
  String m_description;
};

}  // namespace vemo
