/*
 * Builds a string on borrowed bytes, which stay valid because the slice references their owner.
 */
#include "vemo/CStringSlice.h"

namespace vemo {

CStringSlice::CStringSlice(const void* data, int byteLength, int charCount,
                           const P<ICharEncoding>& encoding, IBase* source)
    : CString(data, byteLength, charCount, false, encoding, kBorrow), m_source(source) {}

CStringSlice::~CStringSlice() { m_source.reset(); }

}  // namespace vemo
