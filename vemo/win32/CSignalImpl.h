#pragma once
#include "vemo/CObject.h"
#include "vemo/ISignal.h"
#include "vemo/win32/WinHandle.h"

namespace vemo {
namespace win32 {

// A signal over an unnamed manual-reset Windows event, created unset.
class CSignalImpl : public CObject, public ISignal {
 public:
  CSignalImpl();

  void set() override;
  void reset() override;
  bool isSet() override;
  // Waits the lower 32 bits of the time; an abandoned or failed wait gives false.
  bool wait(int64_t milliseconds) override;

 private:
  WinHandle m_event;
};

}  // namespace win32
}  // namespace vemo
