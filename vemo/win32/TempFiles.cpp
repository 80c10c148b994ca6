#include "vemo/win32/TempFiles.h"

#include "vemo/CMersenneTwisterRandomNumberGenerator.h"
#include "vemo/Mutex.h"

namespace vemo {
namespace win32 {

uint32_t nextUniqueNameNumber() {
  static Mutex drawLock;
  MutexLock lock(drawLock);
  return getRandomNumberGenerator()->next();
}

}  // namespace win32
}  // namespace vemo
