#pragma once
#include "vemo/IURI.h"
#include "vemo/String.h"

namespace vemo {

// The local Windows path of a URI as the paths singleton converts it; with
// passOtherSchemes, a URI of another scheme gives its own text. A null URI gives the
// null string.
// It gives what the system facade's own conversion gives but does not ask the facade:
// file errors build their texts here, and the first to ask would build the facade with
// its hidden windows on whatever thread raised the error, a host's thread among them.
String uriToPath(const IURI* uri, bool passOtherSchemes);

}  // namespace vemo
