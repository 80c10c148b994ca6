#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests): tools/bench.sh [NAME...]
# NAME is a bench/NAME.cpp program, run under Wine, or a bench/NAME.sh script, such as
# zebhost-vs-opus-tools (the command-line host against opusenc/opusdec); none: all of them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build.sh"
# The prefix's Wine server: started here unless one is running, and then stopped at the
# end; a server someone else started is left running.
source "$root/tools/wine-env.sh"
zeb2_wine_prefix
mkdir -p "$root/build/logs"
zeb2_start_own_server "$root/build/logs/bench-wineserver.log"
trap zeb2_stop_own_server EXIT
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in "$root"/build/bin/bench_*.exe; do names+=("$(basename "${exe#*/bench_}")"); done
  for script in "$root"/bench/*.sh; do names+=("$(basename "$script")"); done
fi
for name in "${names[@]}"; do
  name="${name%.exe}"
  name="${name%.sh}"
  echo "== $name"
  if [ -f "$root/bench/$name.sh" ]; then
    bash "$root/bench/$name.sh"
  else
    (cd "$root/build/bin" && "$root/tools/wine-run.sh" "./bench_$name.exe")
  fi
done
