#pragma once
#include "vemo/IURI.h"

namespace vemo {

// Names Windows takes for its devices (NUL, CON, AUX, COM1, LPT1, ... with any extension,
// wherever the last name stands): a file copied, moved or deleted by such a name would
// be the device, read or written or waited for, and not a file of that name. Names whose
// trailing dots or spaces Windows drops reach another file, where one of the very name
// is there.

// The beginnings of the refusals of the file operations, "%URI%" naming the file.
extern const char kCopyFileAction[];
extern const char kMoveFileAction[];
extern const char kDeleteFileAction[];
extern const char kDeleteFolderAction[];
extern const char kMoveFolderAction[];
extern const char kCreateFolderAction[];

// Refuses a "file" or scheme-less URI whose last name Windows takes for a device with
// CFileAccessDeniedError, "<action>: Windows takes the name for its device X.", and one
// by whose path Windows reaches another item than the one it spells ("a." read as "a"
// while a file "a." is there), "<action>: Windows reads the name as 'PATH', another
// item."; every other URI passes, and so does a path in the long form ("\\?\"), which
// names what it spells. The device form ("\\.\") opens no device, but Windows makes it
// whole as a plain path, so that it too can be read as another item's.
void refuseMisreadFile(const IURI* uri, const char* action);

// Whether a "file" or scheme-less URI names an item that is there by its very names,
// trailing dots and spaces kept.
bool isThereAsSpelled(const IURI* uri);

}  // namespace vemo
