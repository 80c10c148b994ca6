/*
 * Builds the access-denied error either from a localised text with the file's path or from a given
 * description.
 */
#include "vemo/CFileAccessDeniedError.h"

namespace vemo {

const char CFileAccessDeniedError::kName[] = "FileAccessDeniedError";
const char CFileAccessDeniedError::kKey[] = "vemo.CFileAccessDeniedError.Desc";
const char CFileAccessDeniedError::kDefaultText[] = "The access of the file '%FILE%' was denied.";

CFileAccessDeniedError::CFileAccessDeniedError(const IURI* uri) : CFileError(String(null), uri) {
  // Must follow the base constructor, which sets its own name. The null description passed there
  // is replaced next.
  setName(String(kName));
  setDescription(describeFile(kKey, kDefaultText, uri));
}

CFileAccessDeniedError::CFileAccessDeniedError(const String& description, const IURI* uri)
    : CFileError(description, uri) {
  setName(String(kName));
}

}  // namespace vemo
