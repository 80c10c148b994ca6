#include "vemo/IPathes.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IPathes>& getPathes() { return singletonOf<IPathes, &createPathes>(); }

String uriToWindowsPath(const IURI* uri, bool passOtherSchemes) {
  return getPathes()->uriToWindowsPath(uri, passOtherSchemes);
}

P<IURI> windowsPathToURI(const String& path) { return getPathes()->windowsPathToURI(path); }

}  // namespace vemo
