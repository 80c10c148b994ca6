#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/CThreadLocalStorageManager.h"
#include "vemo/ISignal.h"
#include "vemo/IThread.h"
#include "vemo/IThreadManager.h"
#include "vemo/P.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// A thread started at construction. The running thread holds a reference to this
// object until its body ends, so the object outlives the routine whatever its creator
// does.
class CThreadImpl : public CObject, public IThread {
 public:
  explicit CThreadImpl(const ThreadRoutine& routine);
  ~CThreadImpl() override;
  CThreadImpl(const CThreadImpl&) = delete;
  CThreadImpl& operator=(const CThreadImpl&) = delete;

  void join(int milliseconds) override;
  int setPriority(int level) override;
  uint64_t getThreadId() override;

  // Windows priority of a level (0 to 6); any other level gives the normal one.
  static int windowsPriorityOf(int level);

 private:
  static unsigned __stdcall threadStartRoutine(void* argument);
  void runRoutine();

  P<CThreadLocalStorageManager> m_storageManager;
  P<ISignal> m_finished;
  WinHandle m_thread;
  unsigned m_threadId;
  IBase* m_object;
  bool m_held;
  void (*m_function)(void* context);
  void* m_context;
};

}  // namespace win32
}  // namespace vemo
