#pragma once
#include "vemo/CError.h"
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {

// An error about a URI. Every "%URI%" in the description is replaced by the URI's
// text, or by "<uri unknown>" without a URI; the error keeps its own copy of the URI.
class CURIError : public CError {
 public:
  explicit CURIError(const String& description = String(null), const IURI* uri = nullptr);
  CURIError(const CURIError& other) = default;

  // The kept copy, null when none.
  virtual P<IURI> getURI() const;

  static const char kUnknownURI[];

 protected:
  // The URI's text, or "<uri unknown>".
  String uriText() const;
  // The localised sentence about the kept URI with every "%URI%" replaced by its text,
  // or the general sentence when there is none, as the description.
  void describeURI(const char* key, const char* defaultText, const char* generalKey,
                   const char* generalDefaultText);

 private:
  P<IURI> m_uri;
};

}  // namespace vemo
