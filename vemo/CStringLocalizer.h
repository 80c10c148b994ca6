#pragma once
#include <unordered_map>

#include "vemo/CObject.h"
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
  struct KeyHash {
    size_t operator()(const String& key) const { return static_cast<size_t>(key.hashCode()); }
  };
  struct KeyEquals {
    bool operator()(const String& a, const String& b) const { return a.equals(b); }
  };

  std::unordered_map<String, String, KeyHash, KeyEquals> m_texts;
  P<IStringLocalizer> m_fallback;
  Mutex m_lock;
};

}  // namespace vemo
