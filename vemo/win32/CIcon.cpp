#include "vemo/win32/CIcon.h"

#include <cstdlib>

#include "vemo/win32/GdiHandle.h"

namespace vemo {
namespace win32 {

CIcon::CIcon(HICON handle, bool destroyOnRelease)
    : m_handle(handle), m_destroyOnRelease(destroyOnRelease) {}

CIcon::~CIcon() {
  // A handle that is already gone cannot be destroyed twice; nothing more to do then.
  if (m_destroyOnRelease && m_handle) DestroyIcon(m_handle);
}

IIcon::Size CIcon::getSize() { return sizeOfHandle(m_handle); }

void CIcon::setDestroyOnRelease(bool destroy) { m_destroyOnRelease = destroy; }

bool CIcon::getDestroyOnRelease() { return m_destroyOnRelease; }

HICON CIcon::getHandle() { return m_handle; }

bool CIcon::supportsInterface(const std::type_info&, IBase**, CastCandidate**) const {
  return true;
}

IIcon::Size CIcon::sizeOfHandle(HICON handle) {
  Size size = {0, 0};
  ICONINFO info = {};
  if (!handle || !GetIconInfo(handle, &info)) return size;
  WinBitmap colour(info.hbmColor);
  WinBitmap mask(info.hbmMask);
  BITMAP bitmap = {};
  if (colour) {
    if (GetObjectW(colour.get(), sizeof bitmap, &bitmap)) {
      size.width = std::abs(bitmap.bmWidth);
      size.height = std::abs(bitmap.bmHeight);
    }
  } else if (mask && GetObjectW(mask.get(), sizeof bitmap, &bitmap)) {
    // A monochrome icon keeps its AND mask above its XOR mask in one bitmap.
    size.width = std::abs(bitmap.bmWidth);
    size.height = std::abs(bitmap.bmHeight) / 2;
  }
  return size;
}

}  // namespace win32
}  // namespace vemo
