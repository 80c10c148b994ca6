// The module's plug-in entry point.
#include "vemo/P.h"
#include "zeb2/common/IPluginHost.h"
#include "zeb2/common/IZEBPlugin.h"
#include "zeb2/opus/CPlugin.h"

// Every call builds a new plug-in object; the result holds its only reference. Errors
// while building it (the log manager's creation, memory) pass to the host.
extern "C" vemo::P<zeb2::common::IZEBPlugin> zeb2_pluginCreate(zeb2::common::IPluginHost* host) {
  return vemo::make<zeb2::opus::CPlugin>(host);
}
