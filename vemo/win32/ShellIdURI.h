#pragma once
#include <shlobj.h>
#include <windows.h>

#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"
#include "vemo/win32/CItemIDList.h"

namespace vemo {
namespace win32 {

// "shellid:" URIs carry an item-id list as text: one path segment per item, each the
// item's data bytes (its size field left out) in lower-case hexadecimal; the desktop,
// the empty list, is "shellid:/".

// The shellid URI of the list; folder adds a trailing "/".
P<IURI> itemIDListToShellIdURI(const CItemIDList& list, bool folder);
// The list of a shellid URI; "shellid:/" gives a list object holding no list, which
// callers take for the desktop. CURITypeNotSupportedError for another scheme,
// CURIFormatError for a path without leading "/" or an item too long for its size
// field, the hex codec's CParseError for a segment that is not hexadecimal.
P<CItemIDList> uriToItemIDList(const IURI* uri);
// The shell's list of a special folder; null when the shell has none.
P<CItemIDList> specialFolderItemIDList(int csidl);
// The shellid URI of a special folder in folder form; the desktop is always "shellid:/",
// another folder the shell has no list for gives null.
P<IURI> specialFolderShellIdURI(int csidl);
// The Windows path of the list, with a trailing backslash when folder is set; CError
// "The ITEMIDLIST does not refer to a path." for an item without one.
String pathFromItemIDList(const CItemIDList& list, bool folder);
// The "file" URI of the list's path.
P<IURI> fileURIFromItemIDList(const CItemIDList& list, bool folder);
// A shellid URI as the "file" URI of its item (the desktop as the desktop folder); a
// "file" URI is returned as it is; any other scheme raises CURITypeNotSupportedError.
P<IURI> shellIdURIToFileURI(const P<IURI>& uri);

}  // namespace win32
}  // namespace vemo
