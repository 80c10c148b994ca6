#include "vemo/IPathes.h"

#include "vemo/CGlobalObjFactory.h"

namespace vemo {

P<IPathes>& getPathes() {
  static char tag = 0;
  P<CGlobalObjFactory> registry = getGlobalObjFactory();
  return *registry->getOrCreate<IPathes>(&tag, &createPathes);
}

String uriToWindowsPath(const IURI* uri, bool passOtherSchemes) {
  return getPathes()->uriToWindowsPath(uri, passOtherSchemes);
}

P<IURI> windowsPathToURI(const String& path) { return getPathes()->windowsPathToURI(path); }

}  // namespace vemo
