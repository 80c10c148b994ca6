/*
 * Forwards log entries to a host log and turns the level round on the way. The methods named after
 * a level go through log, which drops the category and the two trailing integers, while exceptions
 * go to the host directly. The level is read from the host at each query, and setLevel has no
 * effect.
 */
#include "zeb2/common/CVemoToZebLog.h"

#include "vemo/String.h"

namespace zeb2 {
namespace common {

CVemoToZebLog::CVemoToZebLog(IHostLog* hostLog) : m_hostLog(hostLog) {}

void CVemoToZebLog::notifyCategory(const vemo::String&, int) {}

void CVemoToZebLog::setLevel(int) {}

// Level 1 becomes 2; a level outside 0 to 3 becomes 0, the host's most severe.
int CVemoToZebLog::toHostLevel(int foundationLevel) {
  return foundationLevel >= 0 && foundationLevel <= 3 ? 3 - foundationLevel : 0;
}

// The fallback of 3 mirrors the host's 0.
int CVemoToZebLog::toFoundationLevel(int hostLevel) {
  return hostLevel >= 0 && hostLevel <= 3 ? 3 - hostLevel : 3;
}

int CVemoToZebLog::getLevel() { return toFoundationLevel(m_hostLog->getLevel()); }

void CVemoToZebLog::log(int level, const vemo::String&, const vemo::String& text, int, int) {
  m_hostLog->write(toHostLevel(level), text);
}

void CVemoToZebLog::logDebug(const vemo::String& category, const vemo::String& text) {
  log(0, category, text, -1, -1);
}

void CVemoToZebLog::logInfo(const vemo::String& category, const vemo::String& text) {
  log(1, category, text, -1, -1);
}

void CVemoToZebLog::logWarning(const vemo::String& category, const vemo::String& text) {
  log(2, category, text, -1, -1);
}

void CVemoToZebLog::logError(const vemo::String& category, const vemo::String& text) {
  log(3, category, text, -1, -1);
}

void CVemoToZebLog::logException(const vemo::String&, const vemo::CException& error) {
  m_hostLog->logException(0, error);
}

bool CVemoToZebLog::isFor(const IHostLog* hostLog) const { return m_hostLog.get() == hostLog; }

}  // namespace common
}  // namespace zeb2
