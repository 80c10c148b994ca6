#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/String.h"

namespace vemo {

// A four-part version value: major, minor, build and revision. Its text is the four
// numbers in decimal joined by dots (6.1.7601.0).
class CVersion : public CObject {
 public:
  CVersion(int32_t major, int32_t minor, int32_t build, int32_t revision);

  String toString() const override;

  int32_t getMajor() const { return m_major; }
  int32_t getMinor() const { return m_minor; }
  int32_t getBuild() const { return m_build; }
  int32_t getRevision() const { return m_revision; }

  static const char kTextFormat[];

 protected:
  int32_t m_major;
  int32_t m_minor;
  int32_t m_build;
  int32_t m_revision;
};

}  // namespace vemo
