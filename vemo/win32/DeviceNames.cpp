/*
 * Turns a URI into its Windows path and hands that to the win32 name checks, so that callers work
 * with URIs alone. A URI that is null or of another scheme never reaches those checks.
 */
#include "vemo/DeviceNames.h"

#include "vemo/IPathes.h"
#include "vemo/WideText.h"
#include "vemo/win32/CDiskIOStream.h"
#include "vemo/win32/FullPath.h"

namespace vemo {

const char kCopyFileAction[] = "Error copying the file '%URI%'";
const char kMoveFileAction[] = "Error moving the file '%URI%'";
const char kDeleteFileAction[] = "Error deleting the file '%URI%'";
const char kDeleteFolderAction[] = "Error deleting the folder '%URI%'";
const char kMoveFolderAction[] = "Error moving the folder '%URI%'";
const char kCreateFolderAction[] = "Error creating the folder '%URI%'";

void refuseMisreadFile(const IURI* uri, const char* action) {
  if (!uri || !isFileOrSchemelessURI(uri)) return;
  const String path = uriToWindowsPath(uri, false);
  // Without a Windows path there is nothing to refuse, though isThereAsSpelled answers false for
  // the same URI.
  if (path.isNull()) return;
  win32::refuseMisreadName(toWideText(path), action, uri);
}

bool isThereAsSpelled(const IURI* uri) {
  if (!uri || !isFileOrSchemelessURI(uri)) return false;
  const String path = uriToWindowsPath(uri, false);
  return !path.isNull() && win32::isThereAsSpelled(toWideText(path));
}

}  // namespace vemo
