#pragma once
#include "vemo/CFileTimes.h"
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {
namespace win32 {

// The times of a file or folder on disk, read once when it is built. A file that cannot
// be opened, or whose times cannot be read, gives three times of 0.
class CFileTimes : public vemo::CFileTimes {
 public:
  explicit CFileTimes(const P<IURI>& uri);
};

}  // namespace win32
}  // namespace vemo
