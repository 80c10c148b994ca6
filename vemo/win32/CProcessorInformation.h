#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/IProcessorInformation.h"

namespace vemo {
namespace win32 {

// The processor as CPUID and the system describe it, probed once in the constructor.
class CProcessorInformation : public CObject, public IProcessorInformation {
 public:
  struct CpuidRegisters {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
  };
  // Answers one CPUID query: the leaf in EAX, the sub-leaf in ECX.
  typedef CpuidRegisters (*CpuidFunction)(uint32_t leaf, uint32_t subLeaf);

  // Sub-leaves of the cache leaf looked at before giving up on a terminating entry.
  static const uint32_t kMaxCacheSubLeaves = 64;

  CProcessorInformation();
  // Takes the CPUID answers from the given function (a processor other than the one
  // running); the processor count and architecture still come from the system.
  explicit CProcessorInformation(CpuidFunction cpuid);

  String getVendor() override { return m_vendor; }
  String getBrand() override { return m_brand; }
  int getStepping() override { return m_stepping; }
  int getModel() override { return m_model; }
  int getFamily() override { return m_family; }
  int getArchitecture() override { return m_architecture; }
  int getProcessorType() override { return m_processorType; }
  int getExtendedModel() override { return m_extendedModel; }
  int getExtendedFamily() override { return m_extendedFamily; }
  int getBrandIndex() override { return m_brandIndex; }
  int getCacheLineSize() override { return m_cacheLineSize; }
  int getL2Associativity() override { return m_l2Associativity; }
  int getL2CacheSize() override { return m_l2CacheSize; }
  int getProcessorCount() override { return m_processorCount; }
  int getCoreCount() override { return m_coreCount; }

  // The running processor's answer.
  static CpuidRegisters queryCpuid(uint32_t leaf, uint32_t subLeaf);

 private:
  void probe(CpuidFunction cpuid);
  void probeStandardLeaves(CpuidFunction cpuid, uint32_t highestLeaf);
  void probeExtendedLeaves(CpuidFunction cpuid);
  void probeCoreCount(CpuidFunction cpuid, uint32_t highestLeaf);
  void probeSystem();

  String m_vendor;
  String m_brand;
  int32_t m_stepping = 0;
  int32_t m_model = 0;
  int32_t m_family = 0;
  int32_t m_processorType = 0;
  int32_t m_extendedModel = 0;
  int32_t m_extendedFamily = 0;
  int32_t m_brandIndex = 0;
  int32_t m_cacheLineSize = 0;
  int32_t m_l2Associativity = 0;
  int32_t m_l2CacheSize = 0;
  int32_t m_processorCount = 0;
  int32_t m_coreCount = 0;
  int32_t m_architecture = 0;
};

}  // namespace win32
}  // namespace vemo
