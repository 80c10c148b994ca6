/*
 * Keeps a clone of the URI an error is about and puts its text into the description, so the URI
 * has to be stored before any text is built.
 */
#include "vemo/CURIError.h"

#include "vemo/IStringLocalizer.h"

namespace vemo {

const char CURIError::kUnknownURI[] = "<uri unknown>";

CURIError::CURIError(const String& description, const IURI* uri) {
  if (uri) m_uri = uri->clone();
  // A null description sets nothing here, which leaves a derived constructor free to call
  // describeURI.
  if (!description.isNull()) setDescription(description.replace(String("%URI%"), uriText()));
}

P<IURI> CURIError::getURI() const { return m_uri; }

String CURIError::uriText() const { return m_uri ? m_uri->toString() : String(kUnknownURI); }

void CURIError::describeURI(const char* key, const char* defaultText, const char* generalKey,
                            const char* generalDefaultText) {
  if (m_uri) {
    setDescription(localize(String(key), String(defaultText)).replace(String("%URI%"), uriText()));
  } else {
    setDescription(localize(String(generalKey), String(generalDefaultText)));
  }
}

}  // namespace vemo
