#include "host/zebhost/CInterruption.h"

#include <windows.h>

#include <atomic>

namespace zeb2 {
namespace zebhost {

namespace {

std::atomic<bool> g_requested{false};

// Windows ends the process once the handler of a closed console, a log-off or a
// shutdown returns; until then the conversion has this long to remove its partial file.
const DWORD kEndingGraceMs = 4000;

BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_requested = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The conversion stops as on Ctrl-C and the program ends with its own status.
      g_requested = true;
      Sleep(kEndingGraceMs);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

const char CInterruptedError::kText[] = "interrupted";

CInterruptedError::CInterruptedError() : CZebHostError(kText) {}

void CInterruption::catchConsoleInterrupts() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

bool CInterruption::requested() { return g_requested; }

void CInterruption::throwIfRequested() {
  if (g_requested) throw CInterruptedError();
}

void CInterruption::setRequested(bool requested) { g_requested = requested; }

}  // namespace zebhost
}  // namespace zeb2
