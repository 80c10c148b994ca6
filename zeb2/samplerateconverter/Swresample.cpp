#include "zeb2/samplerateconverter/Swresample.h"

#include <cstdarg>
#include <cstring>

#include "vemo/CError.h"
#include "vemo/CStringFormat.h"
#include "vemo/ILogManager.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace zeb2 {
namespace samplerateconverter {

namespace {

const char* const resamplerFailedText = "CSampleRateConverter: %s failed with '%d' (%s)";

const int filterSize = 16;
const int phaseShift = 10;  // log2 of the phase count
const double cutoff = 1.0;

[[noreturn]] void throwResamplerError(const char* call, int code) {
  char reason[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, reason, sizeof(reason));
  vemo::CStringFormat text{vemo::String(resamplerFailedText)};
  text.doString(vemo::String(call));
  text.doInt(code, true);
  text.doString(vemo::String::fromCodePage(reason, -1));
  throw vemo::CError(text.getResult());
}

const char* const logCategory = "swresample";

// libswresample's messages go to the foundation's log as debug entries instead of the
// process's standard error.
void routeLibraryMessage(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_INFO) return;
  char line[1024] = {};
  int printPrefix = 1;
  av_log_format_line(context, level, format, arguments, line, sizeof(line), &printPrefix);
  for (size_t end = std::strlen(line); end > 0 && line[end - 1] == '\n'; --end) line[end - 1] = 0;
  try {
    vemo::getLogManager()->logDebug(vemo::String(logCategory),
                                    vemo::String::fromCodePage(line, -1));
  } catch (...) {
    // A message that cannot be logged is dropped; the library call goes on.
  }
}

// Installed with the first resampler; the default output comes back when the module
// goes, so that the library never calls into code that has been unloaded.
struct LibraryMessageRoute {
  LibraryMessageRoute() { av_log_set_callback(&routeLibraryMessage); }
  ~LibraryMessageRoute() { av_log_set_callback(&av_log_default_callback); }
};

}  // namespace

void checkResampler(const char* call, int result) {
  if (result < 0) throwResamplerError(call, result);
}

SwrContext* createResampler(int channels, int sourceRate, int destinationRate, bool planarInput,
                            bool planarOutput) {
  static const LibraryMessageRoute route;
  const AVSampleFormat inputFormat = planarInput ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
  const AVSampleFormat outputFormat = planarOutput ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S16;
  AVChannelLayout layout;
  av_channel_layout_default(&layout, channels);
  SwrContext* resampler = nullptr;
  checkResampler("swr_alloc_set_opts2",
                 swr_alloc_set_opts2(&resampler, &layout, outputFormat, destinationRate, &layout,
                                     inputFormat, sourceRate, 0, nullptr));
  try {
    checkResampler("av_opt_set_int(filter_size)",
                   av_opt_set_int(resampler, "filter_size", filterSize, 0));
    checkResampler("av_opt_set_int(phase_shift)",
                   av_opt_set_int(resampler, "phase_shift", phaseShift, 0));
    // libswresample interpolates linearly by default; this filter does not.
    checkResampler("av_opt_set_int(linear_interp)",
                   av_opt_set_int(resampler, "linear_interp", 0, 0));
    checkResampler("av_opt_set_double(cutoff)", av_opt_set_double(resampler, "cutoff", cutoff, 0));
    checkResampler("av_opt_set_int(exact_rational)",
                   av_opt_set_int(resampler, "exact_rational", 0, 0));
    checkResampler("swr_init", swr_init(resampler));
  } catch (...) {
    swr_free(&resampler);
    throw;
  }
  return resampler;
}

}  // namespace samplerateconverter
}  // namespace zeb2
