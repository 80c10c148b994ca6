#pragma once
#include "vemo/CFileError.h"

namespace vemo {

// A file that does not exist. Name "FileNotFoundError".
class CFileNotFoundError : public CFileError {
 public:
  // "The file '<path>' was not found." (localised).
  explicit CFileNotFoundError(const IURI* uri);
  // The same sentence, a blank and the detail.
  CFileNotFoundError(const String& detail, const IURI* uri);
  // The description as CURIError has it without a URI.
  explicit CFileNotFoundError(const String& description);
  // "The file was not found." (localised).
  CFileNotFoundError();
  CFileNotFoundError(const CFileNotFoundError& other) = default;

  static const char kName[];
  static const char kKey[];
  static const char kDefaultText[];
  static const char kGeneralKey[];
  static const char kGeneralDefaultText[];
};

}  // namespace vemo
