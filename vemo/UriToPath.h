#pragma once
#include "vemo/IURI.h"
#include "vemo/String.h"

namespace vemo {

// The local Windows path of a URI as the paths singleton converts it; with
// passOtherSchemes, a URI of another scheme gives its own text. A null URI gives the
// null string.
String uriToPath(const IURI* uri, bool passOtherSchemes);

}  // namespace vemo
