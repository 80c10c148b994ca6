#pragma once
#include "vemo/IBase.h"
#include "vemo/IURI.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// Conversion between URIs and Windows paths, and the small path services of the file
// system and the system facade.
class IPathes : public virtual IBase {
 public:
  // The Windows path of a "file" (or scheme-less) URI; another URI gives its text when
  // passOtherSchemes is set, else the empty text. Long paths get the "\\?\" prefixes.
  virtual String uriToWindowsPath(const IURI* uri, bool passOtherSchemes) = 0;
  // A "file" URI (or, for a relative path, a URI without scheme) for a Windows path.
  virtual P<IURI> windowsPathToURI(const String& path) = 0;
  virtual bool isRelativePath(const String& path) = 0;
  // "\".
  virtual String getPathSeparator() = 0;
  // True for an existing file (not a folder); never throws.
  virtual bool exists(const IURI* uri) = 0;
  // False when the name holds characters a file name cannot; each one found is appended
  // to invalidCharacters, joined by ", ".
  virtual bool isValidFileName(const String& name, String& invalidCharacters) = 0;
  // True when uri lies in or at the container (same scheme and host, neither relative).
  virtual bool isURIWithin(const IURI* uri, const IURI* container) = 0;
  virtual String expandEnvironmentStrings(const String& text) = 0;
  virtual String unexpandEnvironmentStrings(const String& path) = 0;
};

// The paths singleton, made on first use.
P<IPathes>& getPathes();
P<IPathes>* createPathes(P<IPathes>* out);

// The host of a "file" URI that names a share on another machine: the URI's host, or
// the empty text for none and for "localhost", which names this machine
// (file://localhost/C:/a is the local C:\a).
String shareHostOf(const IURI* uri);
// Whether the URI is a "file" URI (the scheme in any case) or has no scheme, as the disk
// paths and streams take it.
bool isFileOrSchemelessURI(const IURI* uri);
// Short cuts to the singleton's first two operations.
String uriToWindowsPath(const IURI* uri, bool passOtherSchemes);
P<IURI> windowsPathToURI(const String& path);

}  // namespace vemo
