/*
 * Names file errors and gives subclasses a helper for building texts that contain a path.
 */
#include "vemo/CFileError.h"

#include "vemo/IStringLocalizer.h"
#include "vemo/UriToPath.h"

namespace vemo {

const char CFileError::kName[] = "FileError";

CFileError::CFileError(const String& description, const IURI* uri) : CURIError(description, uri) {
  setName(String(kName));
}

String CFileError::describeFile(const char* key, const char* defaultText, const IURI* uri) {
  // The path goes in after localisation, so a translation needs the %FILE% placeholder to show it.
  return localize(String(key), String(defaultText)).replace(String("%FILE%"), uriToPath(uri, true));
}

}  // namespace vemo
