#!/usr/bin/env bash
# Runs one Windows program of the build under Wine: tools/wine-run.sh PROGRAM.exe [ARGS...]
# A GoogleTest program that ends before its tests have all run fails, whatever its exit
# status (zeb2_tests_ended in wine-env.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
zeb2_wine_prefix
zeb2_wine_server

zeb2_watch_tests_ending "${ZEB2_WORK_ROOT:-${TMPDIR:-/tmp}}"
trap 'rm -f "$ZEB2_TESTS_RUNNING_FILE"' EXIT

# The program runs as a child, so that its ending can be looked at after it; a signal to
# this script goes on to it. A background command of a script starts with SIGINT and
# SIGQUIT ignored and with its input from /dev/null: both are given back.
env --default-signal=INT,QUIT wine "$@" <&0 &
child=$!
for signal in INT TERM HUP QUIT; do
  trap "kill -$signal $child 2>/dev/null || true" "$signal"
done
status=0
while :; do
  wait "$child" && status=0 || status=$?
  # A trapped signal ends the wait early; the program is still to be waited for.
  kill -0 "$child" 2>/dev/null || break
done
zeb2_tests_ended "$status" "wine-run.sh: $1" || exit
