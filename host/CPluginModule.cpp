#include "host/CPluginModule.h"

#include <windows.h>

#include <exception>
#include <mutex>
#include <vector>

#include "vemo/CError.h"
#include "vemo/String.h"

namespace zeb2 {
namespace host {

namespace {

// Module handles whose unload came while an exception was in flight.
struct DeferredUnloads {
  std::mutex mutex;
  std::vector<HMODULE> modules;
};

DeferredUnloads& deferred() {
  static DeferredUnloads* unloads = new DeferredUnloads;  // outlives every module
  return *unloads;
}

void freeDeferredUnloads() {
  std::vector<HMODULE> modules;
  {
    std::lock_guard<std::mutex> lock(deferred().mutex);
    modules.swap(deferred().modules);
  }
  for (HMODULE module : modules) FreeLibrary(module);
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
    // The exception may come from the module: it is freed by a later unload.
    if (m_module) {
      std::lock_guard<std::mutex> lock(deferred().mutex);
      deferred().modules.push_back(m_module.release());
    }
    return;
  }
  m_module.reset();
  freeDeferredUnloads();
}

size_t CPluginModule::deferredUnloads() {
  std::lock_guard<std::mutex> lock(deferred().mutex);
  return deferred().modules.size();
}

bool CPluginModule::exceptionInFlight() {
  return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr;
}

}  // namespace host
}  // namespace zeb2
