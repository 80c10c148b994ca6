#pragma once
#include <cstdint>
#include <string>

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

// The line that says a --bitrate outside the writer's range was clamped; empty when
// the writer takes it as it is.
std::string bitrateNote(int requested);
// The file's bit rate over the audio's duration, or why none is stated.
std::string bitrateText(uintmax_t bytes, double seconds);

}  // namespace zebhost
}  // namespace zeb2
