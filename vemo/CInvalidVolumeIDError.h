#pragma once
#include "vemo/CError.h"

namespace vemo {

// A volume identifier no file system knows. Name "Invalid Volume ID Error".
class CInvalidVolumeIDError : public CError {
 public:
  explicit CInvalidVolumeIDError(const String& id);
  CInvalidVolumeIDError(const CInvalidVolumeIDError& other) = default;

  static const char kName[];
};

}  // namespace vemo
