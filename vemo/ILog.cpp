/*
 * Reduces an exception to its description and sends it through the virtual log.
 */
#include "vemo/ILog.h"

#include "vemo/CException.h"

namespace vemo {

void ILog::logException(const String& category, const CException& error) {
  log(kLevelError, category, error.getDescription(), -1, -1);
}

}  // namespace vemo
