#pragma once
#include "vemo/IBase.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Texts by key with an English default; a fallback localizer answers the keys that
// have no text here.
class IStringLocalizer : public virtual IBase {
 public:
  virtual void clear() = 0;
  // Null removes the fallback.
  virtual void setFallback(IStringLocalizer* fallback) = 0;
  virtual void setText(const String& key, const String& text) = 0;
  // The key's text, else the fallback's answer, else the default text.
  virtual String localize(const String& key, const String& defaultText) = 0;
};

// The process-wide localizer, made on first use.
P<IStringLocalizer>& getStringLocalizer();
P<IStringLocalizer>* createStringLocalizer(P<IStringLocalizer>* out);

// The text of a key through the process-wide localizer.
String localize(const String& key, const String& defaultText);

}  // namespace vemo
