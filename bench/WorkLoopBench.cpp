// Draining queued actions in one pass of the work loop: a queue four times as long should
// take four times as long. The baseline is four times the time of the shorter queue, so a
// ratio near 1 shows work that grows with the length and one near 4 work that grows with
// its square.
#include <algorithm>
#include <cstdio>

#include "BenchTimer.h"
#include "vemo/CObject.h"
#include "vemo/IAction.h"
#include "vemo/win32/CSystem.h"

namespace {

class CCountingAction : public vemo::CObject, public vemo::IAction {
 public:
  void execute() override { ++runs; }
  int runs = 0;
};

double secondsToDrain(vemo::win32::CSystem& system, int actions) {
  vemo::P<CCountingAction> action = vemo::make<CCountingAction>();
  double best = 1e30;
  for (int repeat = 0; repeat < 5; ++repeat) {
    for (int i = 0; i < actions; ++i) system.postAction(action.get());
    best = std::min(best, bench::bestSeconds([&] { system.work(); }, 1));
  }
  return best;
}

}  // namespace

int main() {
  vemo::P<vemo::win32::CSystem> system = vemo::make<vemo::win32::CSystem>();
  // No timer ticks: the passes are the benchmark's own.
  system->setUseMessageWindow(false);
  const int shorter = 20000;
  for (int longer : {80000, 160000}) {
    char what[96];
    std::snprintf(what, sizeof what, "drain %d actions vs %d x the time of %d", longer,
                  longer / shorter, shorter);
    bench::printRatio(what, secondsToDrain(*system, longer),
                      longer / shorter * secondsToDrain(*system, shorter));
  }
  return 0;
}
