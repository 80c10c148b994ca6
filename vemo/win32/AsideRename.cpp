/*
 * Moves a file or folder out of the way under a free name beside it, and later back again. The
 * name that renameAside returns is the only record of the move, so the caller keeps it and hands
 * it to renameBack with the original path. Both drop trailing separators from that path first, so
 * the two calls agree on the item.
 */
#include "vemo/win32/AsideRename.h"

#include <string>

#include "vemo/CStringFormat.h"
#include "vemo/WideText.h"
#include "vemo/win32/TempFiles.h"

namespace vemo {
namespace win32 {

namespace {

// The name an item takes while another moves into its place.
const char kAsideNameFormat[] = "%s.moving-%08X";
const int kAsideNameAttempts = 100;

bool isTakenName(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// "C:\data\" becomes "C:\data"; otherwise the suffix would form a name inside the folder. A lone
// "\" stays.
std::wstring withoutTrailingSeparators(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// With flags 0 Windows does not replace an existing target, so a taken name shows up as an error.
bool moveBy(MoveFunction move, const String& from, const String& to) {
  return move(toWideText(from).c_str(), toWideText(to).c_str(), 0) != FALSE;
}

}  // namespace

String renameAside(const String& path, MoveFunction move) {
  if (path.isNull() || path.isEmpty()) return String(null);
  const String base = fromWideText(withoutTrailingSeparators(toWideText(path)));
  for (int attempt = 0; attempt < kAsideNameAttempts; ++attempt) {
    CStringFormat format{String(kAsideNameFormat)};
    format.doString(base).doInt(nextUniqueNameNumber(), false);
    const String aside = format.getResult();
    if (moveBy(move, base, aside)) return aside;
    // Only a taken name is worth another number; after other errors the loop ends at once.
    if (!isTakenName(GetLastError())) break;
  }
  return String(null);
}

bool renameBack(const String& aside, const String& path, MoveFunction move) {
  return moveBy(move, aside, fromWideText(withoutTrailingSeparators(toWideText(path))));
}

}  // namespace win32
}  // namespace vemo
