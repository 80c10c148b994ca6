#pragma once
#include "vemo/ILog.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// The dispatcher of log entries: drops entries below its threshold and hands each
// remaining one to the targets of its category, then to the targets of all categories.
class ILogManager : public virtual ILog {
 public:
  // Registers the target (taking a reference); an empty or null category registers it
  // for the entries of every category.
  virtual void addLog(const String& category, ILog* target) = 0;
  // Removes one registration of the target under that category, if there is one.
  virtual void removeLog(const String& category, ILog* target) = 0;
};

// The process-wide log manager, made on first use.
P<ILogManager>& getLogManager();
P<ILogManager>* createLogManager(P<ILogManager>* out);

}  // namespace vemo
