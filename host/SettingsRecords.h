#pragma once
#include "zeb2/common/PluginSettings.h"

namespace zeb2 {
namespace host {

// Settings records as the host hands them to the plug-in: full size unless a test
// asks for a shorter one.
common::AudioSourceSettings makeSourceSettings(int sampleRate, int channels, int bytesPerSample);
common::AudioFormatSettings makeFormatSettings(int sampleRate, int channels, int bytesPerSample);

}  // namespace host
}  // namespace zeb2
