/*
 * Delivers log entries and notifications to targets kept in singly linked lists: one list per
 * category in a hash table, plus one for the empty category, whose targets hear of whichever
 * category is used. Delivery first copies the matching targets into a vector of counted references
 * and loops over that, so a target that unlinks itself during the call neither breaks the loop nor
 * dies in it. The lists and the threshold are used under m_lock.
 */
#include "vemo/CLogManager.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

CLogManager::CLogManager() : m_globalList(nullptr), m_threshold(ILog::kLevelInfo) {}

CLogManager::~CLogManager() {
  for (int i = 0; i < m_categories.getBucketCount(); ++i) {
    for (auto* node = m_categories.getBuckets()[i]; node; node = node->next) {
      // The table holds bare pointers, so the lists are freed by hand.
      freeList(node->value);
    }
  }
  freeList(m_globalList);
}

void CLogManager::freeList(LogList* list) {
  while (list) {
    LogList* next = list->next;
    delete list;
    list = next;
  }
}

void CLogManager::appendTargets(const LogList* list, std::vector<P<ILog>>* targets) {
  for (; list; list = list->next) targets->push_back(list->target);
}

std::vector<P<ILog>> CLogManager::targetsOf(const String& category) const {
  std::vector<P<ILog>> targets;
  if (auto* node = m_categories.find(category, nullptr)) appendTargets(node->value, &targets);
  appendTargets(m_globalList, &targets);
  return targets;
}

// The threshold plays no part here, unlike in log.
void CLogManager::notifyCategory(const String& category, int value) {
  MutexLock lock(m_lock);
  for (const P<ILog>& target : targetsOf(category)) target->notifyCategory(category, value);
}

void CLogManager::setLevel(int level) {
  MutexLock lock(m_lock);
  m_threshold = level;
}

int CLogManager::getLevel() {
  MutexLock lock(m_lock);
  return m_threshold;
}

void CLogManager::log(int level, const String& category, const String& text, int first,
                      int second) {
  MutexLock lock(m_lock);
  // An entry exactly at the threshold passes: with threshold 1, level 0 is dropped and level 1
  // delivered.
  if (level < m_threshold) return;
  for (const P<ILog>& target : targetsOf(category)) {
    target->log(level, category, text, first, second);
  }
}

void CLogManager::addLog(const String& category, ILog* target) {
  if (!target) return;  // a null target would fail at the first entry
  MutexLock lock(m_lock);
  // Duplicates are not looked for: a target added twice is called twice and needs two removals.
  LogList* node = new LogList{target, nullptr};
  if (category.isEmpty()) {
    node->next = m_globalList;
    m_globalList = node;
  } else if (auto* entry = m_categories.find(category, nullptr)) {
    // The first registration keeps the head.
    node->next = entry->value->next;
    // Registering A, B, C in turn gives the list A, C, B.
    entry->value->next = node;
  } else {
    try {
      m_categories.put(category, node);
    } catch (...) {
      delete node;
      throw;
    }
  }
}

void CLogManager::removeLog(const String& category, ILog* target) {
  MutexLock lock(m_lock);
  const bool global = category.isEmpty();
  auto* entry = global ? nullptr : m_categories.find(category, nullptr);
  if (!global && !entry) return;
  LogList* head = global ? m_globalList : entry->value;
  LogList* previous = nullptr;
  LogList* node = head;
  while (node && node->target.get() != target) {
    previous = node;
    node = node->next;
  }
  if (!node) return;
  if (previous) {
    previous->next = node->next;
  } else if (global) {
    m_globalList = node->next;
  } else if (node->next) {
    entry->value = node->next;
  } else {
    // The last node takes the category with it, so a stored list is never null and addLog can
    // follow entry->value unchecked.
    m_categories.remove(category);
  }
  delete node;
}

P<ILogManager>* createLogManager(P<ILogManager>* out) {
  *out = make<CLogManager>();
  return out;
}

P<ILogManager>& getLogManager() {
  static char tag = 0;
  return *getGlobalObjFactory()->getOrCreate<ILogManager>(&tag, &createLogManager);
}

}  // namespace vemo
