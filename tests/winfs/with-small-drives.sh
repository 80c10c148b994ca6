#!/usr/bin/env bash
# Runs a command with small file systems of its own, for tests that need a drive that
# fills up or two Unix file systems side by side:
#   with-small-drives.sh FOLDER COMMAND [ARGS...]
# It mounts three small tmpfs under FOLDER (root is needed), maps the first, "full", as
# the drive letter below in the build's Wine prefix, and tells the command where they
# are through the environment:
#   ZEB2_TEST_SMALL_DRIVE       the drive letter with its colon, "R:"
#   ZEB2_TEST_SMALL_DRIVE_BYTES the size of that drive
#   ZEB2_TEST_OTHER_FS_A/_B     the Windows paths (through Z:) of the two others
# The mounts and the drive letter go again however the run ends; a run that was killed
# leaves them to the next one, which removes them first. Without the mounts the run
# fails: the tests it serves must never pass without their drives.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/tools/wine-env.sh"

base="$(realpath -m "$1")"
shift
letter="r"
size_bytes=$((1024 * 1024))
other_size_bytes=$((256 * 1024))
mounts=(full other-a other-b)
link="$WINEPREFIX/dosdevices/$letter:"

say() { echo "with-small-drives: $*" >&2; }

cleanup() {
  rm -f "$link"
  local name
  for name in "${mounts[@]}"; do
    local point="$base/$name"
    if mountpoint -q "$point" 2>/dev/null; then
      umount "$point" 2>/dev/null || umount -l "$point" || say "could not unmount $point"
    fi
    [ -d "$point" ] && rmdir "$point" 2>/dev/null || true
  done
}

mkdir -p "$base"
exec 8>"$base.lock"
flock 8
cleanup
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
child=""

zeb2_wine_prefix
for name in "${mounts[@]}"; do
  mkdir -p "$base/$name"
  bytes=$other_size_bytes
  [ "$name" = full ] && bytes=$size_bytes
  if ! mount -t tmpfs -o "size=$bytes,mode=0777" "zeb2-$name" "$base/$name"; then
    say "cannot mount a tmpfs at $base/$name (mounting needs root); the tests that need it fail"
    exit 1
  fi
done
if [ -e "$link" ] || [ -L "$link" ]; then
  say "the drive $letter: is taken in $WINEPREFIX"
  exit 1
fi
ln -s "$base/full" "$link"

export ZEB2_TEST_SMALL_DRIVE="${letter^^}:"
export ZEB2_TEST_SMALL_DRIVE_BYTES="$size_bytes"
export ZEB2_TEST_OTHER_FS_A="$(zeb2_winpath "$base/other-a")"
export ZEB2_TEST_OTHER_FS_B="$(zeb2_winpath "$base/other-b")"
# The command runs in the background, so that a signal reaches the traps at once (bash
# runs them only after a foreground command ends); the command is ended with the script.
"$@" &
child=$!
stop_child() { [ -n "$child" ] && kill -TERM "$child" 2>/dev/null; wait "$child" 2>/dev/null; }
trap 'stop_child; exit 129' HUP
trap 'stop_child; exit 130' INT
trap 'stop_child; exit 143' TERM
status=0
wait "$child" || status=$?
child=""
exit "$status"
