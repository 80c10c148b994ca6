#pragma once
#include "host/zebhost/CZebHostError.h"

namespace zeb2 {
namespace zebhost {

// The user's Ctrl-C or Ctrl-Break (Wine delivers SIGINT to a console program as
// Ctrl-C), or the console closing, the user logging off or the system shutting down.
// The console handler only notes the request; the conversions check it between chunks
// and end with CInterruptedError, so that their partial files are removed on the way
// out as on any other failure, and no interrupted run ends as a success.
class CInterruption {
 public:
  // Installs the console handler; from then on an interruption no longer ends the
  // process at once.
  static void catchConsoleInterrupts();
  static bool requested();
  // Throws CInterruptedError once an interruption was requested.
  static void throwIfRequested();
  // For tests: as if the user had pressed Ctrl-C, or had not.
  static void setRequested(bool requested);

  // The status a shell gives a command that SIGINT ended (128 + 2).
  static const int kExitStatus = 130;
};

class CInterruptedError : public CZebHostError {
 public:
  CInterruptedError();

  static const char kText[];
};

}  // namespace zebhost
}  // namespace zeb2
