#pragma once
#include <windows.h>

#include "vemo/String.h"

namespace vemo {
namespace win32 {

// The move of Windows used to rename: MoveFileExW's form.
typedef BOOL(WINAPI* MoveFunction)(const wchar_t* from, const wchar_t* to, DWORD flags);

// Renames the file or folder at the path to a free name beside it, so that something
// else can take its place while it can still come back; the new path, or the null
// string when it cannot be renamed. Separators at the end of the path are ignored.
String renameAside(const String& path, MoveFunction move = &MoveFileExW);

// Gives an item renamed aside its old name again; false when that fails.
bool renameBack(const String& aside, const String& path, MoveFunction move = &MoveFileExW);

}  // namespace win32
}  // namespace vemo
