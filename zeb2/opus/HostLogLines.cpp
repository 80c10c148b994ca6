/*
 * Fetches the host's log afresh for each entry and drops the entry when the host gives none.
 */
#include "zeb2/opus/HostLogLines.h"

#include "zeb2/common/IHostLog.h"

namespace zeb2 {
namespace opus {

void writeHostLog(common::IPluginHost* host, int level, const vemo::String& text) {
  vemo::P<common::IHostLog> log;
  host->getLog(log);
  if (log) log->write(level, text);
}

}  // namespace opus
}  // namespace zeb2
