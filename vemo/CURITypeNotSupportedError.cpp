/*
 * Builds the error in two steps: the base constructor clones the URI, then describeURI fills
 * "%URI%" from that clone, or takes the general sentence when uri is null.
 */
#include "vemo/CURITypeNotSupportedError.h"

namespace vemo {

const char CURITypeNotSupportedError::kKey[] = "vemo.CURITypeNotSupportedError.Desc";
const char CURITypeNotSupportedError::kDefaultText[] =
    "This type of URI ('%URI%') is not supported.";
const char CURITypeNotSupportedError::kGeneralKey[] = "vemo.CURITypeNotSupportedError.GeneralDesc";
const char CURITypeNotSupportedError::kGeneralDefaultText[] = "This type URI is not supported.";

CURITypeNotSupportedError::CURITypeNotSupportedError(const IURI* uri)
    : CURIError(String(null), uri) {
  describeURI(kKey, kDefaultText, kGeneralKey, kGeneralDefaultText);
}

}  // namespace vemo
