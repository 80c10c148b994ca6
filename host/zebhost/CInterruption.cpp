#include "host/zebhost/CInterruption.h"

#include <windows.h>

#include <atomic>

namespace zeb2 {
namespace zebhost {

namespace {

std::atomic<bool> g_requested{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_requested = true;
  return TRUE;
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
