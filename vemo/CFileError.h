#pragma once
#include "vemo/CURIError.h"

namespace vemo {

// A failed file operation. Name "FileError".
class CFileError : public CURIError {
 public:
  explicit CFileError(const String& description = String(null), const IURI* uri = nullptr);
  CFileError(const CFileError& other) = default;

  static const char kName[];

 protected:
  // A localised sentence with every "%FILE%" replaced by the URI's local path.
  static String describeFile(const char* key, const char* defaultText, const IURI* uri);
};

}  // namespace vemo
