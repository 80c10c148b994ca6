#pragma once
#include "vemo/IBase.h"

namespace vemo {

// One node of the system's idle-callback list: a function called with its context after
// a pass of the work loop that handled messages or actions. The list owns its nodes; a
// node with held set owns a reference to object, released when the node is freed.
struct IdleCallback {
  IBase* object;
  bool held;
  void (*function)(void* context);
  void* context;
  IdleCallback* next;
};

// The list itself: the head node, null when the list is empty.
typedef IdleCallback* IdleCallbackList;

}  // namespace vemo
