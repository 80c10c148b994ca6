/*
 * Splits the two 32-bit version words of a non-null record into four parts: 0x00060001 gives 6 and
 * 1.
 */
#include "vemo/win32/CFileVersion.h"

namespace vemo {
namespace win32 {

CFileVersion::CFileVersion(const VS_FIXEDFILEINFO* info)
    : CVersion(HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
               HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)) {}

}  // namespace win32
}  // namespace vemo
