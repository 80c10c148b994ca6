#pragma once
#include <string>

namespace vemo {
namespace win32 {

// The path made whole as Windows makes it for a call by name: relative to the current
// folder, dot segments resolved, trailing dots and spaces of names dropped, "/" read as
// "\". A path with the "\\?\" prefix stands as it is, since Windows takes it so; a path
// Windows cannot make whole is given back as it came.
std::wstring fullPathOf(const std::wstring& path);
// The path in the long form ("\\?\C:\...", "\\?\UNC\server\share\..."), which Windows takes
// name by name as it stands, made whole first as fullPathOf makes it, which a path in the
// device form ("\\.\C:\...") is too. A path already in the long form, a device, or a
// path that names neither a drive's file nor a share's stays as it is.
std::wstring longFormOf(const std::wstring& path);
// Whether what the path names depends on the current folder or drive: true for a path
// that begins neither with a drive's root ("C:\") nor with two separators (a share, or
// the long or the device form).
bool dependsOnCurrentFolder(const std::wstring& path);

// The system's own name of a Windows path, as calls through handles take it: the path
// made whole as above, under the object folder of drives ("\??\C:\...") or of shares
// ("\??\UNC\server\share\..."); empty for a path that names neither.
std::wstring ntPathOf(const std::wstring& path);
// The same for a path already made whole by fullPathOf.
std::wstring ntPathOfFullPath(const std::wstring& fullPath);
// That name in two pieces, for a caller that writes it out itself: the object folder's
// prefix, which stands in for the whole path's first `replaced` units; a null prefix
// for a path that names neither a drive's file nor a share's.
struct NtPathParts {
  const wchar_t* prefix;
  size_t replaced;
};
NtPathParts ntPathPartsOf(const std::wstring& fullPath);

// The device Windows opens for the path's last name (NUL, CON, AUX, COM1, LPT1, CONIN$,
// ... with any extension, wherever the name stands), or empty for a path that names a
// file: such a name reads or writes the device and not a file of that name. A path in
// the long or the device form ("\\?\", "\\.\") is taken as it stands.
std::wstring deviceNamedBy(const std::wstring& path);
// The same for a path whose whole form fullPathOf has made already, which spares the
// system a second look at the name.
std::wstring deviceNamedBy(const std::wstring& path, const std::wstring& fullPath);

// Whether an item is there by the very names the path spells, trailing dots and spaces
// kept ("two \" names "two " where Windows keeps the space); for a path that is not in
// the long form and names a drive's or a share's item, or one relative to the current
// folder whose names end in dots or spaces.
bool isThereAsSpelled(const std::wstring& path);

// What Windows reaches by a path it is given by name where that is not the item the path
// spells: the device it opens for the last name (deviceNamedBy), or the whole path of
// another item, where Windows drops trailing dots and spaces of a name ("a." is "a")
// while an item of the very name is there, or a folder of the very name on the way
// ("sub." of "sub.\a", which Windows reads as "sub\a"), also for a drive's or a share's path in the
// device form ("\\.\C:\..."), for one with dot segments or "/", and for one relative to
// the current folder or drive ("a.txt.", "..\a.txt.", "C:a.txt.", "\x\a.txt."). Both empty
// where the path reaches what it spells, or names nothing else that is there, and for a
// path in the long form ("\\?\").
struct Misreading {
  std::wstring device;
  std::wstring otherItem;
};
Misreading misreadingOf(const std::wstring& path);
// The same for a path whose whole form fullPathOf has made already.
Misreading misreadingOf(const std::wstring& path, const std::wstring& fullPath);

}  // namespace win32
}  // namespace vemo
