/*
 * Gathers the processor's facts once, at construction, from CPUID answers and Windows' system
 * records. Leaf 0 is asked first because the highest leaf it returns decides which standard
 * queries may follow; the extended range has its own limit. A step whose leaf is out of range
 * leaves its fields at zero or empty.
 */
#include "vemo/win32/CProcessorInformation.h"

#include <cpuid.h>
#include <windows.h>

#include <cstring>

#include "vemo/win32/SystemFunctions.h"

namespace vemo {
namespace win32 {

namespace {

const uint32_t kVendorLeaf = 0;
const uint32_t kFeatureLeaf = 1;
const uint32_t kCacheParametersLeaf = 4;
const uint32_t kHighestExtendedLeafQuery = 0x80000000;
const uint32_t kFirstBrandLeaf = 0x80000002;
const uint32_t kLastBrandLeaf = 0x80000004;
const uint32_t kL2CacheLeaf = 0x80000006;

// Bits first..last of the value, inclusive.
int32_t bits(uint32_t value, int first, int last) {
  uint32_t width = static_cast<uint32_t>(last - first + 1);
  // A shift by 32 is undefined, so a full-width field takes a ready mask. Bits 4..7 of 0x000306A9
  // give mask 0xF and result 0xA.
  uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1);
  return static_cast<int32_t>((value >> first) & mask);
}

// The architecture codes of the system info record mapped to 0 (x86), 1 (x64), 2 (ARM).
int32_t architectureCode(WORD processorArchitecture) {
  switch (processorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      return 1;
    case PROCESSOR_ARCHITECTURE_ARM:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

CProcessorInformation::CpuidRegisters CProcessorInformation::queryCpuid(uint32_t leaf,
                                                                        uint32_t subLeaf) {
  CpuidRegisters registers = {};
  __cpuid_count(leaf, subLeaf, registers.eax, registers.ebx, registers.ecx, registers.edx);
  return registers;
}

CProcessorInformation::CProcessorInformation() { probe(&queryCpuid); }

CProcessorInformation::CProcessorInformation(CpuidFunction cpuid) { probe(cpuid); }

void CProcessorInformation::probe(CpuidFunction cpuid) {
  CpuidRegisters vendorLeaf = cpuid(kVendorLeaf, 0);
  char vendor[13] = {};
  // The text lies in EBX, EDX, ECX, not in register order; the thirteenth byte stays zero and ends
  // it.
  std::memcpy(vendor, &vendorLeaf.ebx, 4);
  std::memcpy(vendor + 4, &vendorLeaf.edx, 4);
  std::memcpy(vendor + 8, &vendorLeaf.ecx, 4);
  m_vendor = String::fromLatin1(vendor, static_cast<int>(std::strlen(vendor)));
  probeStandardLeaves(cpuid, vendorLeaf.eax);
  probeExtendedLeaves(cpuid);
  probeCoreCount(cpuid, vendorLeaf.eax);
  probeSystem();
}

void CProcessorInformation::probeStandardLeaves(CpuidFunction cpuid, uint32_t highestLeaf) {
  if (highestLeaf < kFeatureLeaf) return;
  CpuidRegisters features = cpuid(kFeatureLeaf, 0);
  // The fields stay raw, not combined: 0x000306A9 gives stepping 9, model 10, family 6 and
  // extended model 3.
  m_stepping = bits(features.eax, 0, 3);
  m_model = bits(features.eax, 4, 7);
  m_family = bits(features.eax, 8, 11);
  m_processorType = bits(features.eax, 12, 13);
  m_extendedModel = bits(features.eax, 16, 19);
  m_extendedFamily = bits(features.eax, 20, 27);
  m_brandIndex = bits(features.ebx, 0, 7);
}

void CProcessorInformation::probeExtendedLeaves(CpuidFunction cpuid) {
  uint32_t highestLeaf = cpuid(kHighestExtendedLeafQuery, 0).eax;
  // Processors without extended leaves answer something below the range.
  if (highestLeaf < kHighestExtendedLeafQuery) return;
  char brand[64] = {};
  for (uint32_t leaf = kFirstBrandLeaf; leaf <= kLastBrandLeaf && leaf <= highestLeaf; ++leaf) {
    CpuidRegisters part = cpuid(leaf, 0);
    // Each leaf yields 16 characters in register order, so 0x80000003 lands at offset 16; 48 of 64
    // bytes are used and the rest end the text.
    std::memcpy(brand + 16 * (leaf - kFirstBrandLeaf), &part, 16);
  }
  if (highestLeaf >= kL2CacheLeaf) {
    uint32_t ecx = cpuid(kL2CacheLeaf, 0).ecx;
    // 0x01006040 gives a 64-byte line, associativity code 6 (a code, not a count of ways) and 256
    // KB.
    m_cacheLineSize = bits(ecx, 0, 7);
    m_l2Associativity = bits(ecx, 12, 15);
    m_l2CacheSize = bits(ecx, 16, 31);
  }
  // A brand text is kept only when all three of its leaves exist.
  if (highestLeaf > kFirstBrandLeaf + 1) {
    m_brand = String::fromLatin1(brand, static_cast<int>(std::strlen(brand))).trim(' ');
  }
}

// The cache leaf lists one entry per cache until an entry without a cache; the walk
// stops there, or after kMaxCacheSubLeaves entries on a processor that never ends it.
void CProcessorInformation::probeCoreCount(CpuidFunction cpuid, uint32_t highestLeaf) {
  if (highestLeaf < kCacheParametersLeaf) return;
  for (uint32_t subLeaf = 0; subLeaf < kMaxCacheSubLeaves; ++subLeaf) {
    uint32_t eax = cpuid(kCacheParametersLeaf, subLeaf).eax;
    if (bits(eax, 4, 7) == 0) break;
    // The field holds one less than the count, so 3 gives 4; without a first entry the count stays
    // 0.
    if (subLeaf == 0) m_coreCount = bits(eax, 26, 31) + 1;
  }
}

void CProcessorInformation::probeSystem() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  m_processorCount = static_cast<int32_t>(info.dwNumberOfProcessors);
  SYSTEM_INFO native = {};
  // A 32-bit process on 64-bit Windows is told x86 by GetSystemInfo, so the architecture comes
  // from the native record.
  getNativeSystemInfo(&native);
  m_architecture = architectureCode(native.wProcessorArchitecture);
}

}  // namespace win32
}  // namespace vemo
