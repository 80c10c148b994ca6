#!/usr/bin/env bash
# Whole-process times of the command-line host against Debian's opusenc and opusdec on
# ten minutes of stereo audio, each the median of alternating runs, printed as ratios
# (zebhost / opus-tools; at most 1.0 is the target), plus the time of './zebhost info' on a
# small file and of starting a trivial program under Wine.
#   bench/zebhost-vs-opus-tools.sh [RUNS] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=${1:-5}
seconds=${2:-600}
bitrate_kbit=128

for tool in opusenc opusdec sox i686-w64-mingw32-gcc-posix /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool not found (run tools/setup-system.sh)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zebhost-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
zebhost="$root/zebhost"

# "WALL CPU" seconds of one run of the command (CPU: user + system of the process and its
# children), its output discarded; a failing run ends the bench.
time_once() {
  if ! /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/stderr"; then
    echo "bench: failed: $*" >&2
    tail -n 5 "$work/stderr" >&2
    exit 1
  fi
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median of column $1 of the "WALL CPU" lines in $2.
median_of() { cut -d' ' -f"$1" "$2" | median; }

# Prints one line: label, both medians of wall time and their ratio, and the ratio of the
# medians of CPU time (steadier on a busy machine). $1 label, then the two commands
# separated by '--'; runs alternate so that a slow spell of the machine hits both.
compare() {
  local label=$1; shift
  local a=() b=() seen=0 arg
  for arg in "$@"; do
    if [ "$arg" = -- ] && [ $seen -eq 0 ]; then seen=1; continue; fi
    if [ $seen -eq 0 ]; then a+=("$arg"); else b+=("$arg"); fi
  done
  time_once "${a[@]}" >/dev/null  # warm-up: page cache, Wine server
  time_once "${b[@]}" >/dev/null
  : >"$work/a.times"
  : >"$work/b.times"
  local i
  for ((i = 0; i < runs; i++)); do
    time_once "${a[@]}" >>"$work/a.times"
    time_once "${b[@]}" >>"$work/b.times"
  done
  awk -v l="$label" -v a="$(median_of 1 "$work/a.times")" -v b="$(median_of 1 "$work/b.times")" \
    -v ca="$(median_of 2 "$work/a.times")" -v cb="$(median_of 2 "$work/b.times")" \
    'BEGIN { printf "%-34s zebhost %6.3f s  opus-tools %6.3f s  ratio %.2fx  (CPU %.2fx)\n", l, a, b, a / b, ca / cb }'
}

absolute() { # label command...
  local label=$1; shift
  time_once "$@" >/dev/null
  : >"$work/times"
  local i
  for ((i = 0; i < runs; i++)); do time_once "$@" >>"$work/times"; done
  printf '%-34s %.3f s\n' "$label" "$(median_of 1 "$work/times")"
}

echo "making ${seconds} s stereo test signals (48000 and 44100 Hz) in $work" >&2
for rate in 48000 44100; do
  # Pink noise on the left, a sweep on the right: every band busy, like music, repeatable.
  sox -R -n -r $rate -b 16 -c 2 "$work/in$rate.wav" synth "$seconds" pinknoise sine 100-8000 vol 0.3
done
sox -R -n -r 48000 -b 16 -c 2 "$work/small.wav" synth 3 sine 440 vol 0.5
# Both decoders read the same file, made by the native encoder.
opusenc --quiet --bitrate $bitrate_kbit "$work/in48000.wav" "$work/ref.opus"
"$zebhost" encode "$work/small.wav" "$work/small.opus" >/dev/null

printf 'int main(void) { return 0; }\n' > "$work/trivial.c"
i686-w64-mingw32-gcc-posix -O2 "$work/trivial.c" -o "$work/trivial.exe"
source "$root/tools/wine-env.sh"

echo "median of $runs alternating runs, whole process:"
for rate in 48000 44100; do
  compare "decode to $rate Hz" \
    "$zebhost" decode "$work/ref.opus" "$work/z.wav" --rate $rate -- \
    opusdec --quiet --rate $rate "$work/ref.opus" "$work/o.wav"
done
for rate in 48000 44100; do
  compare "encode from $rate Hz, $bitrate_kbit kbit/s" \
    "$zebhost" encode "$work/in$rate.wav" "$work/z.opus" --bitrate $((bitrate_kbit * 1000)) -- \
    opusenc --quiet --bitrate $bitrate_kbit "$work/in$rate.wav" "$work/o.opus"
done
absolute "zebhost info, 3 s file (max 0.3 s)" "$zebhost" info "$work/small.opus"
absolute "trivial program under Wine" wine "$work/trivial.exe"
