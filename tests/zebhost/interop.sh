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
# The sections list their checks and the steps that make fixtures first; then each runs
# in a subshell of its own and ends with one verdict. A check that stops before its
# verdict (a command that fails, a count that is not a number) fails by its name, and the
# run fails unless it reached a verdict for every check it lists.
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

work="$(zeb2_work_folder "zebhost-interop-$(IFS=-; echo "${selected[*]:0:2}")")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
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

winpath() { zeb2_winpath "$1"; }
unixpath() { local p="${1#Z:}"; echo "${p//\\//}"; }
# Any one run that takes longer than this has hung.
RUN_LIMIT=120
# A command that writes a file and ends with 0 must have written it: a program that loses
# its Wine server in mid-call ends with 0. Such a run ends here with 125.
zebhost() {
  local status=0
  # Under tools/test.sh, a program started after the run's server has gone would start
  # a server of its own.
  zeb2_wine_server || return 125
  (cd "$bin" && timeout "$RUN_LIMIT" wine ./zebhost.exe "$@") || status=$?
  if [ "$status" -eq 0 ] && [[ "$1" == encode || "$1" == decode ]] && [ ! -f "$(unixpath "$3")" ]; then
    echo "interop: zebhost $1 ended with 0 but wrote no $3"
    return 125
  fi
  return "$status"
}
# The verdict of the check that runs: its first "pass" or "fail" (a file, as each check
# runs in a subshell).
verdict="$work/verdict"
pass() {
  echo "ok   $*"
  [ -s "$verdict" ] || echo ok >"$verdict"
}
fail() {
  echo "FAIL $*"
  [ -s "$verdict" ] || echo FAIL >"$verdict"
}

# frames VARIABLE FILE WHAT: the length of a WAV file in frames; anything but a number
# (no file, nothing said) fails the check WHAT.
frames() {
  local count
  count="$(soxi -s "$2" 2>/dev/null)" || true
  if ! [[ "$count" =~ ^[0-9]+$ ]]; then
    fail "$3: no frame count of $2 (soxi says '$count')"
    return 1
  fi
  printf -v "$1" %s "$count"
}

# make_signal OUT.wav RATE CHANNELS BITS VOLUME
make_signal() {
  local out="$1" rate="$2" channels="$3" bits="$4" volume="$5" synth=()
  for ((c = 0; c < channels; ++c)); do synth+=(${SWEEPS[$c]}); done
  sox -D -n -r "$rate" -c "$channels" -b "$bits" "$out" synth "$SECONDS_OF_AUDIO" "${synth[@]}" vol "$volume"
}

# compare_content WHAT REF.wav TEST.wav MIN_SNR: zebhost's alignment and SNR figures. A
# compare that ends with 0 without them compared nothing (Wine ends a program that loses
# its server with 0).
compare_content() {
  local what="$1" ref="$2" test="$3" min="$4" report alignment snr
  if ! report="$(zebhost compare "$(winpath "$ref")" "$(winpath "$test")" --max-lag "$MAX_LAG" \
      --lag-tolerance "$LAG_TOLERANCE" --min-snr "$min" 2>&1)"; then
    fail "$what: content"; echo "$report" | sed 's/^/    /'; return
  fi
  alignment="$(echo "$report" | grep -o 'alignment: [-0-9]* frames' || true)"
  snr="$(echo "$report" | grep -o 'SNR after alignment: [-0-9.]* dB' || true)"
  if [ -z "$alignment" ] || [ -z "$snr" ]; then
    fail "$what: zebhost compare ended with 0 without its figures"; echo "$report" | sed 's/^/    /'
    return
  fi
  pass "$what: $alignment, $snr"
}


# The module writes; opusinfo checks, opusdec decodes.
check_written() {
  local what="$1" channels="$2" rate="$3" bytes="$4"
  local dir="$work/w-$channels-$rate-$bytes" expected=$((SECONDS_OF_AUDIO * 48000)) got
  mkdir -p "$dir"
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
  frames got "$dir/dec.wav" "$what" || return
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
  local what="$1" file="$2" file_channels="$3" rate="$4" channels="$5" bytes="$6"
  local dir="$work/r-$(basename "$file" .opus)-$rate-$channels-$bytes"
  mkdir -p "$dir"
  if ! zebhost decode "$(winpath "$file")" "$(winpath "$dir/module.wav")" --rate "$rate" \
      --channels "$channels" --bytes "$bytes" >"$dir/decode.txt" 2>&1; then
    fail "$what: zebhost decode"; sed 's/^/    /' "$dir/decode.txt"; return
  fi
  local reference="${file%.opus}.dec.wav" opusdec_frames expected got
  frames opusdec_frames "$reference" "$what" || return
  expected=$(( (opusdec_frames * rate + 24000) / 48000 ))
  frames got "$dir/module.wav" "$what" || return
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
  local what="$1" file="$2" seconds="$3" rate="$4"
  local dir="$work/s-$(basename "$file" .opus)-$seconds-$rate"
  mkdir -p "$dir"
  if ! zebhost decode "$(winpath "$file")" "$(winpath "$dir/module.wav")" --rate "$rate" \
      --seek "$seconds" >"$dir/decode.txt" 2>&1; then
    fail "$what: zebhost decode"; sed 's/^/    /' "$dir/decode.txt"; return
  fi
  sox "${file%.opus}.dec.wav" -e signed-integer -b 32 "$dir/ref48.wav" trim "$seconds"
  local reference expected got
  frames reference "$dir/ref48.wav" "$what" || return
  expected=$(( (reference * rate + 24000) / 48000 ))
  frames got "$dir/module.wav" "$what" || return
  if [ "$got" != "$expected" ]; then
    fail "$what: $got frames, opusdec gives $expected after the seek"; return
  fi
  sox "$dir/ref48.wav" "$dir/ref.wav" rate -v "$rate"
  compare_content "$what" "$dir/ref.wav" "$dir/module.wav" "$SEEK_MIN_SNR"
}

# exits_as WHAT CODE FRAGMENT ARGS...: whether zebhost ends in time with that exit code and
# says the fragment (empty: anything) on its output (in $work/exit.txt); a command that
# fails leaves no output file. Fails WHAT if not.
exits_as() {
  local what="$1" code="$2" fragment="$3" got=0
  shift 3
  zebhost "$@" >"$work/exit.txt" 2>&1 || got=$?
  if [ "$got" != "$code" ]; then
    fail "$what: exit code $got, not $code"; sed 's/^/    /' "$work/exit.txt"; return 1
  fi
  if [ -n "$fragment" ] && ! grep -qF -- "$fragment" "$work/exit.txt"; then
    fail "$what: no '$fragment' in"; sed 's/^/    /' "$work/exit.txt"; return 1
  fi
  if [ "$code" != 0 ] && [[ "$1" == encode || "$1" == decode ]] && [ -e "$(unixpath "$3")" ]; then
    fail "$what: a refused $1 left $(unixpath "$3")"; return 1
  fi
}
expect_exit() {
  exits_as "$@" || return 0
  pass "$1: exit $2"
}

# The module writes: every sample size for one channel count, at the low (up to 22050 Hz)
# or the high input rates.
plan_written() {
  local channels="$1" rates rate bytes
  rates=(8000 11025 16000 22050)
  [ "$2" = high ] && rates=(32000 44100 48000 96000)
  step heading echo "== files the module writes ($channels channel(s), $2 rates)"
  for rate in "${rates[@]}"; do
    for bytes in 1 2 3 4; do
      check "write ${channels}ch ${rate}Hz $((bytes * 8))-bit" check_written "$channels" "$rate" "$bytes"
    done
  done
}
section_write_mono_low() { plan_written 1 low; }
section_write_mono_high() { plan_written 1 high; }
section_write_stereo_low() { plan_written 2 low; }
section_write_stereo_high() { plan_written 2 high; }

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

# plan_read_check FILE FILE_CHANNELS RATE CHANNELS BYTES
plan_read_check() {
  check "read $(basename "$1") as ${4}ch ${3}Hz $(($5 * 8))-bit" check_read "$@"
}
# opusenc writes one source's file at its low or high bitrate; the module reads it.
plan_read() {
  local name channels volume low high kbps file rate rates other bytes
  read -r name channels volume low high <<<"$(source_row "$1")"
  kbps="$low"
  [ "$2" = high ] && kbps="$high"
  step "the $name fixtures" make_source "$name"
  step heading echo "== files opusenc writes ($name, $kbps kbit/s)"
  file="$work/$name-$kbps.opus"
  for rate in "${RATES[@]}"; do
    plan_read_check "$file" "$channels" "$rate" "$channels" 2
  done
  # The other channel counts at the lowest, a middle and the highest rate.
  for other in 1 2 6; do
    [ "$other" = "$channels" ] && continue
    for rate in 8000 44100 96000; do
      plan_read_check "$file" "$channels" "$rate" "$other" 2
    done
  done
  # Other sample sizes at one rate.
  for bytes in 1 3 4; do
    plan_read_check "$file" "$channels" 44100 "$channels" "$bytes"
  done
  rates=(48000)
  [ "$2" = high ] && rates+=(44100 8000)
  for rate in "${rates[@]}"; do
    check "read $(basename "$file") at ${rate}Hz after a seek to 1 s" check_seek "$file" 1 "$rate"
  done
}
section_read_mono_low() { plan_read mono low; }
section_read_mono_high() { plan_read mono high; }
section_read_stereo_low() { plan_read stereo low; }
section_read_stereo_high() { plan_read stereo high; }
section_read_surround_low() { plan_read surround low; }
section_read_surround_high() { plan_read surround high; }

# The surround layouts opusenc writes, each with opusdec's output beside it: name channels.
LAYOUTS=("five 5" "seven 7" "eight 8")
make_layouts() {
  local layout name channels
  for layout in "${LAYOUTS[@]}"; do
    read -r name channels <<<"$layout"
    make_signal "$work/$name.wav" 48000 "$channels" 16 0.08
    opusenc --quiet --bitrate 256 "$work/$name.wav" "$work/$name.opus"
    opusdec --quiet --rate 48000 "$work/$name.opus" "$work/$name.dec.wav"
  done
}

# check_layout WHAT NAME [REMIX...]: the module decodes NAME.opus by default to 5.1 of
# opusdec's length; with sox remix arguments from opusdec's channels to 5.1, also to
# opusdec's content.
check_layout() {
  local what="$1" name="$2" dir="$work/$2-default" channels got expected
  shift 2
  mkdir -p "$dir"
  exits_as "$what" 0 "6 channel(s)" decode "$(winpath "$work/$name.opus")" "$(winpath "$dir/module.wav")" ||
    return 0
  channels="$(soxi -c "$dir/module.wav" 2>/dev/null)" || true
  [ "$channels" = 6 ] || { fail "$what: $channels channels, not 6"; return; }
  frames got "$dir/module.wav" "$what" || return
  frames expected "$work/$name.dec.wav" "$what" || return
  [ "$got" = "$expected" ] || { fail "$what: $got frames, opusdec gives $expected"; return; }
  if [ $# -eq 0 ]; then
    pass "$what: 6 channels, $got frames"
    return
  fi
  sox "$work/$name.dec.wav" -e signed-integer -b 32 "$dir/ref.wav" remix -m "$@"
  compare_content "$what" "$dir/ref.wav" "$dir/module.wav" "$READ_MIN_SNR"
}

section_layouts() {
  local dir="$work/refused"
  step "the stereo fixtures" make_source stereo
  step heading echo "== surround layouts the converters read or refuse"
  # 5.0 gives 5.1 with a silent low-frequency channel; 7.1 gives 5.1 with the extra
  # surrounds mixed in; 6.1 is read by no converter.
  step "the surround layouts" make_layouts
  step "a folder for refused outputs" mkdir -p "$dir"
  check "decode 5.0 by default" check_layout five 1 2 3 0 4 5
  check "decode 7.1 by default" check_layout eight
  check "decode 6.1" expect_exit 2 "cannot decode 7-channel audio" \
    decode "$(winpath "$work/seven.opus")" "$(winpath "$dir/seven.wav")"
  check "decode 7.1 as 7.1" expect_exit 2 "--channels may be 2 or 6" \
    decode "$(winpath "$work/eight.opus")" "$(winpath "$dir/x.wav")" --channels 8
  check "decode stereo as 7.1" expect_exit 2 "--channels may be 1, 2, 3 or 6" \
    decode "$(winpath "$work/stereo-96.opus")" "$(winpath "$dir/x.wav")" --channels 8
  check "info of 7.1" expect_exit 0 "the plug-in delivers: 6 channel(s) by default; --channels may be 2 or 6" \
    info "$(winpath "$work/eight.opus")"
  check "info of 6.1" expect_exit 0 "the plug-in delivers: nothing" info "$(winpath "$work/seven.opus")"
}

# Two opusenc files of different serial numbers and channel counts joined, and two files
# the module wrote in separate runs.
make_chain() {
  local dir="$work/chain"
  mkdir -p "$dir"
  opusenc --quiet --serial 1111 "$work/mono.wav" "$dir/a.opus"
  opusenc --quiet --serial 2222 "$work/stereo.wav" "$dir/b.opus"
  cat "$dir/a.opus" "$dir/b.opus" >"$dir/chain.opus"
  opusdec --quiet --rate 48000 "$dir/a.opus" "$dir/a.wav"
  opusdec --quiet --rate 48000 "$dir/b.opus" "$dir/b.wav"
  make_signal "$dir/in.wav" 48000 2 16 0.3
}
check_chain() {
  local what="$1" dir="$work/chain" first second got
  exits_as "$what" 0 "2 channel(s)" decode "$(winpath "$dir/chain.opus")" "$(winpath "$dir/chain.wav")" ||
    return 0
  frames first "$dir/a.wav" "$what" || return
  frames second "$dir/b.wav" "$what" || return
  frames got "$dir/chain.wav" "$what" || return
  if [ "$got" != $((first + second)) ]; then
    fail "$what: $got frames, the links hold $((first + second))"; return
  fi
  pass "$what: $got frames"
}
# Files written by the module in separate runs get serial numbers of their own.
check_joined_info() {
  local what="$1" dir="$work/chain" part
  for part in one two; do
    if ! zebhost encode "$(winpath "$dir/in.wav")" "$(winpath "$dir/$part.opus")" >"$dir/$part.txt" 2>&1; then
      fail "$what: zebhost encode of the $part file"; sed 's/^/    /' "$dir/$part.txt"; return
    fi
  done
  cat "$dir/one.opus" "$dir/two.opus" >"$dir/written.opus"
  if ! opusinfo "$dir/written.opus" >"$dir/info.txt" 2>&1 || grep -Eiq 'warn|error|illegal' "$dir/info.txt"; then
    fail "$what"; sed 's/^/    /' "$dir/info.txt"; return
  fi
  pass "$what"
}
check_joined_decode() {
  local what="$1" dir="$work/chain" got
  [ -f "$dir/written.opus" ] || { fail "$what: the module wrote no files to join"; return; }
  if ! opusdec --quiet --rate 48000 "$dir/written.opus" "$dir/written.wav" >"$dir/dec.txt" 2>&1; then
    fail "$what: opusdec"; sed 's/^/    /' "$dir/dec.txt"; return
  fi
  frames got "$dir/written.wav" "$what" || return
  if [ "$got" != $((2 * SECONDS_OF_AUDIO * 48000)) ]; then
    fail "$what: $got frames, the files hold $((2 * SECONDS_OF_AUDIO * 48000))"; return
  fi
  pass "$what: $got frames"
}

section_chains() {
  step "the mono fixtures" make_source mono
  step "the stereo fixtures" make_source stereo
  step heading echo "== chained files"
  step "the chained files" make_chain
  check "decode a mono+stereo chain" check_chain
  check "opusinfo of two written files joined" check_joined_info
  check "opusdec decodes two written files joined" check_joined_decode
}

# No command leaves a partial output file anywhere, whatever it ended with.
check_no_partial_files() {
  local what="$1" left
  left="$(find "$work" -name '*.zebhost-part')"
  if [ -n "$left" ]; then
    fail "$what:"; echo "$left" | sed 's/^/    /'; return
  fi
  pass "$what in $work"
}

# The plan: each entry's kind ("check" or "step"), name and command (quoted for eval).
plan_kinds=()
plan_names=()
plan_commands=()
# check NAME FUNCTION ARGS...: a check; FUNCTION is called with NAME before ARGS and gives
# one verdict (pass or fail).
check() {
  plan_kinds+=(check)
  plan_names+=("$1")
  plan_commands+=("$(printf '%q ' "$2" "$1" "${@:3}")")
}
# step NAME COMMAND ARGS...: a command that makes what the checks after it need.
step() {
  plan_kinds+=(step)
  plan_names+=("$1")
  plan_commands+=("$(printf '%q ' "${@:2}")")
}

# Every section the script defines is one of SECTIONS: ctest makes its entries from that
# line, so a section missing there would never run.
for function in $(compgen -A function section_); do
  name="${function#section_}"
  [[ " ${SECTIONS[*]} " == *" ${name//_/-} "* ]] ||
    { echo "interop: $function is not in SECTIONS, so no test runs it" >&2; exit 1; }
done

planned_sections=0
for section in "${selected[@]}"; do
  "section_${section//-/_}"
  planned_sections=$((planned_sections + 1))
done
check "no partial output file" check_no_partial_files
planned=0
for kind in "${plan_kinds[@]}"; do
  if [ "$kind" = check ]; then planned=$((planned + 1)); fi
done

# Runs entry $1 of the plan in a subshell that stops at its first failing command, and
# counts its verdict: none (the check stopped before it) fails by the check's name.
verdicts=0
run_entry() {
  local kind="${plan_kinds[$1]}" name="${plan_names[$1]}" status=0 said
  rm -f "$verdict"
  set +e
  (
    set -e
    eval "${plan_commands[$1]}"
  )
  status=$?
  set -e
  if [ "$kind" = step ]; then
    if [ "$status" -ne 0 ]; then
      echo "FAIL $name: ended with status $status"
      failures=$((failures + 1))
    fi
    return 0
  fi
  verdicts=$((verdicts + 1))
  said="$(cat "$verdict" 2>/dev/null || true)"
  if [ "$said" = ok ] && [ "$status" -eq 0 ]; then return 0; fi
  if [ "$said" = ok ]; then
    echo "FAIL $name: ended with status $status after it passed"
  elif [ "$said" != FAIL ]; then
    echo "FAIL $name: ended with status $status before its verdict"
  fi
  failures=$((failures + 1))
}
for ((entry = 0; entry < ${#plan_kinds[@]}; ++entry)); do
  run_entry "$entry"
done

echo "== $verdicts of $planned checks run, $failures failed"
if [ "$planned_sections" -ne ${#selected[@]} ] || [ "$verdicts" -ne "$planned" ]; then
  echo "FAIL the script stopped on the way: $planned_sections of ${#selected[@]} sections listed," \
    "$verdicts of $planned checks run"
  exit 1
fi
[ "$failures" -eq 0 ]
