/*
 * Collects actions from several threads without a mutex. Posting pushes onto a linked list, newest
 * first; taking detaches the whole list at once and reverses it into posting order.
 */
#include "vemo/CActionQueue.h"

#include <algorithm>

namespace vemo {

// Actions never taken are released with the returned list.
CActionQueue::~CActionQueue() { takeAll(); }

void CActionQueue::post(IAction* action) {
  Node* node = new Node{action, m_newest.load(std::memory_order_relaxed)};
  // Taken before the node is published, since takeAll may adopt this reference at once.
  action->addRef();
  // A failed exchange puts the current newest node into node->next, ready for the next try.
  while (!m_newest.compare_exchange_weak(node->next, node, std::memory_order_release,
                                         std::memory_order_relaxed)) {
  }
}

std::vector<P<IAction>> CActionQueue::takeAll() {
  Node* node = m_newest.exchange(nullptr, std::memory_order_acquire);
  std::vector<P<IAction>> actions;
  while (node) {
    // The node's reference passes to the list.
    actions.push_back(P<IAction>(node->action, AdoptTag()));
    Node* next = node->next;
    delete node;
    node = next;
  }
  std::reverse(actions.begin(), actions.end());
  return actions;
}

bool CActionQueue::isEmpty() const { return m_newest.load(std::memory_order_acquire) == nullptr; }

}  // namespace vemo
