#pragma once
#include "vemo/CFileError.h"

namespace vemo {

// A move that has happened, but left something behind that it meant to delete: the new
// content is in place, and the URI names what is left over. Name "MoveLeftoverError".
class CMoveLeftoverError : public CFileError {
 public:
  CMoveLeftoverError(const String& description, const IURI* leftover);
  CMoveLeftoverError(const CMoveLeftoverError& other) = default;

  static const char kName[];
};

}  // namespace vemo
