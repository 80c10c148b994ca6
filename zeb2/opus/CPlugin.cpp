#include "zeb2/opus/CPlugin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "vemo/CInvalidArgError.h"
#include "vemo/String.h"
#include "zeb2/common/CPluginExtensions.h"
#include "zeb2/common/HostLogBridge.h"
#include "zeb2/opus/COpusFormat.h"
#include "zeb2/opus/COpusSource.h"

namespace zeb2 {
namespace opus {

namespace {

const wchar_t kPluginName[] = L"zeb2_opus";

// Copies as much of the host's record as its first word announces, never more than
// the plug-in's own record holds. A missing record, or one too short to reach the
// format fields, is refused: nothing would say what to deliver.
template <class Record>
bool copySettings(const Record* hostRecord, size_t neededSize, Record& copy) {
  if (!hostRecord || hostRecord->size < neededSize) return false;
  copy = Record();
  std::memcpy(&copy, hostRecord, std::min<size_t>(hostRecord->size, sizeof(Record)));
  return true;
}

const size_t kSourceFieldsEnd = offsetof(common::AudioSourceSettings, bytesPerSample) + 4;
const size_t kFormatFieldsEnd = offsetof(common::AudioFormatSettings, bytesPerSample) + 4;

}  // namespace

CPlugin::CPlugin(common::IPluginHost* host) : m_host(host) {
  if (!m_host) throw vemo::CInvalidArgError(vemo::String("host"), vemo::String("CPlugin::CPlugin"));
  vemo::P<common::IHostLog> log;
  m_host->getLog(log);
  common::connectHostLog(log.get());
}

CPlugin::~CPlugin() { common::disconnectHostLogs(); }

void CPlugin::getName(vemo::String& out) { out = vemo::String(kPluginName); }

uint32_t CPlugin::getSupportedKinds() { return kSupportedKinds; }

void CPlugin::getExtensions(vemo::P<common::IPluginExtensions>& out, uint32_t kinds) {
  vemo::P<common::CPluginExtensions> extensions = vemo::make<common::CPluginExtensions>();
  if (m_host->hasCapability(common::kPluginHostCapability)) {
    if (kinds & common::kKindSource) extensions->add(vemo::String("opus"));
    if (kinds & common::kKindFormat) extensions->add(vemo::String("opus"));
  }
  out = extensions;
}

void CPlugin::createSource(vemo::P<common::ISource>& out, vemo::IURI* uri, uint32_t kinds, int32_t,
                           const common::AudioSourceSettings* settings) {
  out = nullptr;
  if (!(kinds & common::kKindSource)) return;
  if (!m_host->hasCapability(common::kPluginHostCapability)) return;
  if (!uri) return;
  common::AudioSourceSettings record;
  if (!copySettings(settings, kSourceFieldsEnd, record)) return;
  try {
    vemo::String name;
    getName(name);
    out = vemo::make<COpusSource>(m_host.get(), name, uri, record.sampleRate, record.channels,
                                  record.bytesPerSample);
  } catch (...) {
    // Building a source never throws: a failure means no source.
    out = nullptr;
  }
}

void CPlugin::createFormat(vemo::P<common::IFormat>& out, vemo::IURI* uri, uint32_t kinds, int32_t,
                           const common::AudioFormatSettings* settings) {
  out = nullptr;
  if (!(kinds & common::kKindFormat)) return;
  if (!m_host->hasCapability(common::kPluginHostCapability)) return;
  if (!uri) return;
  common::AudioFormatSettings record;
  if (!copySettings(settings, kFormatFieldsEnd, record)) return;
  try {
    vemo::String name;
    getName(name);
    out = vemo::make<COpusFormat>(m_host, name, uri, record.sampleRate, record.channels,
                                  record.bytesPerSample);
  } catch (...) {
    // Building a format never throws: a failure means no format.
    out = nullptr;
  }
}

void CPlugin::createOther(vemo::P<vemo::IBase>& out, int32_t, int32_t) { out = nullptr; }

}  // namespace opus
}  // namespace zeb2
