#pragma once
#include "vemo/CString.h"

namespace vemo {

// A view on part of another string's buffer; holds the source alive. Never marked
// zero-terminated, whatever follows its bytes.
class CStringSlice : public CString {
 public:
  CStringSlice(const void* data, int byteLength, int charCount, const P<ICharEncoding>& encoding,
               IBase* source);
  ~CStringSlice() override;

 private:
  P<IBase> m_source;
};

}  // namespace vemo
