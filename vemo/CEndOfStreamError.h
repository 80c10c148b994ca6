#pragma once
#include "vemo/CStreamError.h"
#include "vemo/IURI.h"

namespace vemo {

// Fewer bytes than a readFully (or a memory stream's skipFully) asked for:
// "Unexpected end of data stream.", or with a URI
// "Unexpected end of data stream (uri: '<uri>')." and a copy of the URI.
class CEndOfStreamError : public CStreamError {
 public:
  explicit CEndOfStreamError(const IURI* uri = nullptr);
  CEndOfStreamError(const CEndOfStreamError& other) = default;
  static const char kDescription[];
};

}  // namespace vemo
