#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IThreadManager.h"

namespace vemo {
namespace win32 {

// Windows threads, sleeps and thread identities.
class CThreadManager : public CObject, public IThreadManager {
 public:
  CThreadManager() : m_mainThreadId(0) {}

  P<IThread> createThread(const ThreadRoutine& routine) override;
  void yield(bool longer) override;
  void sleep(int milliseconds) override;
  uint64_t getCurrentThreadId() override;
  bool isMainThread() override;

 private:
  // Found on the first call that finds one; written without a lock, since concurrent
  // first calls store the same value.
  volatile uint32_t m_mainThreadId;
};

// The id of the process's earliest-created thread, 0 when it cannot be found.
uint32_t findMainThreadId();

}  // namespace win32
}  // namespace vemo
