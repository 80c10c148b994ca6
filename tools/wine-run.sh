#!/usr/bin/env bash
# Runs one Windows program of the build under Wine: tools/wine-run.sh PROGRAM.exe [ARGS...]
# A GoogleTest program creates the file named by TEST_PREMATURE_EXIT_FILE when its tests
# start and removes it when they have all run: a program that ends with the file still
# there stopped on the way, whatever its exit status (Wine ends a program that loses its
# server in mid-call with 0), and the run fails. Other programs never create it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
zeb2_wine_prefix
zeb2_wine_server

marker="$(mktemp "${ZEB2_WORK_ROOT:-${TMPDIR:-/tmp}}/zeb2-tests-running.XXXXXX")"
rm -f "$marker"
trap 'rm -f "$marker"' EXIT
export TEST_PREMATURE_EXIT_FILE
TEST_PREMATURE_EXIT_FILE="$(zeb2_winpath "$marker")"

# The program runs as a child, so that the marker can be looked at after it; a signal to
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
if [ -e "$marker" ]; then
  echo "wine-run.sh: $1 ended before its tests had all run (exit status $status)" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
