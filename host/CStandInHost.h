#pragma once
#include <atomic>

#include "host/CCountingMemoryManager.h"
#include "host/CRecordingHostLog.h"
#include "vemo/CObject.h"
#include "vemo/P.h"
#include "zeb2/common/IPluginHost.h"

namespace zeb2 {
namespace host {

// Our own small host: a counting memory manager, a recording log and a settable
// answer to the capability test, which counts how often it is asked.
class CStandInHost : public vemo::CObject, public common::IPluginHost {
 public:
  CStandInHost();

  void getMemoryManager(vemo::P<vemo::IMemoryManager>& out) override;
  void getLog(vemo::P<common::IHostLog>& out) override;
  bool hasCapability(uint32_t capability) override;

  CCountingMemoryManager* memory() const { return m_memory.get(); }
  CRecordingHostLog* log() const { return m_log.get(); }
  void setCapabilityAnswer(bool answer) { m_capabilityAnswer = answer; }
  int getCapabilityQuestions() const { return m_capabilityQuestions; }

 private:
  vemo::P<CCountingMemoryManager> m_memory;
  vemo::P<CRecordingHostLog> m_log;
  std::atomic<bool> m_capabilityAnswer{true};
  std::atomic<int> m_capabilityQuestions{0};
};

}  // namespace host
}  // namespace zeb2
