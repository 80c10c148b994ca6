#pragma once
#include <windows.h>

#include "vemo/CVersion.h"

namespace vemo {
namespace win32 {

// The four-part file version of a version resource's fixed file information.
class CFileVersion : public CVersion {
 public:
  explicit CFileVersion(const VS_FIXEDFILEINFO* info);
};

}  // namespace win32
}  // namespace vemo
