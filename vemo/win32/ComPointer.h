#pragma once
#include <objbase.h>

#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// COM interface pointers: the one reference held is released with the wrapper.
template <class Interface>
struct ComPointerTraits {
  static Interface* invalid() { return nullptr; }
  static bool isValid(Interface* pointer) { return pointer != nullptr; }
  static void close(Interface* pointer) { pointer->Release(); }
};
template <class Interface>
using WinComPointer = TWinHandle<Interface*, ComPointerTraits<Interface>>;

// Blocks of COM task memory, such as item-id lists the shell hands out.
template <class Block>
struct TaskMemoryTraits {
  static Block* invalid() { return nullptr; }
  static bool isValid(Block* block) { return block != nullptr; }
  static void close(Block* block) { CoTaskMemFree(block); }
};
template <class Block>
using WinTaskMemory = TWinHandle<Block*, TaskMemoryTraits<Block>>;

}  // namespace win32
}  // namespace vemo
