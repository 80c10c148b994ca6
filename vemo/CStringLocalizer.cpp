/*
 * Looks a key up in its own table, then asks the fallback, and returns the caller's default last.
 * The free localize function goes through one shared instance, which the global object registry
 * creates on first use.
 */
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
  m_texts.setObject(key, text.get());
}

String CStringLocalizer::localize(const String& key, const String& defaultText) {
  MutexLock lock(m_lock);
  // A missing key, or one holding no string, reads as null; an empty text is an answer.
  String text = m_texts.getStringOrNull(key);
  if (!text.isNull()) return text;
  // The lock is still held here, so a fallback chain leading back to this object would enter it
  // again.
  if (m_fallback) return m_fallback->localize(key, defaultText);
  return defaultText;
}

P<IStringLocalizer>* createStringLocalizer(P<IStringLocalizer>* out) {
  *out = make<CStringLocalizer>();
  return out;
}

P<IStringLocalizer>& getStringLocalizer() {
  // Only the address of tag counts: it is the instance's key in the registry.
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<IStringLocalizer>(&tag, &createStringLocalizer);
}

String localize(const String& key, const String& defaultText) {
  return getStringLocalizer()->localize(key, defaultText);
}

}  // namespace vemo
