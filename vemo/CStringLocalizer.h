#pragma once
#include "vemo/CObject.h"
#include "vemo/CValueList.h"
#include "vemo/IStringLocalizer.h"
#include "vemo/Mutex.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Texts keyed exactly (case-sensitive); every operation runs under the lock, and the
// fallback is asked while it is held.
class CStringLocalizer : public CObject, public IStringLocalizer {
 public:
  void clear() override;
  void setFallback(IStringLocalizer* fallback) override;
  void setText(const String& key, const String& text) override;
  String localize(const String& key, const String& defaultText) override;

 private:
  CValueList m_texts{true};  // keys compared exactly
  P<IStringLocalizer> m_fallback;
  Mutex m_lock;
};

}  // namespace vemo
