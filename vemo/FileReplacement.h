#pragma once
#include <functional>
#include <string>

#include "vemo/IOutStream.h"
#include "vemo/IURI.h"
#include "vemo/P.h"

namespace vemo {

// Whole-file rewrites that never leave a half-written file: the new content goes to a
// replacement file beside the target, which then takes the target's place in one step.

// A new, empty file in the target's folder, under a name of its own: the target's name
// followed by the process id and a number, or, for a name too long to grow, with those
// in place of its end.
P<IURI> createReplacementFile(IURI* target);
// Flushes the replacement file to the disk and puts it in the place of the target in
// one step, replacing an existing target; a read-only target, and a folder of the
// target's name, are refused with CFileAccessDeniedError. On failure the target is left
// as it was.
// While another program has the target open, which keeps it from being replaced, the
// step is tried again for up to two seconds.
void replaceFileWith(IURI* target, IURI* replacement);
// Deletes the file when it can; a file that cannot be deleted is left.
void discardFile(IURI* uri);
// Deletes the replacement files of the target that a process left behind when it ended
// midway, those whose process no longer runs; any other file is left alone.
void removeStaleReplacementFiles(IURI* target);
// The whole rewrite: write fills a replacement file, which is flushed to the disk and
// then takes the target's place as replaceFileWith puts it there. The new file keeps
// the target's attributes (hidden, system and the like); a read-only target, and a
// folder of the target's name, are refused with CFileAccessDeniedError. When writing or replacing
// fails, the target stays as it was, the replacement file is discarded and the error is raised.
void replaceFileContents(IURI* target, const std::function<void(IOutStream* stream)>& write);
// The same for a target whose Windows path, uriToWindowsPath(target, false), the caller
// made beforehand: a store that commits to one file again and again makes it once.
void replaceFileContents(IURI* target, const std::wstring& windowsPath,
                         const std::function<void(IOutStream* stream)>& write);

// Renames the file or folder of a "file" URI to a free name beside it, so that another
// can take its place while it can still come back: the URI of its new name (a folder
// URI for a folder URI), or null when it cannot be renamed or has no disk path.
P<IURI> moveAside(const IURI* target);
// Gives an item moved aside its old name again; false when that fails.
bool moveBack(const IURI* aside, const IURI* target);

}  // namespace vemo
