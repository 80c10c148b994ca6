/*
 * Copies text between String and std::wstring, passing lengths explicitly.
 */
#include "vemo/WideText.h"

namespace vemo {

std::wstring toWideText(const String& s) {
  if (s.isNull()) return std::wstring();
  String wide = String::toWChar(s);
  const wchar_t* data = static_cast<const wchar_t*>(wide.getData());
  // The byte length is halved into units: 6 bytes give 3.
  return std::wstring(data, data + wide.getByteLength() / 2);
}

String fromWideText(const std::wstring& text) {
  return String::fromWChar(text.c_str(), static_cast<int>(text.size()));
}

}  // namespace vemo
