#pragma once
#include <atomic>
#include <vector>

#include "vemo/IAction.h"
#include "vemo/P.h"

namespace vemo {

// Actions posted from any thread, taken all at once by the thread that runs them. Posting
// takes no lock and taking is one atomic exchange, so a thread that posts without pause
// can neither hold the taker off nor make it wait its turn for a lock.
class CActionQueue {
 public:
  CActionQueue() = default;
  // Releases the actions never taken.
  ~CActionQueue();
  CActionQueue(const CActionQueue&) = delete;
  CActionQueue& operator=(const CActionQueue&) = delete;

  // Queues the action and takes a reference to it.
  void post(IAction* action);
  // Everything posted so far, in posting order; the queue is empty after.
  std::vector<P<IAction>> takeAll();
  bool isEmpty() const;

 private:
  struct Node {
    IAction* action;
    Node* next;
  };

  // The last posted action first.
  std::atomic<Node*> m_newest{nullptr};
};

}  // namespace vemo
