#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/IThread.h"
#include "vemo/P.h"

namespace vemo {

// What a thread runs: function(context). When held is set and object is not null, the
// thread object keeps a reference to object (the routine's target) as long as it lives.
struct ThreadRoutine {
  IBase* object = nullptr;
  bool held = false;
  void (*function)(void* context) = nullptr;
  void* context = nullptr;
};

// A routine that calls a member function of a reference-counted target, holding it.
template <class T, void (T::*Method)()>
ThreadRoutine makeMemberRoutine(T* target) {
  ThreadRoutine routine;
  routine.object = target;
  routine.held = true;
  routine.function = [](void* context) { (static_cast<T*>(context)->*Method)(); };
  routine.context = target;
  return routine;
}

class IThreadManager : public virtual IBase {
 public:
  // Starts a thread running the routine at once.
  virtual P<IThread> createThread(const ThreadRoutine& routine) = 0;
  // An alertable sleep of 1 ms when longer, else only the rest of the time slice.
  virtual void yield(bool longer) = 0;
  virtual void sleep(int milliseconds) = 0;
  // The system's thread id in the low 32 bits, 0 in the high ones.
  virtual uint64_t getCurrentThreadId() = 0;
  // True on the process's first thread.
  virtual bool isMainThread() = 0;
};

// The process-wide thread manager, made on first use.
P<IThreadManager>& getThreadManager();
P<IThreadManager>* createThreadManager(P<IThreadManager>* out);

}  // namespace vemo
