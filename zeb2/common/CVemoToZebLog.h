#pragma once
#include "vemo/CObject.h"
#include "vemo/ILog.h"
#include "vemo/P.h"
#include "zeb2/common/IHostLog.h"

namespace zeb2 {
namespace common {

// Passes the foundation's log entries to one host log. The two level scales mirror each
// other: the foundation's 0 is its most verbose level, the host's 0 its most severe.
class CVemoToZebLog : public vemo::CObject, public vemo::ILog {
 public:
  explicit CVemoToZebLog(IHostLog* hostLog);

  void notifyCategory(const vemo::String& category, int value) override;
  void setLevel(int level) override;
  int getLevel() override;
  void log(int level, const vemo::String& category, const vemo::String& text, int, int) override;
  void logDebug(const vemo::String& category, const vemo::String& text) override;
  void logInfo(const vemo::String& category, const vemo::String& text) override;
  void logWarning(const vemo::String& category, const vemo::String& text) override;
  void logError(const vemo::String& category, const vemo::String& text) override;
  void logException(const vemo::String& category, const vemo::CException& error) override;

  bool isFor(const IHostLog* hostLog) const;

  static int toHostLevel(int foundationLevel);
  static int toFoundationLevel(int hostLevel);

 private:
  vemo::P<IHostLog> m_hostLog;
};

}  // namespace common
}  // namespace zeb2
