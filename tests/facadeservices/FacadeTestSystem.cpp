/*
 * Makes a group of CFacadeTestSystem's methods fail loudly: each one defined here hands its own
 * name to notProvided, which throws CMethodNotImplementedError. A test that strays into one of
 * them gets an error naming the method instead of an invented answer. The bodies read no arguments
 * and keep no state, so the result is the same for null arguments and for calls in any order.
 */
#include "FacadeTestSystem.h"

#include "vemo/CMethodNotImplementedError.h"
#include "vemo/COSVersionInfo.h"
#include "vemo/IProcessorInformation.h"

namespace facadetest {

using namespace vemo;

namespace {

// The attribute lets the methods with a return type end without a return statement. This function
// must therefore leave by an exception on every path; returning from it would be undefined
// behaviour.
[[noreturn]] void notProvided(const char* operation) {
  // The class prefix is added here, so callers pass the bare method name: "getProcessId" becomes
  // "CFacadeTestSystem::getProcessId".
  throw CMethodNotImplementedError(String("CFacadeTestSystem::") + operation);
}

}  // namespace

// The name is a hand-written literal in each body, so renaming a method means changing its string
// too, or the error will name the wrong one.
vemo::String CFacadeTestSystem::getLineSeparator() { notProvided("getLineSeparator"); }
uint32_t CFacadeTestSystem::getProcessId() { notProvided("getProcessId"); }
void CFacadeTestSystem::work() { notProvided("work"); }
int CFacadeTestSystem::getInterval() { notProvided("getInterval"); }
void CFacadeTestSystem::addedTo(vemo::IWorkerManager*) { notProvided("addedTo"); }
bool CFacadeTestSystem::removedFrom(vemo::IWorkerManager*) { notProvided("removedFrom"); }
// Throws before anything is registered, so no worker is held and there is nothing for removeWorker
// to undo.
void CFacadeTestSystem::addWorker(vemo::IWorker*) { notProvided("addWorker"); }
void CFacadeTestSystem::addHeldWorker(vemo::IWorker*) { notProvided("addHeldWorker"); }
void CFacadeTestSystem::removeWorker(vemo::IWorker*) { notProvided("removeWorker"); }
void CFacadeTestSystem::workerChanged(vemo::IWorker*) { notProvided("workerChanged"); }
vemo::COSVersionInfo CFacadeTestSystem::getOSVersion() { notProvided("getOSVersion"); }
vemo::MemoryStatus CFacadeTestSystem::getMemoryStatus() { notProvided("getMemoryStatus"); }
int CFacadeTestSystem::getProcessorCount() { notProvided("getProcessorCount"); }
vemo::P<vemo::IProcessorInformation> CFacadeTestSystem::getProcessorInformation() {
  notProvided("getProcessorInformation");
}
vemo::IdleCallbackList* CFacadeTestSystem::getIdleCallbacks() { notProvided("getIdleCallbacks"); }
void CFacadeTestSystem::registerSubSystem(const vemo::String&, vemo::IBase*) {
  notProvided("registerSubSystem");
}
bool CFacadeTestSystem::unregisterSubSystem(const vemo::String&, vemo::IBase*) {
  notProvided("unregisterSubSystem");
}
vemo::P<vemo::IBase> CFacadeTestSystem::getSubSystem(const vemo::String&) {
  notProvided("getSubSystem");
}
// A lookup here throws as well; callers cannot take a null result to mean that the subsystem is
// absent.
vemo::P<vemo::IBase> CFacadeTestSystem::findSubSystem(const vemo::String&) {
  notProvided("findSubSystem");
}
vemo::P<vemo::IEnum> CFacadeTestSystem::getSubSystems(const vemo::String&) {
  notProvided("getSubSystems");
}
// Throws at once and does not block or dispatch messages.
void CFacadeTestSystem::runWorkLoop() { notProvided("runWorkLoop"); }
void CFacadeTestSystem::processNextMessage() { notProvided("processNextMessage"); }
bool CFacadeTestSystem::processPendingMessage() { notProvided("processPendingMessage"); }
void CFacadeTestSystem::postAction(vemo::IAction*) { notProvided("postAction"); }
void CFacadeTestSystem::requestQuit() { notProvided("requestQuit"); }
bool CFacadeTestSystem::isQuitRequested() { notProvided("isQuitRequested"); }
// The value is not stored, and getIntValue throws too, so nothing can be read back.
void CFacadeTestSystem::setIntValue(int) { notProvided("setIntValue"); }
int CFacadeTestSystem::getIntValue() { notProvided("getIntValue"); }
bool CFacadeTestSystem::hasTouchInput() { notProvided("hasTouchInput"); }
void CFacadeTestSystem::setUseMessageWindow(bool) { notProvided("setUseMessageWindow"); }
void CFacadeTestSystem::addWorkLoopListener(vemo::IWorkLoopListener*) {
  notProvided("addWorkLoopListener");
}
void CFacadeTestSystem::addHeldWorkLoopListener(vemo::IWorkLoopListener*) {
  notProvided("addHeldWorkLoopListener");
}
bool CFacadeTestSystem::removeWorkLoopListener(vemo::IWorkLoopListener*) {
  notProvided("removeWorkLoopListener");
}
vemo::P<vemo::IArray> CFacadeTestSystem::getDisplays() { notProvided("getDisplays"); }
vemo::P<vemo::IEnum> CFacadeTestSystem::getNetworkAdapters() { notProvided("getNetworkAdapters"); }
bool CFacadeTestSystem::setExecutionState(int) { notProvided("setExecutionState"); }
bool CFacadeTestSystem::isProcessDpiAware() { notProvided("isProcessDpiAware"); }
int CFacadeTestSystem::getProcessDpiAwareness() { notProvided("getProcessDpiAwareness"); }

}  // namespace facadetest
