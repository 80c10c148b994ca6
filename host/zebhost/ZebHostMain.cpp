// zebhost: the command-line host of the Opus plug-in. It loads zeb2_opus.dll from its
// own folder into the stand-in host and encodes, decodes, inspects and compares files.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "host/TextConversion.h"
#include "host/zebhost/CCommandLine.h"
#include "host/zebhost/CInterruption.h"
#include "host/zebhost/COutputFile.h"
#include "host/zebhost/CZebHostError.h"
#include "host/zebhost/Commands.h"
#include "host/zebhost/FileChecks.h"
#include "host/zebhost/ShownNames.h"
#include "vemo/CException.h"

using namespace zeb2::zebhost;

namespace {

int run(const Options& options) {
  switch (options.command) {
    case Command::Encode:
      return runEncode(options);
    case Command::Decode:
      return runDecode(options);
    case Command::Info:
      return runInfo(options);
    case Command::Compare:
      return runCompare(options);
    case Command::Help:
      std::fputs(CCommandLine::kUsage, stdout);
      return 0;
    case Command::RoundTrip:
      break;
  }
  return runRoundTrip();
}

// A console shows lines ending in CR LF; a pipe or a file, read by scripts on the Unix
// side, gets plain LF.
void endLinesForReaders() {
  for (std::FILE* stream : {stdout, stderr}) {
    if (!_isatty(_fileno(stream))) _setmode(_fileno(stream), _O_BINARY);
  }
}

// What is still buffered for standard output is written; false when it, or any earlier
// write, failed (a full disk, a closed pipe).
bool flushStandardOutput() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

const char kPipeClosedText[] = "the pipe it goes to was closed by its reader";

// Why the last write failed. Wine reports a pipe whose reader has gone as a pipe that is
// not connected, which the C library turns into "Invalid argument".
std::string writeFailureText() {
  switch (_doserrno) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return kPipeClosedText;
    default:
      return std::strerror(errno);
  }
}

// A run whose report could not be written has failed: whoever reads it gets nothing.
int endRun(int status) {
  if (!flushStandardOutput()) {
    std::fprintf(stderr, "zebhost: cannot write to standard output: %s\n",
                 writeFailureText().c_str());
    return 2;
  }
  if (status == 0) COutputFile::markRunFinished();
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  endLinesForReaders();
  CInterruption::catchConsoleInterrupts();
  showArgumentsAsSpelled(argc, argv);
  takeUnixIdentities(argc, argv);
  try {
    std::vector<std::wstring> arguments(argv + 1, argv + argc);
    int status = run(CCommandLine::parse(arguments));
    // Commands without a long loop run to their end; a Ctrl-C during them still counts.
    CInterruption::throwIfRequested();
    return endRun(status);
  } catch (const CInterruptedError& error) {
    std::fprintf(stderr, "zebhost: %s\n", error.text().c_str());
    return CInterruption::kExitStatus;
  } catch (const CZebHostError& error) {
    std::fprintf(stderr, "zebhost: %s\n", error.text().c_str());
  } catch (const vemo::CException& error) {
    std::fprintf(stderr, "zebhost: %s: %s\n", zeb2::host::toUtf8(error.getName()).c_str(),
                 zeb2::host::toUtf8(error.getDescription()).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zebhost: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "zebhost: unknown failure\n");
  }
  return 2;
}
