#pragma once
#include "vemo/IBase.h"
#include "vemo/String.h"

namespace vemo {

// What the processor told about itself when the object was made.
class IProcessorInformation : public virtual IBase {
 public:
  // The twelve-character vendor text (GenuineIntel).
  virtual String getVendor() = 0;
  // The brand text, trimmed of blanks; empty when the processor has none.
  virtual String getBrand() = 0;
  virtual int getStepping() = 0;
  virtual int getModel() = 0;
  virtual int getFamily() = 0;
  // 0 x86, 1 x64, 2 ARM.
  virtual int getArchitecture() = 0;
  virtual int getProcessorType() = 0;
  virtual int getExtendedModel() = 0;
  virtual int getExtendedFamily() = 0;
  virtual int getBrandIndex() = 0;
  virtual int getCacheLineSize() = 0;
  virtual int getL2Associativity() = 0;
  // In kilobytes.
  virtual int getL2CacheSize() = 0;
  // Logical processors the system runs.
  virtual int getProcessorCount() = 0;
  // Cores of one package; 0 when the processor does not say.
  virtual int getCoreCount() = 0;
};

}  // namespace vemo
