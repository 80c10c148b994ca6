#!/usr/bin/env bash
# The module's Ogg Opus files against Debian's opus-tools, both ways:
#  - every file the module writes (mono and stereo, eight input rates, 1 to 4 bytes a
#    sample) passes opusinfo without a warning, decodes with opusdec to the input's
#    length at 48 kHz, and sounds like its input;
#  - files made by opusenc (mono, stereo, 5.1, two bitrates each) are read by the module
#    to opusdec's length and content, at host rates from 8 to 96 kHz and 1, 2 or 6
#    channels, also after seeks;
#  - 5.0 and 7.1 files decode by default to 5.1, 6.1 is refused with a message, and
#    chained files (different serial numbers and channel counts) decode whole; files
#    the module writes in separate runs join into chains that opusinfo accepts.
# Content is compared by "zebhost compare": the best alignment must be no shift at all
# and the signal-to-noise ratio after it above a floor, which fails for swapped
# channels or shifted audio (every channel carries a sweep of its own).
#   tests/zebhost/interop.sh [BUILD_BIN_DIR [SECTION...]]
# SECTION is one of SECTIONS below; without one, every section runs, one after the
# other. ctest runs each section as a test of its own, in parallel, each in a work folder
# of its own with the fixtures it needs.
set -euo pipefail
SECTIONS=(write-mono-low write-mono-high write-stereo-low write-stereo-high read-mono-low read-mono-high
  read-stereo-low read-stereo-high read-surround-low read-surround-high layouts chains)
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="${1:-$root/build/bin}"
shift $(($# > 0 ? 1 : 0))
selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=("${SECTIONS[@]}")
for section in "${selected[@]}"; do
  [[ " ${SECTIONS[*]} " == *" $section "* ]] ||
    { echo "interop: no section '$section'; sections: ${SECTIONS[*]}" >&2; exit 1; }
done
for tool in opusenc opusdec opusinfo sox soxi; do
  command -v "$tool" >/dev/null || { echo "interop: $tool is missing" >&2; exit 1; }
done
[ -f "$bin/zebhost.exe" ] || { echo "interop: no $bin/zebhost.exe; build zebhost first" >&2; exit 1; }

source "$root/tools/wine-env.sh"
zeb2_wine_prefix
zeb2_wine_server

work="$(mktemp -d "/tmp/zebhost-interop-$(IFS=-; echo "${selected[*]:0:2}").XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A copy of the program and its module: the build may change under a long run.
mkdir "$work/bin"
cp "$bin/zebhost.exe" "$bin"/*.dll "$work/bin/"
bin="$work/bin"

SECONDS_OF_AUDIO=2
# Sweeps per channel (sox synth), inside the band of the narrowest rate.
SWEEPS=("sine 300-2500" "sine 2200-400" "sine 500-1800" "sine 80-110" "sine 1500-700" "sine 900-2000"
  "sine 250-1200" "sine 1800-600")
# Alignment: search 10 ms either way; any shift fails.
MAX_LAG=480
LAG_TOLERANCE=0
# Floors, well below what the codec gives at these bitrates (writing 35 dB and more,
# reading 55 dB and more against opusdec) and far above swapped channels (-3 dB).
# Mixing channels down soft-clips, which opusdec's reference plus sox's linear mix
# does not (21 dB and more).
WRITE_MIN_SNR=25
READ_MIN_SNR=40
MIXED_MIN_SNR=15
# 8-bit output is coarse, truncated and centred on 127, not 128: about 25 dB for the
# stereo sweeps, 17 dB for the quieter six channels.
EIGHT_BIT_MIN_SNR=12
# Right after a seek the decoder and the converter start afresh, with nothing from
# before the seek, while opusdec decoded on: the first milliseconds differ (about 40 dB
# over the rest of the file).
SEEK_MIN_SNR=30

failures=0
cases=0

winpath() { zeb2_winpath "$1"; }
unixpath() { local p="${1#Z:}"; echo "${p//\\//}"; }
# Any one run that takes longer than this has hung.
RUN_LIMIT=120
# A command that writes a file and ends with 0 must have written it: a program that loses
# its Wine server in mid-call ends with 0. Such a run ends here with 125.
zebhost() {
  local status=0
  (cd "$bin" && timeout "$RUN_LIMIT" wine ./zebhost.exe "$@") || status=$?
  if [ "$status" -eq 0 ] && [[ "$1" == encode || "$1" == decode ]] && [ ! -f "$(unixpath "$3")" ]; then
    echo "interop: zebhost $1 ended with 0 but wrote no $3"
    return 125
  fi
  return "$status"
}
frames() { soxi -s "$1"; }

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# make_signal OUT.wav RATE CHANNELS BITS VOLUME
make_signal() {
  local out="$1" rate="$2" channels="$3" bits="$4" volume="$5" synth=()
  for ((c = 0; c < channels; ++c)); do synth+=(${SWEEPS[$c]}); done
  sox -D -n -r "$rate" -c "$channels" -b "$bits" "$out" synth "$SECONDS_OF_AUDIO" "${synth[@]}" vol "$volume"
}

# compare_content WHAT REF.wav TEST.wav MIN_SNR: zebhost's alignment and SNR figures.
compare_content() {
  local what="$1" ref="$2" test="$3" min="$4" report
  if ! report="$(zebhost compare "$(winpath "$ref")" "$(winpath "$test")" --max-lag "$MAX_LAG" \
      --lag-tolerance "$LAG_TOLERANCE" --min-snr "$min" 2>&1)"; then
    fail "$what: content"; echo "$report" | sed 's/^/    /'; return
  fi
  echo "ok   $what: $(echo "$report" | grep -o 'alignment: [-0-9]* frames' ), \
$(echo "$report" | grep -o 'SNR after alignment: [-0-9.]* dB')"
}

# The module writes; opusinfo checks, opusdec decodes.
check_written() {
  local channels="$1" rate="$2" bytes="$3"
  local what="write ${channels}ch ${rate}Hz $((bytes * 8))-bit"
  local dir="$work/w-$channels-$rate-$bytes"
  mkdir -p "$dir"
  cases=$((cases + 1))
  make_signal "$dir/in.wav" "$rate" "$channels" $((bytes * 8)) 0.3
  if ! zebhost encode "$(winpath "$dir/in.wav")" "$(winpath "$dir/out.opus")" >"$dir/encode.txt" 2>&1; then
    fail "$what: zebhost encode"; sed 's/^/    /' "$dir/encode.txt"; return
  fi
  if ! opusinfo "$dir/out.opus" >"$dir/info.txt" 2>&1 || grep -Eiq 'warn|error' "$dir/info.txt"; then
    fail "$what: opusinfo"; sed 's/^/    /' "$dir/info.txt"; return
  fi
  if ! opusdec --quiet --rate 48000 "$dir/out.opus" "$dir/dec.wav" >"$dir/dec.txt" 2>&1; then
    fail "$what: opusdec"; sed 's/^/    /' "$dir/dec.txt"; return
  fi
  local expected=$((SECONDS_OF_AUDIO * 48000)) got
  got="$(frames "$dir/dec.wav")"
  if [ "$got" != "$expected" ]; then
    fail "$what: opusdec gives $got frames at 48 kHz, the input is $expected"; return
  fi
  sox "$dir/in.wav" -e signed-integer -b 32 "$dir/ref48.wav" rate -v 48000
  compare_content "$what" "$dir/ref48.wav" "$dir/dec.wav" "$WRITE_MIN_SNR"
}

# The channel mixing the reader applies between the file's channels and the host's,
# as sox remix arguments (empty: none). Mixing at the signals' low levels is linear
# enough for the comparison.
remix_for() {
  case "$1-$2" in
    1-2) echo "remix -m 1 1" ;;
    1-6) echo "remix -m 0 0 1 0 0 0" ;;
    2-1) echo "remix -m 1v1,2v1" ;;
    2-6) echo "remix -m 1 2 0 0 0 0" ;;
    6-1) echo "remix -m 1v1,2v1,3v1,5v1,6v1" ;;
    6-2) echo "remix -m 1v1,3v0.7071,5v0.7071 2v1,3v0.7071,6v0.7071" ;;
    *) echo "" ;;
  esac
}

# opusenc writes; the module reads at the host's format, opusdec gives the reference.
check_read() {
  local file="$1" file_channels="$2" rate="$3" channels="$4" bytes="${5:-2}"
  local what="read $(basename "$file") as ${channels}ch ${rate}Hz $((bytes * 8))-bit"
  local dir="$work/r-$(basename "$file" .opus)-$rate-$channels-$bytes"
  mkdir -p "$dir"
  cases=$((cases + 1))
  if ! zebhost decode "$(winpath "$file")" "$(winpath "$dir/module.wav")" --rate "$rate" \
      --channels "$channels" --bytes "$bytes" >"$dir/decode.txt" 2>&1; then
    fail "$what: zebhost decode"; sed 's/^/    /' "$dir/decode.txt"; return
  fi
  local reference="${file%.opus}.dec.wav" opusdec_frames expected got
  opusdec_frames="$(frames "$reference")"
  expected=$(( (opusdec_frames * rate + 24000) / 48000 ))
  got="$(frames "$dir/module.wav")"
  if [ "$got" != "$expected" ]; then
    fail "$what: $got frames, opusdec gives $opusdec_frames at 48 kHz ($expected at $rate Hz)"
    return
  fi
  # shellcheck disable=SC2046
  sox "$reference" -e signed-integer -b 32 "$dir/ref.wav" $(remix_for "$file_channels" "$channels") rate -v "$rate"
  local floor="$READ_MIN_SNR"
  [ "$channels" -lt "$file_channels" ] && floor="$MIXED_MIN_SNR"
  [ "$bytes" = 1 ] && floor="$EIGHT_BIT_MIN_SNR"
  compare_content "$what" "$dir/ref.wav" "$dir/module.wav" "$floor"
}

# A seek to whole seconds, then reading on at a host rate: opusdec's output from that
# second, resampled to the rate.
check_seek() {
  local file="$1" seconds="$2" rate="${3:-48000}"
  local what="read $(basename "$file") at ${rate}Hz after a seek to ${seconds} s"
  local dir="$work/s-$(basename "$file" .opus)-$seconds-$rate"
  mkdir -p "$dir"
  cases=$((cases + 1))
  if ! zebhost decode "$(winpath "$file")" "$(winpath "$dir/module.wav")" --rate "$rate" \
      --seek "$seconds" >"$dir/decode.txt" 2>&1; then
    fail "$what: zebhost decode"; sed 's/^/    /' "$dir/decode.txt"; return
  fi
  sox "${file%.opus}.dec.wav" -e signed-integer -b 32 "$dir/ref48.wav" trim "$seconds"
  local expected got
  expected=$(( ($(frames "$dir/ref48.wav") * rate + 24000) / 48000 ))
  got="$(frames "$dir/module.wav")"
  if [ "$got" != "$expected" ]; then
    fail "$what: $got frames, opusdec gives $expected after the seek"; return
  fi
  sox "$dir/ref48.wav" "$dir/ref.wav" rate -v "$rate"
  compare_content "$what" "$dir/ref.wav" "$dir/module.wav" "$SEEK_MIN_SNR"
}

# expect_exit WHAT CODE FRAGMENT ARGS...: zebhost ends in time with that exit code and
# says the fragment (empty: anything) on its output.
expect_exit() {
  local what="$1" code="$2" fragment="$3" got=0
  shift 3
  cases=$((cases + 1))
  zebhost "$@" >"$work/exit.txt" 2>&1 || got=$?
  if [ "$got" != "$code" ]; then
    fail "$what: exit code $got, not $code"; sed 's/^/    /' "$work/exit.txt"; return
  fi
  if [ -n "$fragment" ] && ! grep -qF -- "$fragment" "$work/exit.txt"; then
    fail "$what: no '$fragment' in"; sed 's/^/    /' "$work/exit.txt"; return
  fi
  echo "ok   $what: exit $got"
}

# The module writes: every sample size for one channel count, at the low (up to 22050 Hz)
# or the high input rates.
check_written_all() {
local channels="$1" rates rate bytes
rates=(8000 11025 16000 22050)
[ "$2" = high ] && rates=(32000 44100 48000 96000)
echo "== files the module writes ($channels channel(s), $2 rates)"
for rate in "${rates[@]}"; do
  for bytes in 1 2 3 4; do
    check_written "$channels" "$rate" "$bytes"
  done
done
}
section_write_mono_low() { check_written_all 1 low; }
section_write_mono_high() { check_written_all 1 high; }
section_write_stereo_low() { check_written_all 2 low; }
section_write_stereo_high() { check_written_all 2 high; }

RATES=(8000 11025 16000 22050 32000 44100 48000 96000)
# name channels volume bitrates
SOURCES=("mono 1 0.2 48 96" "stereo 2 0.2 96 192" "surround 6 0.08 256 384")
# The row of SOURCES named $1.
source_row() {
  local source
  for source in "${SOURCES[@]}"; do
    [ "${source%% *}" = "$1" ] && { echo "$source"; return 0; }
  done
  echo "interop: no source '$1'" >&2
  exit 1
}
# make_source NAME: the fixtures of a source, once per work folder: NAME.wav and opusenc's
# files of it at both bitrates (NAME-KBPS.opus), each with opusdec's output beside it
# (NAME-KBPS.dec.wav).
make_source() {
  local name channels volume low high kbps file
  read -r name channels volume low high <<<"$(source_row "$1")"
  [ -f "$work/$name-$high.dec.wav" ] && return 0
  make_signal "$work/$name.wav" 48000 "$channels" 16 "$volume"
  for kbps in "$low" "$high"; do
    file="$work/$name-$kbps.opus"
    opusenc --quiet --bitrate "$kbps" "$work/$name.wav" "$file"
    opusdec --quiet --rate 48000 "$file" "${file%.opus}.dec.wav"
  done
}

# opusenc writes one source's file at its low or high bitrate; the module reads it.
check_read_all() {
local name channels volume low high kbps file rate other bytes
make_source "$1"
read -r name channels volume low high <<<"$(source_row "$1")"
kbps="$low"
[ "$2" = high ] && kbps="$high"
echo "== files opusenc writes ($name, $kbps kbit/s)"
file="$work/$name-$kbps.opus"
for rate in "${RATES[@]}"; do
  check_read "$file" "$channels" "$rate" "$channels"
done
# The other channel counts at the lowest, a middle and the highest rate.
for other in 1 2 6; do
  [ "$other" = "$channels" ] && continue
  for rate in 8000 44100 96000; do
    check_read "$file" "$channels" "$rate" "$other"
  done
done
# Other sample sizes at one rate.
for bytes in 1 3 4; do
  check_read "$file" "$channels" 44100 "$channels" "$bytes"
done
check_seek "$file" 1
if [ "$2" = high ]; then
  check_seek "$file" 1 44100
  check_seek "$file" 1 8000
fi
}
section_read_mono_low() { check_read_all mono low; }
section_read_mono_high() { check_read_all mono high; }
section_read_stereo_low() { check_read_all stereo low; }
section_read_stereo_high() { check_read_all stereo high; }
section_read_surround_low() { check_read_all surround low; }
section_read_surround_high() { check_read_all surround high; }

section_layouts() {
local layout name channels dir
make_source stereo
echo "== surround layouts the converters read or refuse"
# name channels: 5.0 gives 5.1 with a silent low-frequency channel; 7.1 gives 5.1 with
# the extra surrounds mixed in; 6.1 is read by no converter.
for layout in "five 5" "seven 7" "eight 8"; do
  read -r name channels <<<"$layout"
  make_signal "$work/$name.wav" 48000 "$channels" 16 0.08
  opusenc --quiet --bitrate 256 "$work/$name.wav" "$work/$name.opus"
  opusdec --quiet --rate 48000 "$work/$name.opus" "$work/$name.dec.wav"
done
dir="$work/five-default"
mkdir -p "$dir"
expect_exit "decode 5.0 by default" 0 "6 channel(s)" decode "$(winpath "$work/five.opus")" "$(winpath "$dir/module.wav")"
if [ -f "$dir/module.wav" ]; then
  [ "$(soxi -c "$dir/module.wav")" = 6 ] || fail "5.0 decodes to $(soxi -c "$dir/module.wav") channels"
  [ "$(frames "$dir/module.wav")" = "$(frames "$work/five.dec.wav")" ] ||
    fail "5.0: $(frames "$dir/module.wav") frames, opusdec gives $(frames "$work/five.dec.wav")"
  sox "$work/five.dec.wav" -e signed-integer -b 32 "$dir/ref.wav" remix -m 1 2 3 0 4 5
  compare_content "5.0 as 5.1" "$dir/ref.wav" "$dir/module.wav" "$READ_MIN_SNR"
fi
dir="$work/eight-default"
mkdir -p "$dir"
expect_exit "decode 7.1 by default" 0 "6 channel(s)" decode "$(winpath "$work/eight.opus")" "$(winpath "$dir/module.wav")"
if [ -f "$dir/module.wav" ]; then
  [ "$(soxi -c "$dir/module.wav")" = 6 ] || fail "7.1 decodes to $(soxi -c "$dir/module.wav") channels"
  [ "$(frames "$dir/module.wav")" = "$(frames "$work/eight.dec.wav")" ] ||
    fail "7.1: $(frames "$dir/module.wav") frames, opusdec gives $(frames "$work/eight.dec.wav")"
fi
expect_exit "decode 6.1" 2 "cannot decode 7-channel audio" decode "$(winpath "$work/seven.opus")" "$(winpath "$dir/seven.wav")"
[ ! -e "$dir/seven.wav" ] || fail "a refused decode left $dir/seven.wav"
expect_exit "decode 7.1 as 7.1" 2 "--channels may be 2 or 6" decode "$(winpath "$work/eight.opus")" "$(winpath "$dir/x.wav")" --channels 8
expect_exit "decode stereo as 7.1" 2 "--channels may be 1, 2, 3 or 6" decode "$(winpath "$work/stereo-96.opus")" "$(winpath "$dir/x.wav")" --channels 8
expect_exit "info of 7.1" 0 "the plug-in delivers: 6 channel(s) by default; --channels may be 2 or 6" info "$(winpath "$work/eight.opus")"
expect_exit "info of 6.1" 0 "the plug-in delivers: nothing" info "$(winpath "$work/seven.opus")"
[ ! -e "$dir/x.wav" ] || fail "a refused decode left $dir/x.wav"
}

section_chains() {
local dir chain_expected part
make_source mono
make_source stereo
echo "== chained files"
dir="$work/chain"
mkdir -p "$dir"
opusenc --quiet --serial 1111 "$work/mono.wav" "$dir/a.opus"
opusenc --quiet --serial 2222 "$work/stereo.wav" "$dir/b.opus"
cat "$dir/a.opus" "$dir/b.opus" >"$dir/chain.opus"
opusdec --quiet --rate 48000 "$dir/a.opus" "$dir/a.wav"
opusdec --quiet --rate 48000 "$dir/b.opus" "$dir/b.wav"
expect_exit "decode a mono+stereo chain" 0 "2 channel(s)" decode "$(winpath "$dir/chain.opus")" "$(winpath "$dir/chain.wav")"
chain_expected=$(( $(frames "$dir/a.wav") + $(frames "$dir/b.wav") ))
[ "$(frames "$dir/chain.wav")" = "$chain_expected" ] ||
  fail "chain: $(frames "$dir/chain.wav") frames, the links hold $chain_expected"
# Files written by the module in separate runs get serial numbers of their own.
make_signal "$dir/in.wav" 48000 2 16 0.3
for part in one two; do
  if ! zebhost encode "$(winpath "$dir/in.wav")" "$(winpath "$dir/$part.opus")" >"$dir/$part.txt" 2>&1; then
    fail "zebhost encode of the $part file to join"; sed 's/^/    /' "$dir/$part.txt"; return
  fi
done
cat "$dir/one.opus" "$dir/two.opus" >"$dir/written.opus"
cases=$((cases + 1))
if ! opusinfo "$dir/written.opus" >"$dir/info.txt" 2>&1 || grep -Eiq 'warn|error|illegal' "$dir/info.txt"; then
  fail "opusinfo of two written files joined"; sed 's/^/    /' "$dir/info.txt"
else
  echo "ok   opusinfo of two written files joined"
fi
opusdec --quiet --rate 48000 "$dir/written.opus" "$dir/written.wav" >/dev/null 2>&1 || true
[ "$(frames "$dir/written.wav" 2>/dev/null || echo 0)" = $((2 * SECONDS_OF_AUDIO * 48000)) ] ||
  fail "opusdec decodes $(frames "$dir/written.wav" 2>/dev/null || echo 0) frames of the joined files"
}

for section in "${selected[@]}"; do
  "section_${section//-/_}"
done

# No command leaves a partial output file anywhere, whatever it ended with.
cases=$((cases + 1))
left="$(find "$work" -name '*.zebhost-part')"
if [ -n "$left" ]; then
  fail "partial output files left:"; echo "$left" | sed 's/^/    /'
else
  echo "ok   no partial output file in $work"
fi

echo "== $cases cases, $failures failed"
[ "$failures" -eq 0 ]
