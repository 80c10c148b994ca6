#pragma once
#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/String.h"

namespace vemo {

// A six-byte network hardware address in transmission order. Its text is the bytes as
// upper-case hexadecimal pairs joined by "-" (00-1A-2B-3C-4D-5E).
class CMacAddress : public CObject {
 public:
  static const int kByteCount = 6;

  explicit CMacAddress(const uint8_t bytes[kByteCount]);
  // Accepts six pairs joined by "-" or ":" (17 characters) or six bare pairs (12
  // characters); anything else throws CException with kParseErrorFormat.
  explicit CMacAddress(const String& text);

  String toString() const override;
  const uint8_t* getBytes() const { return m_bytes; }

  static const char kParseErrorFormat[];

 private:
  uint8_t m_bytes[kByteCount];
};

}  // namespace vemo
