#include "host/CPluginModule.h"

#include <windows.h>

#include <exception>

#include "vemo/CError.h"
#include "vemo/String.h"

namespace zeb2 {
namespace host {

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
    m_module.release();  // pinned: the exception may come from the module
    return;
  }
  m_module.reset();
}

bool CPluginModule::exceptionInFlight() {
  return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr;
}

}  // namespace host
}  // namespace zeb2
