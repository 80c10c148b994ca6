#!/usr/bin/env bash
# The command-line host on runs that go wrong: inputs it cannot use, outputs it must not
# or cannot write, a disk that fills up, and runs interrupted or killed on the way. Each
# row gives what it checks, the command, its exit status, a fragment of what it says, and
# the files that must and must not exist afterwards. Every run that fails leaves every
# file that was there before as it was.
#
# Rows run zebhost.exe under Wine with Windows paths ("exe"), or the ./zebhost script
# with the Unix paths a user types, relative to the folder of the fixtures ("script").
#   tests/zebhost/host_cases.sh [BUILD_BIN_DIR [PART]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bin="${1:-$root/build/bin}"
for tool in opusenc sox setsid; do
  command -v "$tool" >/dev/null || { echo "host_cases: $tool is missing" >&2; exit 1; }
done
[ -f "$bin/zebhost.exe" ] || { echo "host_cases: no $bin/zebhost.exe; build zebhost first" >&2; exit 1; }

source "$root/tools/wine-env.sh"
zeb2_wine_prefix
zeb2_wine_server

work="$(zeb2_work_folder zebhost-cases)"
full="$work/full"
cleanup() {
  umount "$full" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A copy of the program and its module: the build may change under a long run. The
# script runs from a root of its own that holds that copy, marked as built, so that it
# neither builds nor runs the build's own program.
script_root="$work/root"
mkdir -p "$script_root/build/bin"
cp "$bin/zebhost.exe" "$bin"/*.dll "$script_root/build/bin/"
bin="$script_root/build/bin"
cp "$root/zebhost" "$script_root/zebhost"
for item in CMakeLists.txt cmake vemo zeb2 host tools; do ln -s "$root/$item" "$script_root/$item"; done
ln -s "$root/build/zeb2-deps.cmake" "$script_root/build/zeb2-deps.cmake"
touch "$script_root/build/.zebhost-built"
export ZEB2_WINEPREFIX="$WINEPREFIX"

# The fixtures, and where every row runs.
d="$work/files"
mkdir -p "$d"
w() { zeb2_winpath "$d/$1"; }

# Any one run that takes longer than this has hung.
RUN_LIMIT=120
# Under tools/test.sh, a program started after the run's server has gone would start a
# server of its own.
exe() { zeb2_wine_server && (cd "$bin" && timeout "$RUN_LIMIT" wine ./zebhost.exe "$@"); }
script() { (cd "$d" && timeout "$RUN_LIMIT" "$script_root/zebhost" "$@"); }
# As run from cron, a container or a bare ssh session, without a UTF-8 locale.
in_c_locale() { LC_ALL=C LANG=C "$@"; }

# interrupted SIGNAL TARGET WATCH exe|script ARGS...: starts the command in a session of
# its own, waits until it has written to WATCH, then sends the signal to the whole session
# ("group", as a terminal's Ctrl-C or timeout do), to the command's own process
# ("command") or to the Windows program alone ("program").
interrupted() {
  local signal="$1" target="$2" watch="$3" kind="$4" pid sid status=0
  shift 4
  zeb2_wine_server || return 125
  if [ "$kind" = exe ]; then
    (cd "$bin" && exec setsid env --default-signal=INT,QUIT wine ./zebhost.exe "$@") &
  else
    (cd "$d" && exec setsid env --default-signal=INT,QUIT "$script_root/zebhost" "$@") &
  fi
  pid=$!
  for ((i = 0; i < 600; ++i)); do
    [ -s "$d/$watch" ] && break
    sleep 0.1
  done
  sleep 0.3
  case "$target" in
    group) kill "-$signal" -- "-$pid" ;;
    command) kill "-$signal" "$pid" ;;
    program) kill "-$signal" "$(ps -o pid=,args= -s "$pid" | awk '/zebhost\.exe/ { print $1; exit }')" ;;
  esac
  wait "$pid" || status=$?
  return "$status"
}

# Every row counts as a case when it starts and as a verdict when it passes or fails: a row
# that stops on the way leaves the two apart, and the run fails.
failures=0
cases=0
verdicts=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
  verdicts=$((verdicts + 1))
}
pass() {
  echo "ok   $*"
  verdicts=$((verdicts + 1))
}

# What every file under the fixtures is: name, size, inode and time of change.
snapshot() { find "$d" -type f -printf '%P %s %i %T@\n' 2>/dev/null | sort; }

# Whether the path (relative to the fixtures; a pattern may match several) is absent,
# allowing a killed program's watcher a moment to remove its partial file.
absent() {
  for ((i = 0; i < 50; ++i)); do
    compgen -G "$d/$1" >/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# row WHAT STATUS FRAGMENT MUST_EXIST MUST_NOT_EXIST COMMAND ARGS...
# FRAGMENT empty: anything; the file lists are names under the fixtures separated by
# spaces, patterns allowed in MUST_NOT_EXIST.
row() {
  local what="$1" status="$2" fragment="$3" exist="$4" absent_files="$5" got=0 before file
  shift 5
  cases=$((cases + 1))
  before="$(snapshot)"
  "$@" >"$work/out.txt" 2>&1 || got=$?
  if [ "$got" != "$status" ]; then
    fail "$what: exit status $got, not $status"; sed 's/^/    /' "$work/out.txt"; return
  fi
  if [ -n "$fragment" ] && ! grep -qF -- "$fragment" "$work/out.txt"; then
    fail "$what: no '$fragment' in"; sed 's/^/    /' "$work/out.txt"; return
  fi
  for file in $exist; do
    [ -e "$d/$file" ] || { fail "$what: $file is missing"; return; }
  done
  for file in $absent_files; do
    absent "$file" || { fail "$what: $(compgen -G "$d/$file" | head -1) is left"; return; }
  done
  if [ "$got" != 0 ] && [ "$(snapshot)" != "$before" ]; then
    fail "$what: a failed run changed files:"
    diff <(echo "$before") <(snapshot) | sed 's/^/    /'
    return
  fi
  pass "$what: exit $got"
}

# A WAV header of integer PCM: wav_header RATE CHANNELS BITS DATA_BYTES.
wav_header() {
  python3 - "$@" <<'EOF'
import struct, sys
rate, channels, bits, data = map(int, sys.argv[1:])
block = channels * bits // 8
sys.stdout.buffer.write(b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt " +
    struct.pack("<IHHIIHH", 16, 1, channels, rate, (rate * block) & 0xFFFFFFFF, block, bits) +
    b"data" + struct.pack("<I", data))
EOF
}

sweep() { # sweep OUT.wav CHANNELS SECONDS
  local synth=() tones=("sine 300-2500" "sine 2200-400" "sine 500-1800" "sine 80-110" "sine 1500-700" "sine 900-2000")
  for ((c = 0; c < $2; ++c)); do synth+=(${tones[$c]}); done
  sox -D -n -r 48000 -c "$2" -b 16 "$d/$1" synth "$3" "${synth[@]}" vol 0.1
}
sweep mono.wav 1 2
sweep stereo.wav 2 2
sweep three.wav 3 1
sweep surround.wav 6 1
opusenc --quiet --bitrate 48 "$d/mono.wav" "$d/mono-48.opus"
opusenc --quiet --bitrate 96 "$d/stereo.wav" "$d/stereo-96.opus"
: >"$d/empty.opus"
head -c 3000 "$d/stereo-96.opus" >"$d/cut.opus"
cp "$d/stereo-96.opus" "$d/same.opus"
cp "$d/stereo.wav" "$d/same.wav"
ln "$d/same.opus" "$d/hardlink.opus"
ln -s same.opus "$d/symlink.opus"
mkdir -p "$d/sub" "$d/folder.opus" "$d/folder.wav"
cp "$d/mono-48.opus" "$d/locked.opus"
chmod 444 "$d/locked.opus"
{ wav_header 4000000000 2 16 16; head -c 16 /dev/zero; } >"$d/fast.wav"
# Cut off after 50001 of its 384044 bytes, as a recorder that crashed leaves it.
head -c 50001 "$d/stereo.wav" >"$d/crashed.wav"
# An hour of silent mono at 48 kHz (345 MB each), as sparse files.
for name in hour-a hour-b; do
  wav_header 48000 1 16 $((3600 * 48000 * 2)) >"$d/$name.wav"
  truncate -s $((44 + 3600 * 48000 * 2)) "$d/$name.wav"
done
long_name="$(printf 'n%.0s' {1..246}).opus"
# Names Unix takes and Windows paths cannot hold: the program would find no such file.
mkdir -p "$d/odd|folder"
cp "$d/mono.wav" "$d/smørrebrød 日本.wav"
# A named pipe: the reader seeks and opens its file more than once; a pipe has no writer
# after the first read and no length.
mkfifo "$d/pipe.wav" "$d/pipe.opus"
for name in 'what?.wav' 'a*b.wav' 'say "hi".wav' 'back\slash.wav' '<angle>.wav' 'odd|folder/mono.wav'; do
  cp "$d/mono.wav" "$d/$name"
done

# PART picks the rows: "refusals" (every run that must be refused or must fail), or
# "interrupted" (runs interrupted or killed on the way); ctest runs each as a test of its
# own, beside the other. Without one, both run.
part="${2:-all}"
case "$part" in
  all | refusals | interrupted) ;;
  *) echo "host_cases: no part '$part'" >&2; exit 2 ;;
esac
runs() { [ "$part" = all ] || [ "$part" = "$1" ]; }

# The rows and the summary are one command: an error of bash's own (an expansion that
# fails) leaves the command it is in, not the script, and so ends the script here, failed,
# with the rows after it never run.
{

if runs refusals; then
echo "== commands on inputs they cannot use"
row "decode a missing file" 2 "no such file" "" "o.wav" exe decode "$(w absent.opus)" "$(w o.wav)"
row "decode an empty file" 2 "refused" "" "o.wav" exe decode "$(w empty.opus)" "$(w o.wav)"
row "decode a WAV file" 2 "refused" "" "o.wav" exe decode "$(w mono.wav)" "$(w o.wav)"
row "decode a cut file" 2 "refused" "" "cut.wav" exe decode "$(w cut.opus)" "$(w cut.wav)"
row "info of a WAV file" 2 "not an Ogg Opus file" "" "" exe info "$(w mono.wav)"
row "info of an empty file" 2 "not an Ogg Opus file" "" "" exe info "$(w empty.opus)"
row "encode an Opus file" 2 "unreadable WAV file" "" "o.opus" exe encode "$(w mono-48.opus)" "$(w o.opus)"
row "encode an empty file" 2 "unreadable WAV file" "" "o.opus" exe encode "$(w empty.opus)" "$(w o.opus)"
row "encode six channels" 2 "encode takes 1 or 2 channels; surround.wav has 6" "" "o.opus" \
  script encode surround.wav o.opus
row "encode three channels" 2 "encode takes 1 or 2 channels; $(w three.wav) has 3" "" "o.opus" \
  exe encode "$(w three.wav)" "$(w o.opus)"
row "compare Opus files" 2 "unreadable WAV file" "" "" exe compare "$(w mono-48.opus)" "$(w mono-48.opus)"
row "compare different formats" 2 "cannot compare" "" "" exe compare "$(w mono.wav)" "$(w stereo.wav)"
row "an unknown command" 2 "unknown command" "" "" exe play "$(w mono.wav)"
row "a bit rate below the writer's" 0 "encoded at 6000 bit/s" "low.opus" "" \
  exe encode "$(w mono.wav)" "$(w low.opus)" --bitrate 500
row "a WAV rate of 4000000000 Hz" 2 "a sample rate of 4000000000 Hz; the host reads 1 to 768000 Hz" \
  "" "o.opus" script encode fast.wav o.opus
row "a WAV cut short is encoded as far as it goes" 0 \
  "crashed.wav: the data chunk declares 384000 bytes but only 49957 follow; 334044 bytes (1.740 s) are missing" \
  "crashed.opus" "" script encode crashed.wav crashed.opus
row "compare two hour-long WAV files" 0 "compared hour-a.wav with hour-b.wav" "" "" \
  script compare hour-a.wav hour-b.wav

echo "== seeks"
row "a seek to the end" 2 "cannot seek to 2 s in mono-48.opus: the file is 2.0 s long" "" "late.wav" \
  script decode mono-48.opus late.wav --seek 2
row "a seek past the end" 2 "the file is 2.0 s long" "" "late.wav" \
  exe decode "$(w mono-48.opus)" "$(w late.wav)" --seek 60
row "a seek far past the end" 2 "cannot seek to 1000 s in $(w mono-48.opus): the file is 2.0 s long" \
  "" "late.wav" exe decode "$(w mono-48.opus)" "$(w late.wav)" --seek 1000
row "a seek to a fraction of a second" 2 "--seek takes whole seconds" "" "late.wav" \
  exe decode "$(w mono-48.opus)" "$(w late.wav)" --seek 1.5
row "a seek to infinity" 2 "--seek takes whole seconds" "" "late.wav" \
  exe decode "$(w mono-48.opus)" "$(w late.wav)" --seek inf
row "a seek inside the file" 0 "decoded" "early.wav" "" \
  exe decode "$(w mono-48.opus)" "$(w early.wav)" --seek 1

echo "== outputs that must not or cannot be written"
row "decode onto its input" 2 "same.opus is the input file same.opus" "same.opus" "*.zebhost-part" \
  script decode same.opus same.opus
row "decode onto its input spelled otherwise" 2 "is the input file" "same.opus" "sub/*.zebhost-part" \
  script decode same.opus sub/../same.opus
row "decode onto a hard link of its input" 2 "hardlink.opus is the input file same.opus" "same.opus" "" \
  script decode same.opus hardlink.opus
row "decode onto a symbolic link to its input" 2 "is the input file" "same.opus" "" \
  script decode same.opus symlink.opus
row "encode onto its input" 2 "is the input file" "same.wav" "*.zebhost-part" \
  exe encode "$(w same.wav)" "$(w same.wav)"
row "compare a file with itself" 2 "same.wav and same.wav are the same file" "" "" \
  script compare same.wav same.wav
row "encode onto a read-only file" 2 "cannot replace locked.opus: the file is read-only" "locked.opus" \
  "*.zebhost-part" script encode mono.wav locked.opus
row "encode onto a folder" 2 "cannot write folder.opus: it is a folder" "" "*.zebhost-part" \
  script encode stereo.wav folder.opus
row "encode into a missing folder" 2 "cannot write nowhere/o.opus: its folder does not exist" "" "" \
  script encode mono.wav nowhere/o.opus
row "decode into a missing folder" 2 "cannot write $(w nowhere)\\o.wav: its folder does not exist" "" "" \
  exe decode "$(w mono-48.opus)" "$(w nowhere)\\o.wav"
row "decode a folder" 2 "folder.opus is a folder, not a file" "" "o.wav" script decode folder.opus o.wav
row "encode a folder" 2 "folder.wav is a folder, not a file" "" "o.opus" script encode folder.wav o.opus
row "decode a missing file, by its Unix name" 2 "cannot read sub/absent.opus: no such file" "" "" \
  script decode sub/absent.opus o.wav
row "an input name holding a question mark" 2 "cannot use what?.wav: Windows paths cannot hold" "" "o.opus" \
  script encode 'what?.wav' o.opus
row "an input name holding quotes" 2 "cannot use say \"hi\".wav: Windows paths cannot hold" "" "o.opus" \
  script encode 'say "hi".wav' o.opus
row "an input name holding a star" 2 "cannot use a*b.wav" "" "o.opus" script encode 'a*b.wav' o.opus
row "an input name holding a backslash" 2 "cannot use back\\slash.wav" "" "o.opus" \
  script encode 'back\slash.wav' o.opus
row "an input name holding angle brackets" 2 "cannot use <angle>.wav" "" "o.opus" \
  script encode '<angle>.wav' o.opus
row "an input in a folder whose name holds a bar" 2 "cannot use odd|folder/mono.wav" "" "o.opus" \
  script encode 'odd|folder/mono.wav' o.opus
row "an output name holding a question mark" 2 "cannot use o?.wav: Windows paths cannot hold" "" "o?.wav" \
  script decode mono-48.opus 'o?.wav'
row "a Windows path given to the script" 2 "cannot use $(w same.opus): give a Unix path" "same.opus" "" \
  script decode same.opus "$(w same.opus)"
row "a path that leaves such a folder by .." 0 "duration" "" "" script info 'odd|folder/../mono-48.opus'
row "a name outside ASCII in the C locale" 0 "encoded smørrebrød 日本.wav" "ø日本.opus" "" \
  in_c_locale script encode "smørrebrød 日本.wav" "ø日本.opus"
row "encode from a named pipe" 2 "cannot use pipe.wav: it is a pipe or a device, not a file" "" \
  "o.opus" script encode pipe.wav o.opus
row "decode from a device" 2 "cannot use /dev/zero: it is a pipe or a device, not a file" "" "o.wav" \
  script decode /dev/zero o.wav
row "encode onto a named pipe" 2 "cannot use pipe.opus: it is a pipe or a device, not a file" "" \
  "*.zebhost-part" script encode mono.wav pipe.opus
row "an empty file name" 2 "zebhost: a file name is empty" "" "*.zebhost-part" script encode mono.wav ""
row "a name of 250 characters" 0 "encoded" "$long_name" "*.zebhost-part" script encode mono.wav "$long_name"

echo "== a disk that fills up"
mkdir -p "$full"
if mount -t tmpfs -o size=16k zeb2-full "$full" 2>/dev/null; then
  ln -s "$full" "$d/full"
  sweep long.wav 2 8
  row "encode onto a full disk" 2 "Disk full" "" "full/*" script encode long.wav full/out.opus
  row "decode onto a full disk" 2 "full/out.wav: cannot write WAV file: the disk is full" "" "full/*" \
    script decode stereo-96.opus full/out.wav
  rm -f "$d/full" "$d/long.wav"
  umount "$full"
else
  echo "skip a disk that fills up: no small file system can be mounted here"
fi

fi

if runs interrupted; then
echo "== runs interrupted or killed"
# Ten minutes of stereo take seconds to convert, long enough to be interrupted.
sweep ten.wav 2 600
exe encode "$(w ten.wav)" "$(w ten.opus)" >/dev/null
row "Ctrl-C during encode" 130 "interrupted" "" "o.opus o.opus.zebhost-part" \
  interrupted INT group o.opus.zebhost-part script encode ten.wav o.opus
row "Ctrl-C during decode" 130 "interrupted" "" "o.wav o.wav.zebhost-part" \
  interrupted INT group o.wav.zebhost-part script decode ten.opus o.wav
row "SIGINT to the script" 130 "interrupted" "" "o.opus o.opus.zebhost-part" \
  interrupted INT command o.opus.zebhost-part script encode ten.wav o.opus
row "SIGINT to the program" 130 "interrupted" "" "o.opus o.opus.zebhost-part" \
  interrupted INT program o.opus.zebhost-part exe encode "$(w ten.wav)" "$(w o.opus)"
row "SIGTERM to the script" 143 "interrupted" "" "o.opus o.opus.zebhost-part" \
  interrupted TERM command o.opus.zebhost-part script encode ten.wav o.opus
row "SIGTERM to every process, as timeout sends it" 143 "interrupted" "" "o.wav o.wav.zebhost-part" \
  interrupted TERM group o.wav.zebhost-part script decode ten.opus o.wav
row "SIGHUP to every process, as a closed terminal sends it" 129 "interrupted" "" \
  "o.opus o.opus.zebhost-part" interrupted HUP group o.opus.zebhost-part script encode ten.wav o.opus
row "Ctrl-\\ (SIGQUIT) to every process" 131 "interrupted" "" "o.opus o.opus.zebhost-part" \
  interrupted QUIT group o.opus.zebhost-part script encode ten.wav o.opus
row "SIGKILL to the program" 137 "killed by signal 9" "" "o.opus o.opus.zebhost-part" \
  interrupted KILL program o.opus.zebhost-part script encode ten.wav o.opus
row "SIGKILL to every process" 137 "" "" "o.opus o.opus.zebhost-part" \
  interrupted KILL group o.opus.zebhost-part script encode ten.wav o.opus

fi

if runs refusals; then
echo "== output read by scripts"
cases=$((cases + 1))
if exe info "$(w mono-48.opus)" 2>&1 | grep -q $'\r'; then
  fail "piped output ends its lines in CR LF"
else
  pass "piped output ends its lines in LF"
fi

fi

echo "== $cases cases, $failures failed"
if [ "$verdicts" -ne "$cases" ]; then
  echo "FAIL the script stopped on the way: $verdicts of $cases cases reached a verdict"
  exit 1
fi
[ "$failures" -eq 0 ]
}
