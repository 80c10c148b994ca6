/*
 * Puts the offending id into the description, the only place this error keeps it.
 */
#include "vemo/CInvalidVolumeIDError.h"

namespace vemo {

const char CInvalidVolumeIDError::kName[] = "Invalid Volume ID Error";

CInvalidVolumeIDError::CInvalidVolumeIDError(const String& id)
    : CError(String("Invalid volume id: ") + id, String(kName)) {}

}  // namespace vemo
