/*
 * The base constructor gets a null description and only stores the URI; describeURI must follow
 * it, because it picks the sentence by whether a URI was kept.
 */
#include "vemo/CURIFormatError.h"

namespace vemo {

const char CURIFormatError::kKey[] = "vemo.CURIFormatError.Desc";
const char CURIFormatError::kDefaultText[] = "The URI ('%URI%') has an invalid format.";
const char CURIFormatError::kGeneralKey[] = "vemo.CURIFormatError.GeneralDesc";
const char CURIFormatError::kGeneralDefaultText[] = "The URI has an invalid format.";

CURIFormatError::CURIFormatError(const IURI* uri) : CURIError(String(null), uri) {
  describeURI(kKey, kDefaultText, kGeneralKey, kGeneralDefaultText);
}

}  // namespace vemo
