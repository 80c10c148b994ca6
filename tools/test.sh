#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Code-page tests pin the C locale's language.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
"$root/tools/build.sh"
source "$root/tools/wine-env.sh"
zeb2_wine_prefix
zeb2_wine_server
trap '"$root/tools/wine-stop.sh"' EXIT
cd "$root/build"
# A test program that fails is run once more before the run counts it as failed: now and
# then a Wine thread outlives its program's exit and holds it until the time limit.
ctest --output-on-failure -j "$(nproc)" --timeout 600 --repeat until-pass:2 "$@"
