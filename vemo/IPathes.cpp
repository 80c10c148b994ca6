#include "vemo/IPathes.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IPathes>& getPathes() { return singletonOf<IPathes, &createPathes>(); }

String shareHostOf(const IURI* uri) {
  if (!uri->hasHost() || uri->getHost().isNull()) return String("");
  const String host = uri->getHost();
  return host.equalsIgnoreCase("localhost") ? String("") : host;
}

// Compared in place: a scheme text made for the comparison would cost an allocation on
// every disk open.
bool isFileOrSchemelessURI(const IURI* uri) {
  return !uri->hasScheme() || uri->getScheme().equalsIgnoreCase("file");
}

String uriToWindowsPath(const IURI* uri, bool passOtherSchemes) {
  return getPathes()->uriToWindowsPath(uri, passOtherSchemes);
}

P<IURI> windowsPathToURI(const String& path) { return getPathes()->windowsPathToURI(path); }

}  // namespace vemo
