/*
 * Forwards a URI to uriToWindowsPath once null has been ruled out.
 */
#include "vemo/UriToPath.h"

#include "vemo/IPathes.h"

namespace vemo {

String uriToPath(const IURI* uri, bool passOtherSchemes) {
  if (!uri) return String(null);
  return uriToWindowsPath(uri, passOtherSchemes);
}

}  // namespace vemo
