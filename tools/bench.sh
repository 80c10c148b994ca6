#!/usr/bin/env bash
# Builds and runs every benchmark under Wine (not part of the tests): tools/bench.sh [NAME...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build.sh"
cd "$root/build/bin"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in bench_*.exe; do names+=("${exe#bench_}"); done
fi
for name in "${names[@]}"; do
  name="${name%.exe}"
  echo "== $name"
  "$root/tools/wine-run.sh" "./bench_$name.exe"
done
"$root/tools/wine-stop.sh"
