#!/usr/bin/env bash
# Runs a test program in a Wine prefix of its own, for the time-zone and locale runs:
#   tests/services/zone_run.sh PROGRAM.exe [ARGS...]
# Wine keeps the user's locale settings in the prefix's user registry, which every program
# of the prefix shares, and a program that starts with another locale writes its own over
# them: any program of the build's prefix that started during a run (a service started on
# demand, a program an earlier test left behind) would change the texts under the test.
# Every program of the own prefix is started by this run, with its TZ and LC_ALL. The
# prefix is a copy of the build prefix's registry with the build prefix's drive C; it has
# a server of its own, stopped when the run ends, which ends by itself a minute after its
# last program when this script was killed. The prefix and the server's folder go when the
# run ends; a run fails at once when the server ends under it (its programs would end with
# status 0 or block for ever).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/tools/wine-env.sh"
zeb2_wine_prefix
shared="$WINEPREFIX"

folder="$(zeb2_work_folder zone-prefix)"
own="$folder/prefix"
# The server's folder under TMPDIR, named in the prefix's file "wineserver".
server_folder() {
  local tag
  tag="$(cat "$own/wineserver" 2>/dev/null)" || return 1
  [[ "$tag" =~ ^wine-[A-Za-z0-9]+$ ]] && echo "${TMPDIR:-/tmp}/$tag"
}
cleanup() {
  local status=$? tries=0 server
  zeb2_stop_own_server
  while [ -n "${own_server:-}" ] && zeb2_alive "$own_server" && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if server="$(server_folder)"; then rm -rf "$server"; fi
  rm -rf "$folder"
  return "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir "$own" "$own/dosdevices"
cp "$shared/system.reg" "$shared/user.reg" "$shared/userdef.reg" "$shared/.update-timestamp" \
  "$shared/.zeb2-ready" "$own/"
ln -s "$shared/drive_c" "$own/drive_c"
ln -s ../drive_c "$own/dosdevices/c:"
ln -s / "$own/dosdevices/z:"

# wine-env.sh takes the prefix from ZEB2_WINEPREFIX.
# shellcheck disable=SC2034
ZEB2_WINEPREFIX="$own"
source "$root/tools/wine-env.sh"
log="$folder/wineserver.log"
zeb2_start_own_server "$log" 60
own_server="$ZEB2_OWN_SERVER_PID"
if [ -z "$own_server" ]; then
  echo "zone_run: no Wine server of its own started for $WINEPREFIX" >&2
  exit 1
fi

# Ends every program of the own prefix (those of a server that has gone block for ever).
end_prefix_programs() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "${proc#/proc/}" = $$ ] || [ "${proc#/proc/}" = "$BASHPID" ] && continue
    if zeb2_in_prefix "$proc"; then kill -KILL "${proc#/proc/}" 2>/dev/null || true; fi
  done
}
server_gone() {
  echo "zone_run: FAILED: the Wine server of $WINEPREFIX (pid $own_server) ended during the run; $log:" >&2
  cat "$log" >&2
  end_prefix_programs
  exit 1
}

zeb2_watch_tests_ending "$folder"
wine "$@" &
program=$!
while zeb2_alive "$program"; do
  zeb2_alive "$own_server" || server_gone
  sleep 0.1
done
status=0
wait "$program" || status=$?
zeb2_alive "$own_server" || server_gone
zeb2_tests_ended "$status" "zone_run: $1" || exit
