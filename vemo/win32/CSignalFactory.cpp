/*
 * Hands out event-based signals, and offers a creation function that stores a new factory in the
 * caller's pointer.
 */
#include "vemo/win32/CSignalFactory.h"

#include "vemo/win32/CSignalImpl.h"

namespace vemo {
namespace win32 {

P<ISignal> CSignalFactory::createSignal() { return make<CSignalImpl>(); }

}  // namespace win32

P<ISignalFactory>* createSignalFactory(P<ISignalFactory>* out) {
  *out = make<win32::CSignalFactory>();
  return out;
}

}  // namespace vemo
