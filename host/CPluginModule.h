#pragma once
#include <string>

#include "vemo/P.h"
#include "vemo/win32/WinHandle.h"
#include "zeb2/common/IPluginHost.h"
#include "zeb2/common/IZEBPlugin.h"

namespace zeb2 {
namespace host {

// Loads the plug-in module the way a host does and builds plug-in objects through its
// entry point; unloading frees the module. An exception the module raised has its
// code, its table of operations and its destructor in the module, so a module unloaded
// while any exception is in flight or being handled stays loaded until that thread's
// exceptions are gone: a later unload (of any CPluginModule) on the same thread with no
// exception in flight frees it, and so does any later unload once that thread has ended.
class CPluginModule {
 public:
  // Throws vemo::CError when the module or its entry point cannot be found.
  explicit CPluginModule(const std::wstring& path = L"zeb2_opus.dll");
  ~CPluginModule();
  CPluginModule(const CPluginModule&) = delete;
  CPluginModule& operator=(const CPluginModule&) = delete;
  vemo::P<common::IZEBPlugin> createPlugin(common::IPluginHost* host) const;
  // Any other export of the module, null when it has none of that name.
  void* getExport(const char* name) const;
  void unload();

  // Whether an exception is on its way to a handler or being handled on this thread.
  static bool exceptionInFlight();
  // How many unloads wait for their exceptions to be gone.
  static size_t deferredUnloads();

 private:
  vemo::win32::WinModule m_module;
  common::PluginCreateFunction m_create = nullptr;
};

}  // namespace host
}  // namespace zeb2
