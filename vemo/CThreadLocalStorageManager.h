#pragma once
#include <cstdint>
#include <vector>

#include "vemo/CObject.h"
#include "vemo/IMutex.h"
#include "vemo/ISimpleThreadLocalStorage.h"
#include "vemo/IThreadManager.h"
#include "vemo/P.h"

namespace vemo {

// Keeps, for every thread that stored something, a table of cells indexed by slot,
// reached through one raw slot of the operating system however many slots are handed
// out. Freed slots come back into use only once every slot above them is freed.
class CThreadLocalStorageManager : public CObject {
 public:
  // The calling thread, for removeThread.
  static const uint64_t kCallingThread = ~uint64_t(0);

  CThreadLocalStorageManager();
  ~CThreadLocalStorageManager() override;
  CThreadLocalStorageManager(const CThreadLocalStorageManager&) = delete;
  CThreadLocalStorageManager& operator=(const CThreadLocalStorageManager&) = delete;

  int allocateSlot();
  // Clears the slot in every thread; only when no thread uses it any more. An index
  // that is not in use (negative, or at or above the slot count) raises
  // CInvalidArgError.
  void freeSlot(int index);
  void setValue(int index, int value);
  int getValue(int index);
  void setObject(int index, IBase* object);
  IBase* getObject(int index);
  // Drops a thread's entry: at the end of the calling thread, or for a thread that has
  // ended. The thread uses no slot afterwards.
  void removeThread(uint64_t thread);

  int getSlotCount() const { return m_slotCount; }

 private:
  struct SlotCell {
    int32_t value = 0;
    IBase* object = nullptr;  // holds one reference
  };
  struct ThreadEntry {
    uint64_t thread = 0;
    std::vector<SlotCell> cells;
    ThreadEntry* next = nullptr;
  };

  ThreadEntry* getThreadEntry(int index);
  ThreadEntry* currentEntry();
  SlotCell* findCell(int index);
  static void clearCell(SlotCell& cell);
  static void deleteThreadEntry(ThreadEntry* entry);
  void markFree(int index);

  P<ISimpleThreadLocalStorage> m_rawSlot;
  P<IMutex> m_lock;
  P<IThreadManager> m_threadManager;
  ThreadEntry* m_entries;
  int32_t m_slotCount;
  std::vector<uint8_t> m_freeMarks;
};

// The process-wide manager, made on first use.
P<CThreadLocalStorageManager>& getThreadLocalStorageManager();
P<CThreadLocalStorageManager>* createThreadLocalStorageManagerSingleton(
    P<CThreadLocalStorageManager>* out);

}  // namespace vemo
