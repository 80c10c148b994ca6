/*
 * Hands out slot numbers and keeps, per thread, a linked entry holding a vector of cells. The
 * calling thread reaches its own entry through m_rawSlot, so reads take no lock. m_lock guards the
 * entry list, the slot count, the free marks and the resizing of cells, because freeSlot walks the
 * cells of other threads. A slot is allocated first, then written through getThreadEntry, which
 * creates or grows the entry, and read through findCell, which creates nothing.
 */
#include "vemo/CThreadLocalStorageManager.h"

#include <algorithm>

#include "vemo/CGlobalObjFactory.h"
#include "vemo/CInvalidArgError.h"
#include "vemo/IMutexFactory.h"
#include "vemo/ISimpleThreadLocalStorageFactory.h"
#include "vemo/Mutex.h"

namespace vemo {

CThreadLocalStorageManager::CThreadLocalStorageManager() : m_entries(nullptr), m_slotCount(0) {
  createMutex(m_lock);
  m_rawSlot = getSimpleThreadLocalStorageFactory()->create();
  m_threadManager = getThreadManager();
}

CThreadLocalStorageManager::~CThreadLocalStorageManager() {
  while (ThreadEntry* entry = m_entries) {
    // Unlinks the entry before deleting it, so the list head does not point at freed memory while
    // the held objects are released.
    m_entries = entry->next;
    deleteThreadEntry(entry);
  }
}

int CThreadLocalStorageManager::allocateSlot() {
  MutexLock lock(m_lock);
  return m_slotCount++;
}

void CThreadLocalStorageManager::freeSlot(int index) {
  MutexLock lock(m_lock);
  // An index never handed out would be marked outside the free marks.
  if (index < 0 || index >= m_slotCount) {
    throw CInvalidArgError(String("index"), String("CThreadLocalStorageManager::freeSlot"), this);
  }
  for (ThreadEntry* entry = m_entries; entry; entry = entry->next) {
    // A thread that has not written since the slot was handed out may have a shorter vector, and
    // so has nothing to clear.
    if (index < static_cast<int>(entry->cells.size())) clearCell(entry->cells[index]);
  }
  if (index != m_slotCount - 1) {
    markFree(index);
    return;
  }
  // Trim the high-water mark over every freed slot just below it.
  --m_slotCount;
  // With five slots, freeing 2 and then 3 only marks them; freeing 4 lowers the count to 4, and
  // the loop goes on to 3 and 2, so the next allocateSlot returns 2.
  while (m_slotCount > 0 && m_slotCount - 1 < static_cast<int>(m_freeMarks.size()) &&
         m_freeMarks[m_slotCount - 1]) {
    m_freeMarks[m_slotCount - 1] = 0;
    --m_slotCount;
  }
}

void CThreadLocalStorageManager::markFree(int index) {
  // Growing to m_slotCount covers the index, since freeSlot has checked that it lies below that
  // count.
  if (index >= static_cast<int>(m_freeMarks.size())) m_freeMarks.resize(m_slotCount, 0);
  m_freeMarks[index] = 1;
}

void CThreadLocalStorageManager::setValue(int index, int value) {
  getThreadEntry(index)->cells[index].value = value;
}

int CThreadLocalStorageManager::getValue(int index) {
  SlotCell* cell = findCell(index);
  return cell ? cell->value : 0;
}

void CThreadLocalStorageManager::setObject(int index, IBase* object) {
  SlotCell& cell = getThreadEntry(index)->cells[index];
  // The new reference is taken before the old one is dropped, so storing the object already held
  // cannot destroy it. The release comes last, when the cell is already up to date.
  if (object) object->addRef();
  IBase* old = cell.object;
  cell.object = object;
  if (old) old->release();
}

IBase* CThreadLocalStorageManager::getObject(int index) {
  SlotCell* cell = findCell(index);
  // The pointer is lent: the cell keeps its reference, and no extra one is taken for the caller.
  return cell ? cell->object : nullptr;
}

void CThreadLocalStorageManager::removeThread(uint64_t thread) {
  uint64_t callingThread = m_threadManager->getCurrentThreadId();
  if (thread == kCallingThread) thread = callingThread;
  MutexLock lock(m_lock);
  // link addresses the pointer that leads to the entry, so unlinking the head needs no special
  // case.
  for (ThreadEntry** link = &m_entries; *link; link = &(*link)->next) {
    ThreadEntry* entry = *link;
    if (entry->thread != thread) continue;
    *link = entry->next;
    // The calling thread's raw slot would otherwise point at the freed entry.
    if (thread == callingThread && m_rawSlot->getValue() == entry) m_rawSlot->setValue(nullptr);
    deleteThreadEntry(entry);
    return;
  }
}

CThreadLocalStorageManager::ThreadEntry* CThreadLocalStorageManager::currentEntry() {
  return static_cast<ThreadEntry*>(m_rawSlot->getValue());
}

CThreadLocalStorageManager::SlotCell* CThreadLocalStorageManager::findCell(int index) {
  ThreadEntry* entry = currentEntry();
  if (!entry || index < 0 || index >= static_cast<int>(entry->cells.size())) return nullptr;
  return &entry->cells[index];
}

CThreadLocalStorageManager::ThreadEntry* CThreadLocalStorageManager::getThreadEntry(int index) {
  ThreadEntry* entry = currentEntry();
  if (!entry) {
    entry = new ThreadEntry();
    entry->thread = m_threadManager->getCurrentThreadId();
    MutexLock lock(m_lock);
    // An entry left behind by an ended thread whose id the system has reused.
    removeThread(entry->thread);
    entry->next = m_entries;
    m_entries = entry;
    m_rawSlot->setValue(entry);
  }
  if (index >= static_cast<int>(entry->cells.size())) {
    MutexLock lock(m_lock);
    entry->cells.resize(std::max(m_slotCount, index + 1));
  }
  return entry;
}

void CThreadLocalStorageManager::clearCell(SlotCell& cell) {
  IBase* old = cell.object;
  cell.object = nullptr;
  cell.value = 0;
  if (old) old->release();
}

void CThreadLocalStorageManager::deleteThreadEntry(ThreadEntry* entry) {
  for (SlotCell& cell : entry->cells) clearCell(cell);
  delete entry;
}

P<CThreadLocalStorageManager>* createThreadLocalStorageManagerSingleton(
    P<CThreadLocalStorageManager>* out) {
  *out = make<CThreadLocalStorageManager>();
  return out;
}

P<CThreadLocalStorageManager>& getThreadLocalStorageManager() {
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<CThreadLocalStorageManager>(
      &tag, &createThreadLocalStorageManagerSingleton);
}

}  // namespace vemo
