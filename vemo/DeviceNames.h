#pragma once
#include "vemo/IURI.h"

namespace vemo {

// Names Windows takes for its devices (NUL, CON, AUX, COM1, LPT1, ... with any extension,
// wherever the last name stands): a file copied, moved or deleted by such a name would
// be the device, read or written or waited for, and not a file of that name.

// The beginnings of the refusals of the file operations, "%URI%" naming the file.
extern const char kCopyFileAction[];
extern const char kMoveFileAction[];
extern const char kDeleteFileAction[];

// Refuses a "file" or scheme-less URI whose last name Windows takes for a device with
// CFileAccessDeniedError, "<action>: Windows takes the name for its device X."; every
// other URI passes, and so does a path in the long or the device form ("\\?\", "\\.\"),
// which names what it spells.
void refuseDeviceNamedFile(const IURI* uri, const char* action);

}  // namespace vemo
