/*
 * Opens the wrapped disk stream with write access only, passing creation mode and deletion
 * through.
 */
#include "vemo/win32/CDiskOutStream.h"

namespace vemo {
namespace win32 {

CDiskOutStream::CDiskOutStream(const IURI* uri, int shareMode, int creationMode, bool deleteOnClose)
    : TDiskStreamWrapper(uri, shareMode, creationMode, CDiskIOStream::kWrite, deleteOnClose) {}

}  // namespace win32
}  // namespace vemo
