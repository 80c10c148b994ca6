#pragma once
#include <vector>

#include "vemo/CObject.h"
#include "vemo/ILogManager.h"
#include "vemo/Mutex.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/TSimpleHashTable.h"

namespace vemo {

// The process-wide log dispatcher. Entries below the threshold (initially 1) are
// dropped; the others go to the targets of their category (the first registered, then
// the others from the newest back) and then to the targets of all categories (newest
// first). Targets are called under the manager's re-entrant lock, so a target may log
// again or add and remove targets, also itself, while it is being called: each entry
// goes to the targets registered when its delivery began.
class CLogManager : public CObject, public ILogManager {
 public:
  // One registration; holds a reference to its target.
  struct LogList {
    P<ILog> target;
    LogList* next;
  };

  CLogManager();
  ~CLogManager() override;
  CLogManager(const CLogManager&) = delete;
  CLogManager& operator=(const CLogManager&) = delete;

  void notifyCategory(const String& category, int value) override;
  void setLevel(int level) override;
  int getLevel() override;
  void log(int level, const String& category, const String& text, int first, int second) override;
  void addLog(const String& category, ILog* target) override;
  void removeLog(const String& category, ILog* target) override;

 private:
  // The targets an entry of the category goes to, in delivery order.
  std::vector<P<ILog>> targetsOf(const String& category) const;
  static void appendTargets(const LogList* list, std::vector<P<ILog>>* targets);
  static void freeList(LogList* list);

  Mutex m_lock;
  TSimpleHashTable<String, LogList*> m_categories;
  LogList* m_globalList;
  int m_threshold;
};

}  // namespace vemo
