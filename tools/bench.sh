#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the tests): tools/bench.sh [NAME...]
# NAME is a bench/NAME.cpp program, run under Wine, or a bench/NAME.sh script, such as
# zebhost-vs-opus-tools (the command-line host against opusenc/opusdec); none: all of them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build.sh"
trap '"$root/tools/wine-stop.sh"' EXIT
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
