#pragma once
#include "vemo/CFileError.h"

namespace vemo {

// Access to a file refused. Name "FileAccessDeniedError".
class CFileAccessDeniedError : public CFileError {
 public:
  // "The access of the file '<path>' was denied." (localised).
  explicit CFileAccessDeniedError(const IURI* uri);
  // The description as CURIError has it.
  explicit CFileAccessDeniedError(const String& description, const IURI* uri = nullptr);
  CFileAccessDeniedError(const CFileAccessDeniedError& other) = default;

  static const char kName[];
  static const char kKey[];
  static const char kDefaultText[];
};

}  // namespace vemo
