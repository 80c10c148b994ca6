#include "vemo/CStringLocalizer.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

void CStringLocalizer::clear() {
  MutexLock lock(m_lock);
  m_texts.clear();
}

void CStringLocalizer::setFallback(IStringLocalizer* fallback) {
  MutexLock lock(m_lock);
  m_fallback = fallback;
}

void CStringLocalizer::setText(const String& key, const String& text) {
  MutexLock lock(m_lock);
  m_texts[key] = text;
}

String CStringLocalizer::localize(const String& key, const String& defaultText) {
  MutexLock lock(m_lock);
  auto found = m_texts.find(key);
  // A null text counts as absent; an empty one is an answer.
  if (found != m_texts.end() && !found->second.isNull()) return found->second;
  if (m_fallback) return m_fallback->localize(key, defaultText);
  return defaultText;
}

P<IStringLocalizer>* createStringLocalizer(P<IStringLocalizer>* out) {
  *out = make<CStringLocalizer>();
  return out;
}

P<IStringLocalizer>& getStringLocalizer() {
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<IStringLocalizer>(&tag, &createStringLocalizer);
}

String localize(const String& key, const String& defaultText) {
  return getStringLocalizer()->localize(key, defaultText);
}

}  // namespace vemo
