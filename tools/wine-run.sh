#!/usr/bin/env bash
# Runs one Windows program of the build under Wine: tools/wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
zeb2_wine_prefix
zeb2_wine_server
exec wine "$@"
