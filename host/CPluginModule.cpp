#include "host/CPluginModule.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <mutex>
#include <vector>

#include "vemo/CError.h"
#include "vemo/String.h"

namespace zeb2 {
namespace host {

namespace {

// A module reference whose unload came while an exception was in flight on a thread.
// Only that thread can tell when its exceptions are gone; an ended thread has none left.
struct DeferredUnload {
  HMODULE module;
  DWORD threadId;
  vemo::win32::WinHandle thread;
};

struct DeferredUnloads {
  std::mutex mutex;
  std::vector<DeferredUnload> unloads;
};

DeferredUnloads& deferred() {
  static DeferredUnloads* unloads = new DeferredUnloads;  // outlives every module
  return *unloads;
}

bool hasEnded(const vemo::win32::WinHandle& thread) {
  return thread && WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
}

void deferUnload(HMODULE module) {
  DeferredUnload unload{
      module, GetCurrentThreadId(),
      vemo::win32::WinHandle(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()))};
  std::lock_guard<std::mutex> lock(deferred().mutex);
  deferred().unloads.push_back(std::move(unload));
}

// Called with no exception in flight on this thread: frees the references deferred by
// this thread and by threads that have ended; others stay for their own threads.
void freeDeferredUnloads() {
  std::vector<DeferredUnload> due;
  {
    std::lock_guard<std::mutex> lock(deferred().mutex);
    std::vector<DeferredUnload>& unloads = deferred().unloads;
    const DWORD self = GetCurrentThreadId();
    auto waiting =
        std::stable_partition(unloads.begin(), unloads.end(), [self](const DeferredUnload& unload) {
          return unload.threadId != self && !hasEnded(unload.thread);
        });
    std::move(waiting, unloads.end(), std::back_inserter(due));
    unloads.erase(waiting, unloads.end());
  }
  for (DeferredUnload& unload : due) FreeLibrary(unload.module);
}

}  // namespace

CPluginModule::CPluginModule(const std::wstring& path) {
  m_module.reset(LoadLibraryW(path.c_str()));
  if (!m_module)
    throw vemo::CError(
        vemo::String::fromWChar((L"Cannot load the plug-in module " + path).c_str()));
  m_create = reinterpret_cast<common::PluginCreateFunction>(getExport("zeb2_pluginCreate"));
  if (!m_create)
    throw vemo::CError(vemo::String("The module has no entry point zeb2_pluginCreate"));
}

vemo::P<common::IZEBPlugin> CPluginModule::createPlugin(common::IPluginHost* host) const {
  return m_create(host);
}

void* CPluginModule::getExport(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(m_module.get(), name));
}

CPluginModule::~CPluginModule() { unload(); }

void CPluginModule::unload() {
  m_create = nullptr;
  if (exceptionInFlight()) {
    // The exception may come from the module: it is freed by a later unload once this
    // thread's exceptions are gone.
    if (m_module) deferUnload(m_module.release());
    return;
  }
  m_module.reset();
  freeDeferredUnloads();
}

size_t CPluginModule::deferredUnloads() {
  std::lock_guard<std::mutex> lock(deferred().mutex);
  return deferred().unloads.size();
}

bool CPluginModule::exceptionInFlight() {
  return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr;
}

}  // namespace host
}  // namespace zeb2
