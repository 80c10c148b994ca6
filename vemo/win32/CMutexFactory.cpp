/*
 * Makes a new object per call: a critical-section mutex, or a global one built from the name.
 */
#include "vemo/win32/CMutexFactory.h"

#include "vemo/win32/CGlobalMutexImpl.h"
#include "vemo/win32/CMutexImpl.h"

namespace vemo {
namespace win32 {

P<IMutex> CMutexFactory::createMutex() { return make<CMutexImpl>(); }

P<IMutex> CMutexFactory::createGlobalMutex(String name) { return make<CGlobalMutexImpl>(name); }

}  // namespace win32
}  // namespace vemo
