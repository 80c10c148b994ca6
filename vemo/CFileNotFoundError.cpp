/*
 * Builds the error for a missing file: the constructors pass the URI or finished text to the base,
 * then set the name, and those without a finished description look up a localised sentence.
 */
#include "vemo/CFileNotFoundError.h"

#include "vemo/IStringLocalizer.h"

namespace vemo {

const char CFileNotFoundError::kName[] = "FileNotFoundError";
const char CFileNotFoundError::kKey[] = "vemo.CFileNotFoundError.Desc";
const char CFileNotFoundError::kDefaultText[] = "The file '%FILE%' was not found.";
const char CFileNotFoundError::kGeneralKey[] = "vemo.CFileNotFoundError.GeneralDesc";
const char CFileNotFoundError::kGeneralDefaultText[] = "The file was not found.";

// The base constructor takes no name, so the body sets it.
CFileNotFoundError::CFileNotFoundError(const IURI* uri) : CFileError(String(null), uri) {
  setName(String(kName));
  setDescription(describeFile(kKey, kDefaultText, uri));
}

CFileNotFoundError::CFileNotFoundError(const String& detail, const IURI* uri)
    : CFileError(String(null), uri) {
  setName(String(kName));
  // The detail is added after "%FILE%" has been replaced, so describeFile never alters it.
  setDescription(describeFile(kKey, kDefaultText, uri) + " " + detail);
}

CFileNotFoundError::CFileNotFoundError(const String& description) : CFileError(description) {
  setName(String(kName));
}

CFileNotFoundError::CFileNotFoundError() {
  setName(String(kName));
  // There is no URI here, so this sentence has no "%FILE%" to fill.
  setDescription(localize(String(kGeneralKey), String(kGeneralDefaultText)));
}

}  // namespace vemo
