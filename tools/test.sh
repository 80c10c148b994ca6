#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine:
#   tools/test.sh [CTEST_ARGS...]
# The tests see home folders of their own under build/ (never the runner's), and every
# run starts with an empty recycle bin (and, when it started the server, with empty
# temporary folders in the prefix). The run starts the prefix's Wine server itself
# unless one is already running, with its error output in build/logs/, and stops
# only a server it started. It keeps the prefix's desktop process running throughout,
# detached from the tests' output. Programs of a prefix whose server has gone block for
# ever, and one that loses it in mid-call ends with status 0: when the server or the
# desktop process ends during the run, the run fails at once and shows why.
# However the run ends (passed, failed, stopped, interrupted), it ends every process it
# started and removes the work folders of its scripts (under build/tmp/); what a
# run killed outright leaves of the prefix's processes and folders, the next run ends.
# A run that selects no test fails, and so does a test program that runs none.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Code-page tests pin the C locale's language.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# A GoogleTest setting of the runner's environment (a filter, a shard) would have every
# program run only part of its tests, and pass: the run takes none of them.
for variable in $(compgen -e GTEST_ || true); do
  echo "test.sh: ignores $variable=${!variable} of the environment: the run runs every test" >&2
  unset "$variable"
done
"$root/tools/build.sh"
source "$root/tools/wine-env.sh"
zeb2_test_home
rm -rf "$XDG_DATA_HOME/Trash"

logs="$root/build/logs"
mkdir -p "$logs"
server_log="$logs/test-wineserver.log"
desktop_log="$logs/test-desktop.log"
report="$logs/test-watcher.txt"
: >"$server_log"
: >"$desktop_log"
rm -f "$report"

# Every process of this run carries its mark; the processes of runs that were killed
# before they could end theirs are ended first.
zeb2_mark_run
zeb2_end_run_processes stranded "test.sh: ends what runs killed earlier left in the prefix"

# Removes a folder of work folders; a script killed before its clean-up may have left a
# file system mounted in its own.
remove_work_root() {
  local mount
  while read -r mount; do
    umount "$mount" 2>/dev/null || true
  done < <(awk -v root="$1/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts)
  rm -rf "$1"
}
# The work folders of the run's scripts (ZEB2_WORK_ROOT, see zeb2_work_folder), removed at
# every ending; those of earlier runs that are no longer running go first.
scratch="$root/build/tmp"
mkdir -p "$scratch"
for folder in "$scratch"/run-*; do
  [ -d "$folder" ] || continue
  mark="${folder##*/run-}"
  zeb2_run_alive "${mark/-/:}" || remove_work_root "$folder"
done
run_tmp="$scratch/run-${ZEB2_TEST_RUN/:/-}"
mkdir "$run_tmp"
export ZEB2_WORK_ROOT="$run_tmp"

say() { echo "test.sh: $*" >&2; }

ctest_pid=""
watcher_pid=""
holder_pid=""
holder_in=""

# Stops a process and everything it started: stopped first, so that it starts nothing
# more while its children are ended.
end_tree() {
  local pid="$1" child
  kill -STOP "$pid" 2>/dev/null || return 0
  for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do end_tree "$child"; done
  kill -KILL "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  [ -n "$watcher_pid" ] && { kill "$watcher_pid" 2>/dev/null || true; }
  [ -n "$ctest_pid" ] && zeb2_alive "$ctest_pid" && end_tree "$ctest_pid"
  if [ -n "$holder_in" ]; then
    # The holder ends when its input closes (or with a server this script stops); one
    # whose server has gone cannot.
    exec {holder_in}>&-
    local tries=0
    while [ -z "${ZEB2_OWN_SERVER_PID:-}" ] && zeb2_alive "$holder_pid" && [ $tries -lt 20 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
  fi
  zeb2_stop_own_server
  # What is left: the programs of a server that has gone (they would wait for it for
  # ever), a server started after it had gone, programs started on a server someone
  # else started.
  zeb2_end_run_processes "$ZEB2_TEST_RUN" "test.sh: ends processes of the run left running" || status=1
  remove_work_root "$run_tmp"
  return $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

zeb2_wine_prefix
zeb2_start_own_server "$server_log"
server_pid="$(zeb2_server_pid)" || { say "no Wine server runs for $WINEPREFIX"; exit 1; }
if [ -n "$ZEB2_OWN_SERVER_PID" ]; then
  say "started the Wine server (pid $server_pid), log: $server_log"
  # Nobody else uses the prefix: the run starts with empty temporary folders, whatever an
  # earlier program that was stopped left there.
  find "$WINEPREFIX"/drive_c/users/*/Temp "$WINEPREFIX/drive_c/windows/temp" -mindepth 1 \
    -maxdepth 1 -exec rm -rf {} + 2>/dev/null || true
else
  say "uses the Wine server (pid $server_pid) that was already running; it is left running"
fi

export ZEB2_RUN_SERVER_PID="$server_pid"

# The holder makes the desktop process start (if it does not run) with the holder's own
# output, and keeps it from ending while it runs.
exec {holder_in}> >(cd "$root/build/bin" && exec wine ./desktop_holder.exe >>"$desktop_log" 2>&1)
holder_pid=$!
desktop_pid=""
# The desktop to watch is the one this run started; on a server someone else started, it
# may be that server's.
desktop_choice=""
[ -n "$ZEB2_OWN_SERVER_PID" ] || desktop_choice=or-unmarked
for ((tries = 0; tries < 300; ++tries)); do
  desktop_pid="$(zeb2_desktop_pid "$ZEB2_TEST_RUN" $desktop_choice)" && break
  zeb2_alive "$holder_pid" || break
  sleep 0.1
done
if [ -z "$desktop_pid" ]; then
  say "the desktop process (explorer.exe) did not start; $desktop_log:"
  cat "$desktop_log" >&2
  zeb2_prefix_processes >&2
  exit 1
fi

# Fails the run as soon as the server, the desktop process or its holder ends: writes the
# report and ends the test run with every program it started.
watch_prefix() {
  local gone="" why
  while sleep 0.2; do
    why="a program that needs a window would start the desktop again and hold up the run"
    if ! zeb2_alive "$server_pid"; then
      gone="the prefix's Wine server (pid $server_pid)"
      why="without it the prefix's programs block for ever or end with status 0"
    elif ! zeb2_alive "$desktop_pid"; then
      gone="the prefix's desktop process explorer.exe (pid $desktop_pid)"
    elif ! zeb2_alive "$holder_pid"; then
      gone="the desktop holder (pid $holder_pid)"
    fi
    [ -z "$gone" ] && continue
    {
      echo "test.sh: FAILED: $gone has ended during the test run."
      echo "  The run is stopped: $why."
      echo "== Wine server log ($server_log):"
      sed 's/^/  /' "$server_log"
      echo "== desktop log ($desktop_log):"
      sed 's/^/  /' "$desktop_log"
      echo "== processes of $WINEPREFIX:"
      zeb2_prefix_processes | tee "$logs/test-processes.txt" | sed 's/^/  /'
    } >"$report.part"
    mv "$report.part" "$report"
    end_tree "$ctest_pid"
    return 0
  done
}

cd "$root/build"
# Each test sets its own time limit.
ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@" {holder_in}>&- &
ctest_pid=$!
watch_prefix {holder_in}>&- &
watcher_pid=$!
status=0
wait "$ctest_pid" || status=$?
if [ -s "$report" ]; then
  cat "$report" >&2
  exit 1
fi
exit "$status"
