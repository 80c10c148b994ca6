# Sourced by the Wine scripts: the build's private, headless 32-bit Wine prefix.
ZEB2_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${ZEB2_WINEPREFIX:-$ZEB2_ROOT/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
# The lock files beside the prefix: one while the prefix is made, one while its server starts.
ZEB2_PREFIX_LOCK="$WINEPREFIX.lock"
ZEB2_SERVER_LOCK="$WINEPREFIX.server.lock"
unset DISPLAY

# The Windows path of the Unix path $1 on the drive that maps the Unix root (Z:).
zeb2_winpath() { local p="$1"; echo "Z:${p//\//\\}"; }

# Makes a work folder named after $1 and prints its path: under ZEB2_WORK_ROOT (which
# tools/test.sh sets to a folder of the run's own, removed however the run ends), else
# under TMPDIR or /tmp. The run cannot point TMPDIR itself elsewhere: Wine keeps its
# server's folder under TMPDIR, and a program that sees another one starts another server.
zeb2_work_folder() {
  mktemp -d "${ZEB2_WORK_ROOT:-${TMPDIR:-/tmp}}/$1.XXXXXX"
}

# A GoogleTest program creates the file named by TEST_PREMATURE_EXIT_FILE when its tests
# start and removes it when they have all run; other programs never create it. A program
# that ends with the file still there stopped on the way, whatever its exit status (Wine
# ends a program that loses its server in mid-call with 0).
# zeb2_watch_tests_ending FOLDER: names a new such file in FOLDER for the programs started
# after it. zeb2_tests_ended STATUS PROGRAM: STATUS as the return value, or, when the file
# is still there, 1 (or STATUS if not 0) with a message.
zeb2_watch_tests_ending() {
  ZEB2_TESTS_RUNNING_FILE="$(mktemp "$1/zeb2-tests-running.XXXXXX")"
  rm -f "$ZEB2_TESTS_RUNNING_FILE"
  TEST_PREMATURE_EXIT_FILE="$(zeb2_winpath "$ZEB2_TESTS_RUNNING_FILE")"
  export TEST_PREMATURE_EXIT_FILE
}
zeb2_tests_ended() {
  local status="$1"
  [ -e "$ZEB2_TESTS_RUNNING_FILE" ] || return "$status"
  rm -f "$ZEB2_TESTS_RUNNING_FILE"
  echo "$2 ended before its tests had all run (exit status $status)" >&2
  [ "$status" -ne 0 ] || status=1
  return "$status"
}

# The home folders the tests see, under the build folder (the same as the tests' own in
# cmake/Wine.cmake): Wine keeps the recycle bin in XDG_DATA_HOME and links the prefix's
# user folders to HOME when it makes the prefix.
zeb2_test_home() {
  export HOME="$ZEB2_ROOT/build/test-home"
  export XDG_DATA_HOME="$ZEB2_ROOT/build/xdg-data"
  export XDG_CONFIG_HOME="$HOME/.config"
  export XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME" "$XDG_DATA_HOME"
}

# The prefix's user folders (Desktop, Documents, ...) are folders of the prefix: Wine
# links them to the home folder of whoever made the prefix, which would show that
# person's files to the tests.
zeb2_unlink_user_folders() {
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    rm "$link"
    mkdir "$link"
  done
}

# Makes the prefix once and applies its settings; a prefix whose ready marker holds an
# older settings version gets them again. Hidden top-level windows need the null
# graphics driver in a headless prefix.
ZEB2_PREFIX_VERSION=3
zeb2_prefix_current() {
  [ "$(cat "$WINEPREFIX/.zeb2-ready" 2>/dev/null)" = "$ZEB2_PREFIX_VERSION" ]
}
zeb2_wine_prefix() {
  zeb2_prefix_current && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  local lock="$ZEB2_PREFIX_LOCK"
  (
    flock 9
    zeb2_prefix_current && exit 0
    local fresh=0 running=0
    zeb2_server_pid >/dev/null && running=1
    [ -f "$WINEPREFIX/system.reg" ] || { fresh=1; wineboot -i >/dev/null 2>&1 || true; }
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    # A crashing program ends at once with its exception code. Auto 1 starts the
    # debugger without asking, and the empty debugger command cannot start; Auto 0
    # would ask the user in a message box that nobody can answer here.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null 2>&1
    # A running server already holds the new values; only a fresh prefix restarts. The
    # server these commands started ends by itself: wait for it, so that the next caller
    # finds no server about to end.
    { [ "$fresh" = 1 ] || [ "$running" = 0 ]; } && wineserver -w
    zeb2_unlink_user_folders
    echo "$ZEB2_PREFIX_VERSION" >"$WINEPREFIX/.zeb2-ready"
  ) 9>"$lock"
}

# A persistent server so that each program starts in a fraction of a second.
# The prefix's background services and its desktop process are started here too,
# detached from the caller's output: one started by a test program would inherit the
# test runner's pipe and keep it open until the whole prefix goes idle.
# A server that is already running had them started by whoever started it ('wineserver -p'
# exits with 2 then). The lock makes a caller wait until the starter's services are up; the
# processes started hold no copy of it.
# The server's error output and the services' are appended to logs/wineserver.log beside
# the prefix. Under tools/test.sh (ZEB2_RUN_SERVER_PID set) the run's server is used or,
# when it has gone, nothing: a persistent server started then would outlive the run.
zeb2_wine_server() {
  if [ -n "${ZEB2_RUN_SERVER_PID:-}" ]; then
    zeb2_alive "$ZEB2_RUN_SERVER_PID" && return 0
    echo "wine-env: the test run's Wine server (pid $ZEB2_RUN_SERVER_PID) has gone" >&2
    return 1
  fi
  (
    flock 9
    local status=0 log
    log="$(dirname "$WINEPREFIX")/logs/wineserver.log"
    mkdir -p "$(dirname "$log")"
    wineserver -p >>"$log" 2>&1 </dev/null 9>&- || status=$?
    [ $status -eq 2 ] && exit 0
    wine cmd /c exit >>"$log" 2>&1 </dev/null 9>&- || true
    wine rundll32.exe user32.dll,GetDesktopWindow >>"$log" 2>&1 </dev/null 9>&- || true
  ) 9>"$ZEB2_SERVER_LOCK"
}

# Whether the process folder $1 (/proc/PID) belongs to a program of this prefix. Bash's
# own reads: the scans below look at every process of the machine.
zeb2_in_prefix() {
  local entry
  while IFS= read -r -d '' entry; do
    [ "$entry" = "WINEPREFIX=$WINEPREFIX" ] && return 0
  done 2>/dev/null <"$1/environ"
  return 1
}

# The pid of the prefix's running server, if any: the server works in a folder named after
# the prefix's device and inode.
zeb2_server_pid() {
  local folder proc comm
  folder="server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
  for proc in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$proc/comm" || continue
    [[ "$comm" == wineserver* ]] || continue
    if [ "$(basename "$(readlink "$proc/cwd" 2>/dev/null)")" = "$folder" ]; then
      echo "${proc#/proc/}"
      return 0
    fi
  done
  return 1
}

# The pids of the prefix's desktop processes (explorer.exe /desktop), each followed by the
# test-run mark it carries (empty for none; see zeb2_mark_run).
zeb2_desktops() {
  local proc comm arguments
  for proc in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$proc/comm" || continue
    [ "$comm" = explorer.exe ] || continue
    arguments="$(tr '\0' ' ' 2>/dev/null <"$proc/cmdline")"
    [[ "$arguments" == *" /desktop"* ]] && zeb2_in_prefix "$proc" || continue
    echo "${proc#/proc/} $(zeb2_mark_of "$proc")"
  done
}

# The pid of the prefix's desktop process that the test run marked $1 started; with a
# second argument "or-unmarked", also one that no test run started (the desktop of a
# server someone else started).
zeb2_desktop_pid() {
  local pid mark fallback=""
  while read -r pid mark; do
    [ "$mark" = "$1" ] && { echo "$pid"; return 0; }
    [ -z "$mark" ] && [ "${2:-}" = or-unmarked ] && [ -z "$fallback" ] && fallback="$pid"
  done < <(zeb2_desktops)
  [ -n "$fallback" ] && { echo "$fallback"; return 0; }
  return 1
}

# Every process a test run starts carries the run's mark in its environment: Wine hands
# its environment on to the programs it starts, and a program starts a server with it.
# The mark is "PID:START", the pid of tools/test.sh and the start time of that process,
# so that a mark outlives neither its run nor a reused pid.
zeb2_process_start() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat="${stat##*) }"
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}
zeb2_mark_run() {
  ZEB2_TEST_RUN="$$:$(zeb2_process_start $$)"
  export ZEB2_TEST_RUN
}
# The test-run mark of the process folder $1 (/proc/PID), if any.
zeb2_mark_of() {
  local entry
  while IFS= read -r -d '' entry; do
    [[ "$entry" == ZEB2_TEST_RUN=* ]] && { echo "${entry#*=}"; return 0; }
  done 2>/dev/null <"$1/environ"
  return 0
}
# Whether the run of the mark $1 still runs.
zeb2_run_alive() {
  [ "$(zeb2_process_start "${1%%:*}" 2>/dev/null)" = "${1#*:}" ]
}
# Every process with a test-run mark, as "PID MARK" lines (grep itself carries none).
zeb2_marked_processes() {
  local found
  while IFS= read -r -d '' found; do
    found="${found#/proc/}"
    echo "${found%%/*} ${found#*:ZEB2_TEST_RUN=}"
  done < <(env -u ZEB2_TEST_RUN grep -s -a -z -o -H '^ZEB2_TEST_RUN=[0-9]*:[0-9]*$' /proc/[0-9]*/environ)
}
# The processes to end: those the run marked $1 started or, with "stranded", those of
# this prefix whose run has ended (killed before it could end them).
zeb2_run_processes() {
  local pid mark
  while read -r pid mark; do
    [ "$pid" = $$ ] || [ "$pid" = "${BASHPID:-}" ] && continue
    if [ "$1" = stranded ]; then
      if zeb2_in_prefix "/proc/$pid" && ! zeb2_run_alive "$mark"; then echo "$pid"; fi
    elif [ "$mark" = "$1" ]; then
      echo "$pid"
    fi
  done < <(zeb2_marked_processes)
  return 0
}
# Ends the processes zeb2_run_processes gives for $1: all stopped first, so that none starts
# another while they are ended, and looked for again until none is left (a program that
# lost its server in mid-call may start a new one).
# Says on the error output what it ends, after the words $2.
zeb2_end_run_processes() {
  local round pids
  for ((round = 0; round < 20; ++round)); do
    pids=($(zeb2_run_processes "$1"))
    [ ${#pids[@]} -gt 0 ] || return 0
    kill -STOP "${pids[@]}" 2>/dev/null || true
    {
      echo "$2:"
      ps -o pid=,args= -p "$(IFS=,; echo "${pids[*]}")" | sed 's/^ */  /'
    } >&2
    kill -KILL "${pids[@]}" 2>/dev/null || true
    sleep 0.1
  done
  echo "wine-env: processes left that cannot be ended: ${pids[*]}" >&2
  return 1
}

# Whether the process $1 runs (a process that has ended but is not yet waited for by its
# parent does not).
zeb2_alive() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat="${stat##*) }"
  case "${stat%% *}" in Z | X) return 1 ;; esac
}

# The prefix's processes: its server and every program started with this WINEPREFIX.
zeb2_prefix_processes() {
  local proc comm pids=()
  pids+=($(zeb2_server_pid || true))
  for proc in /proc/[0-9]*; do
    read -r comm 2>/dev/null <"$proc/comm" || continue
    [[ "$comm" == wineserver* ]] && continue
    zeb2_in_prefix "$proc" || continue
    case "$(readlink "$proc/exe" 2>/dev/null)" in */wine*) pids+=("${proc#/proc/}") ;; esac
  done
  [ ${#pids[@]} -gt 0 ] || { echo "(no processes)"; return 0; }
  ps -o pid,ppid,stat,etime,args -p "$(IFS=,; echo "${pids[*]}")"
}

# Starts the prefix's server from this shell, its error output appended to the file $1,
# unless a server is already running: ZEB2_OWN_SERVER_PID is then the pid of the server
# started here, or empty. The prefix's background services are started too (detached).
# A caller stops only a server it started (zeb2_stop_own_server). With a second argument
# the server ends that many seconds after its last program has ended; else it runs until
# it is stopped.
zeb2_start_own_server() {
  local log="$1" lock status
  ZEB2_OWN_SERVER_PID=""
  exec {lock}>"$ZEB2_SERVER_LOCK"
  flock "$lock"
  if ! zeb2_server_pid >/dev/null; then
    wineserver -f "-p${2:-}" </dev/null >>"$log" 2>&1 {lock}>&- &
    local pid=$! tries=0
    # The server holds the prefix's lock once its socket exists.
    while [ ! -S "/proc/$pid/cwd/socket" ]; do
      if ! kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" || status=$?
        # 2: another server took the prefix first.
        [ "$status" -eq 2 ] && break
        echo "wine-env: the Wine server ended with status $status at its start; $log:" >&2
        cat "$log" >&2
        exec {lock}>&-
        return 1
      fi
      tries=$((tries + 1))
      if [ "$tries" -gt 200 ]; then
        echo "wine-env: the Wine server (pid $pid) opened no socket in 10 s" >&2
        exec {lock}>&-
        return 1
      fi
      sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && ZEB2_OWN_SERVER_PID="$pid"
  fi
  wine cmd /c exit </dev/null >>"$log" 2>&1 {lock}>&- || true
  exec {lock}>&-
}

# Stops the server zeb2_start_own_server started, if it is still the prefix's server.
zeb2_stop_own_server() {
  [ -n "${ZEB2_OWN_SERVER_PID:-}" ] || return 0
  [ "$(zeb2_server_pid || true)" = "$ZEB2_OWN_SERVER_PID" ] || return 0
  wineserver -k >/dev/null 2>&1 || true
  ZEB2_OWN_SERVER_PID=""
}
