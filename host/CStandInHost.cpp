/*
 * Hands the plug-in the host's two shared objects and answers its capability test.
 */
#include "host/CStandInHost.h"

namespace zeb2 {
namespace host {

CStandInHost::CStandInHost()
    : m_memory(vemo::make<CCountingMemoryManager>()), m_log(vemo::make<CRecordingHostLog>()) {}

void CStandInHost::getMemoryManager(vemo::P<vemo::IMemoryManager>& out) { out = m_memory; }

void CStandInHost::getLog(vemo::P<common::IHostLog>& out) { out = m_log; }

bool CStandInHost::hasCapability(uint32_t capability) {
  // Counted before the test, so a question about another capability counts too, though its answer
  // is false.
  ++m_capabilityQuestions;
  return capability == common::kPluginHostCapability && m_capabilityAnswer;
}

}  // namespace host
}  // namespace zeb2
