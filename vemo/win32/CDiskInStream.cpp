/*
 * Opens the wrapped disk stream for reading an existing file, without deletion on close.
 */
#include "vemo/win32/CDiskInStream.h"

namespace vemo {
namespace win32 {

CDiskInStream::CDiskInStream(const IURI* uri, int shareMode)
    : TDiskStreamWrapper(uri, shareMode, 1, CDiskIOStream::kRead, false) {}

}  // namespace win32
}  // namespace vemo
