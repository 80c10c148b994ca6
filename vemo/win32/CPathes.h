#pragma once
#include "vemo/CObject.h"
#include "vemo/IPathes.h"

namespace vemo {
namespace win32 {

// The Windows paths: no state, so every operation may run on any thread.
class CPathes : public CObject, public IPathes {
 public:
  // Windows paths of this many characters or more need the extended-length prefix.
  static const int kLongPathLength = 240;
  static const wchar_t kInvalidFileNameCharacters[];

  // A Windows path or name holding "*" or "?" past a long-path prefix names no file:
  // the directory search and the shell's parser would take it for a pattern and find
  // some other file.
  static bool holdsWildcard(const String& path);

  String uriToWindowsPath(const IURI* uri, bool passOtherSchemes) override;
  P<IURI> windowsPathToURI(const String& path) override;
  bool isRelativePath(const String& path) override;
  String getPathSeparator() override;
  bool exists(const IURI* uri) override;
  bool isValidFileName(const String& name, String& invalidCharacters) override;
  bool isURIWithin(const IURI* uri, const IURI* container) override;
  String expandEnvironmentStrings(const String& text) override;
  String unexpandEnvironmentStrings(const String& path) override;
};

}  // namespace win32
}  // namespace vemo
