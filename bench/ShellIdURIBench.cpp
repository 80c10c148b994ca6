// Reading shellid URIs of many items: a list four times as long should take four times
// as long. The baseline is four times the time of the shorter list, so a ratio near 1
// shows work that grows with the length and one near 4 work that grows with its square.
#include <string>

#include "BenchTimer.h"
#include "vemo/CURI.h"
#include "vemo/win32/ShellIdURI.h"

namespace {

vemo::P<vemo::IURI> shellIdOf(int items) {
  std::string text = "shellid:";
  for (int i = 0; i < items; ++i) text += "/ab50";
  return vemo::make<vemo::CURI>(vemo::String(text.c_str()));
}

double secondsToRead(int items) {
  vemo::P<vemo::IURI> uri = shellIdOf(items);
  return bench::bestSeconds([&] { vemo::win32::uriToItemIDList(uri.get()); });
}

}  // namespace

int main() {
  const int shorter = 5000;
  for (int longer : {20000, 40000}) {
    char what[96];
    std::snprintf(what, sizeof what, "read %d items vs %d x the time of %d", longer,
                  longer / shorter, shorter);
    bench::printRatio(what, secondsToRead(longer), longer / shorter * secondsToRead(shorter));
  }
  return 0;
}
