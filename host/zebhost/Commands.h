#pragma once
#include "host/zebhost/CCommandLine.h"

namespace zeb2 {
namespace zebhost {

// Each command prints what it did on standard output and returns the program's exit
// code; failures throw (vemo::CException family).
int runEncode(const Options& options);
int runDecode(const Options& options);
int runInfo(const Options& options);
int runCompare(const Options& options);
int runRoundTrip();

}  // namespace zebhost
}  // namespace zeb2
