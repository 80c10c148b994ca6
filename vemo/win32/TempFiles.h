#pragma once
#include <cstdint>

#include "vemo/IArray.h"
#include "vemo/ICopyProgressListener.h"
#include "vemo/IFileSystemManager.h"
#include "vemo/IMutex.h"
#include "vemo/ISystem.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {
namespace win32 {

// Unique and temporary files and folders, local copies, valid names and rebased URIs of
// the system facade. The facade is asked for its folders, existence tests, folder
// creation, deletes and path conversion, so that its own answers decide.

// Name patterns: prefix, eight upper-case hexadecimal digits, suffix.
extern const char kUniqueFileNameFormat[];
extern const char kUniqueFolderNameFormat[];
// How often a unique name is drawn before giving up.
const int kUniqueNameAttempts = 10000;

extern const char kCreateUniqueFileFailedKey[];
extern const char kCreateUniqueFileFailedText[];
extern const char kCreateUniqueFolderFailedKey[];
extern const char kCreateUniqueFolderFailedText[];

// The next number of the process-wide random number generator, drawn under a lock of
// its own: the generator keeps no lock, and names made on several threads at once must
// not share its state.
uint32_t nextUniqueNameNumber();

// A new empty file in the folder (made first when missing), closed again; the Windows
// error of the last attempt when no free name was found. The prefix and suffix stand in
// the file's name as they are: CInvalidArgError for one that holds a separator, a
// wildcard or another character no file name holds, or that is a dot segment ("." or
// ".."), so that the file lies in the folder whatever the caller passes.
P<IURI> createUniqueFile(ISystem& facade, const IURI* folder, const String& prefix,
                         const String& suffix);
// A new folder in the folder, missing parents made; its URI ends with "/". Prefix and
// suffix as for createUniqueFile.
P<IURI> createUniqueFolder(ISystem& facade, const IURI* folder, const String& prefix,
                           const String& suffix);
// A unique file in the facade's temporary folder, recorded in tempFiles (IURI items)
// once it exists. listLock guards the list; it is not held while the file is made.
P<IURI> createTempFile(ISystem& facade, IArray& tempFiles, IMutex& listLock, const String& prefix,
                       const String& suffix);
// A unique folder in the facade's temporary folder; not recorded.
P<IURI> createTempFolder(ISystem& facade, const String& prefix, const String& suffix);
// Deletes the recorded files that still exist, then forgets them all; a failing delete
// propagates and leaves the list as it is. Files recorded by other threads meanwhile
// stay recorded. listLock guards the list; it is not held during the deletes.
void deleteTempFiles(ISystem& facade, IArray& tempFiles, IMutex& listLock);

// How a local copy waits for a stream that delivers nothing and has not ended.
struct LocalCopyPacing {
  int idleWaitMs = 250;
  // Empty reads in a row after which the copy gives up (a minute at 250 ms).
  int idleReadLimit = 240;
};
// A "file" URI in the folder with the source's content; a "file" source is answered
// itself (as a copy of its URI). Null when the source has no file object or the
// listener cancelled; CStreamError when the source keeps delivering nothing without
// ending. A copy that does not finish, for whatever reason, leaves no partial file; the
// error passes on after the file is gone. manager null means the file system manager
// singleton.
P<IURI> makeLocalCopy(ISystem& facade, const IURI* folder, const IURI* source,
                      ICopyProgressListener* progress, IFileSystemManager* manager = nullptr,
                      const LocalCopyPacing& pacing = LocalCopyPacing());

// The text with every character a file name (or a path, which keeps its "/" separators
// and optionally a drive colon) cannot hold replaced: by the replacement, or with a
// null replacement by the percent escapes of its UTF-8 bytes; then trimmed of blanks.
String makeValidFileName(const String& name, const String& replacement);
String makeValidPath(const String& path, const String& replacement, bool allowDriveColon);

// What the URI names under the source folder, named under the target folder instead;
// null for unsuitable arguments, for a URI outside the source folder and for a result
// that would lie outside the target folder.
P<IURI> rebaseURI(const IURI* uri, const IURI* sourceFolder, const IURI* targetFolder);

}  // namespace win32
}  // namespace vemo
