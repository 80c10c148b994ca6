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
# The script keeps its notes there too: a run killed before its clean-up leaves nothing
# outside the work folder.
export ZEB2_WORK_ROOT="$work"
full="$work/full"
cleanup() {
  umount "$full" 2>/dev/null || true
  umount "$work/files/fs1" "$work/files/fs2" 2>/dev/null || true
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

# interrupted SIGNAL TARGET WATCH exe|script|background ARGS...: starts the command in a
# session of its own, waits until it has written to WATCH, then sends the signal to the
# whole session ("group", as a terminal's Ctrl-C or timeout do), to the command's own
# process ("command") or to the Windows program alone ("program"). "background" runs the
# script as a script's background command starts: with SIGINT and SIGQUIT ignored.
interrupted() {
  local signal="$1" target="$2" watch="$3" kind="$4" pid sid status=0
  shift 4
  zeb2_wine_server || return 125
  case "$kind" in
    exe) (cd "$bin" && exec setsid env --default-signal=INT,QUIT wine ./zebhost.exe "$@") & ;;
    script) (cd "$d" && exec setsid env --default-signal=INT,QUIT "$script_root/zebhost" "$@") & ;;
    background) (cd "$d" && exec setsid env --ignore-signal=INT,QUIT "$script_root/zebhost" "$@") & ;;
  esac
  pid=$!
  wait_for_data "$d/$watch"
  case "$target" in
    group) kill "-$signal" -- "-$pid" ;;
    command) kill "-$signal" "$pid" ;;
    program) kill "-$signal" "$(ps -o pid=,args= -s "$pid" | awk '/zebhost\.exe/ { print $1; exit }')" ;;
  esac
  wait "$pid" || status=$?
  return "$status"
}

# wait_for_data FILE: until the file has data (a minute at most), and a moment more.
wait_for_data() {
  for ((i = 0; i < 600; ++i)); do
    [ -s "$1" ] && break
    sleep 0.1
  done
  sleep 0.3
}

# cut_while_read INPUT BYTES WATCH ARGS...: runs the script and, once it has written to
# WATCH, cuts its INPUT (outside the fixtures) down to BYTES.
cut_while_read() {
  local input="$1" bytes="$2" watch="$3" pid status=0
  shift 3
  (cd "$d" && exec "$script_root/zebhost" "$@") &
  pid=$!
  wait_for_data "$d/$watch"
  truncate -s "$bytes" "$input"
  wait "$pid" || status=$?
  return "$status"
}

# with VARIABLE=VALUE COMMAND...: the command with that variable in its environment.
with() (
  export "$1"
  shift
  "$@"
)
# without VARIABLE COMMAND...: the command without that variable.
without() (
  unset "$1"
  shift
  "$@"
)
# stdout_to FILE COMMAND... and stdout_closed COMMAND...: the command's standard output
# goes there, or is closed; its error output stays the row's.
stdout_to() {
  local target="$1"
  shift
  "$@" >"$target"
}
stdout_closed() { "$@" >&-; }
# stdout_to_closed_pipe COMMAND...: the command's standard output is a pipe that has
# already lost its reader.
stdout_to_closed_pipe() {
  local fifo="$work/closed-pipe" both writer status=0
  rm -f "$fifo"
  mkfifo "$fifo"
  exec {both}<>"$fifo"
  exec {writer}>"$fifo"
  exec {both}<&-
  "$@" >&"$writer" || status=$?
  exec {writer}>&-
  rm -f "$fifo"
  return "$status"
}

# checked CHECK COMMAND...: the command, then, when it succeeded, the shell test CHECK
# run in the fixtures' folder; a failed check ends with 3 and says which.
checked() {
  local check="$1" status=0
  shift
  "$@" || status=$?
  [ "$status" = 0 ] || return "$status"
  (cd "$d" && eval "$check") || { echo "check failed: $check"; return 3; }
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

# cannot_run WHAT WHY: rows that need what this machine lacks fail, as rows that never ran
# must not pass.
cannot_run() {
  cases=$((cases + 1))
  fail "$1: the rows cannot run: $2"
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
# Files that Wine would find under other spellings: folding case, dropping trailing dots
# and spaces, reading a name that is not UTF-8 as another.
cp "$d/stereo.wav" "$d/keep.wav"
cp "$d/stereo.wav" "$d/keep"$'\xe8'".wav"
cp "$d/stereo.wav" "$d/sub/x.wav"
cp "$d/stereo.wav" "$d/pair.wav"
cp "$d/stereo.wav" "$d/PAIR.wav"
# Files named as Windows names its devices: Wine would open the device instead.
cp "$d/stereo.wav" "$d/aux.wav"
cp "$d/stereo.wav" "$d/com1.wav"
cp "$d/mono-48.opus" "$d/nul.opus"
# Outputs that replace a private file, or write through a symbolic link.
cp "$d/stereo.wav" "$d/private.wav"
chmod 600 "$d/private.wav"
cp "$d/stereo.wav" "$d/target.wav"
ln -s target.wav "$d/link.wav"
ln -s nowhere.wav "$d/dangling.wav"
ln -s loop.opus "$d/loop.opus"
# A folder link and "..": Unix goes up from where the link leads, Windows takes both out.
mkdir -p "$d/linked/inner"
ln -s linked/inner "$d/deep"
cp "$d/stereo.wav" "$d/up.wav"
cp "$d/stereo.wav" "$d/linked/up.wav"
# 250 s of silence: at 768 kHz, 6 channels and 32 bits, more than a WAV file holds.
sox -D -n -r 8000 -c 1 -b 16 "$work/silence.wav" trim 0 250
opusenc --quiet --comp 0 --bitrate 6 "$work/silence.wav" "$d/silence.opus"
rm "$work/silence.wav"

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
row "decode an empty file" 2 "cannot read $(w empty.opus): not an Ogg Opus file" "" "o.wav" \
  exe decode "$(w empty.opus)" "$(w o.wav)"
row "decode a WAV file" 2 "cannot read $(w mono.wav): not an Ogg Opus file" "" "o.wav" \
  exe decode "$(w mono.wav)" "$(w o.wav)"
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

echo "== names Wine would take for other entries"
row "an output name that folds onto another file by case" 2 \
  "cannot write KEEP.wav: Windows would take the name KEEP.wav for the existing keep.wav" "keep.wav" \
  "KEEP.wav *.zebhost-part" script decode mono-48.opus KEEP.wav
row "an output path whose folder folds by case" 2 \
  "cannot write SUB/x.wav: Windows would take the folder name SUB for the existing sub" "sub/x.wav" \
  "sub/*.zebhost-part SUB" script decode mono-48.opus SUB/x.wav
row "an output spelled as one of two files that differ in case writes that one" 0 "decoded" "" "" \
  checked 'cmp -s pair.wav stereo.wav && ! cmp -s PAIR.wav stereo.wav' script decode mono-48.opus PAIR.wav
row "a Windows output path that folds by case" 2 "Windows would take the name KEEP.wav for the existing keep.wav" \
  "keep.wav" "" exe decode "$(w mono-48.opus)" "$(w KEEP.wav)"
for name in 'keep.wav.' 'keep.wav ' 'keep.wav. . .' 'sub./x.wav'; do
  row "an output name ending in a dot or a space: '$name'" 2 \
    "cannot write $name: the name is not valid here (it ends in a dot or a space" "keep.wav" "" \
    script decode mono-48.opus "$name"
done
row "an output name that is not valid UTF-8" 2 "the name is not valid UTF-8" "" "" \
  script decode mono-48.opus "keep"$'\xe9'".wav"
row "an input name that is not valid UTF-8" 2 "the name is not valid UTF-8" "" "o.opus" \
  script encode "keep"$'\xe9'".wav" o.opus
row "an input spelled in another case" 2 "cannot read MONO-48.OPUS: no such file" "" "" \
  script info MONO-48.OPUS
row "an input whose folder is spelled in another case" 2 "cannot read SUB/x.wav: no such file" "" \
  "o.opus" script encode SUB/x.wav o.opus
row "an input name ending in a dot" 2 "the name is not valid here" "" "" script info mono-48.opus.
row "a name of 256 bytes" 2 "cannot read $(printf 'n%.0s' {1..251}).opus: the name is not valid here" \
  "" "" script info "$(printf 'n%.0s' {1..251}).opus"
row "a name holding a tab" 2 "the name is not valid here" "" "" script info $'mono\t48.opus'
row "a name holding a newline" 2 "the name is not valid here" "" "o.opus" \
  script encode mono.wav $'o\n.opus'

row "an input named as a device" 2 "cannot read aux.wav: the name is not valid here (Windows takes it for its device aux)" \
  "aux.wav" "o.opus" script encode aux.wav o.opus
row "info of a file named as a device" 2 "cannot read nul.opus: the name is not valid here (Windows takes it for its device nul)" \
  "" "" script info nul.opus
row "an output named as a device that exists" 2 \
  "cannot write com1.wav: the name is not valid here (Windows takes it for its device com1)" "com1.wav" \
  "*.zebhost-part" script decode mono-48.opus com1.wav
row "a new output named as a device" 2 "cannot write con.x.wav: the name is not valid here" "" "con.x.wav" \
  script decode mono-48.opus con.x.wav

echo "== what the output replaces"
row "an output that replaces a private file keeps its mode" 0 "decoded" "private.wav" "" \
  checked '[ "$(stat -c %a private.wav)" = 600 ]' script decode mono-48.opus private.wav
cp "$d/stereo.wav" "$d/owned.wav"
chmod 640 "$d/owned.wav"
if chown 65534:65534 "$d/owned.wav" 2>/dev/null; then
  row "an output that replaces another user's file keeps its owner and group" 0 "decoded" "owned.wav" "" \
    checked '[ "$(stat -c %u:%g:%a owned.wav)" = 65534:65534:640 ]' script decode mono-48.opus owned.wav
else
  cannot_run "another user's file" "only root can give a file to another user"
fi
row "an output that is a symbolic link writes the file it names" 0 "decoded" "target.wav" "" \
  checked '[ -L link.wav ] && [ "$(readlink link.wav)" = target.wav ] && ! cmp -s target.wav stereo.wav' \
  script decode mono-48.opus link.wav
row "an output that is a dangling symbolic link" 2 \
  "cannot use dangling.wav: it is a symbolic link to nowhere.wav, which does not exist" "" "nowhere.wav" \
  script decode mono-48.opus dangling.wav
row "an input that is a symbolic link to itself" 2 \
  "cannot read loop.opus: symbolic links in its path lead round in a loop" "" "" script info loop.opus
row "an output through a folder link and .. writes the file Unix names" 0 "decoded" "" "" \
  checked 'cmp -s up.wav stereo.wav && ! cmp -s linked/up.wav stereo.wav' \
  script decode mono-48.opus deep/../up.wav
row "an input through a folder link and .. is read where Unix finds it" 2 \
  "cannot read deep/../mono-48.opus: no such file" "" "" script info deep/../mono-48.opus
row "a path through a missing folder and .." 2 "cannot use nowhere/../mono-48.opus: its folder does not exist" \
  "" "" script info nowhere/../mono-48.opus
if mkdir -p "$d/fs1" "$d/fs2" && mount -t tmpfs -o size=1m zeb2-fs1 "$d/fs1" 2>/dev/null &&
  mount -t tmpfs -o size=1m zeb2-fs2 "$d/fs2" 2>/dev/null; then
  # Files made in the same order on two new file systems get the same inode numbers.
  cp "$d/mono.wav" "$d/fs1/a.wav"
  cp "$d/mono-48.opus" "$d/fs1/a.opus"
  cp "$d/mono.wav" "$d/fs2/b.wav"
  cp "$d/stereo.wav" "$d/fs2/c.wav"
  if [ "$(stat -c %i "$d/fs1/a.wav" "$d/fs1/a.opus")" = "$(stat -c %i "$d/fs2/b.wav" "$d/fs2/c.wav")" ]; then
    row "two files of two file systems with one inode number are two" 0 "compared" "" "" \
      script compare fs1/a.wav fs2/b.wav
    row "decode onto a file of another file system with the input's inode number" 0 "decoded" \
      "fs2/c.wav" "" script decode fs1/a.opus fs2/c.wav
  else
    cannot_run "files of two file systems with one inode number" "the numbers differ here"
  fi
  umount "$d/fs1" "$d/fs2"
else
  cannot_run "files of two file systems" "no file system can be mounted here (mounting needs root)"
fi

echo "== where the report goes"
row "info onto a full device" 2 "cannot write to standard output: No space left on device" "" "" \
  stdout_to /dev/full script info mono-48.opus
row "info onto a full device, by the program" 2 "cannot write to standard output" "" "" \
  stdout_to /dev/full exe info "$(w mono-48.opus)"
row "info into a pipe its reader has closed" 2 \
  "cannot write to standard output: the pipe it goes to was closed by its reader" "" "" \
  stdout_to_closed_pipe script info mono-48.opus
row "info into a pipe its reader has closed, by the program" 2 "the pipe it goes to was closed" "" "" \
  stdout_to_closed_pipe exe info "$(w mono-48.opus)"
row "info with standard output closed" 2 "standard output is closed" "" "" \
  stdout_closed script info mono-48.opus
row "decode with standard output closed" 2 "standard output is closed" "" "o.wav" \
  stdout_closed script decode mono-48.opus o.wav

mkdir -p "$work/on-path"
ln -s "$script_root/zebhost" "$work/on-path/zebhost"
row "the script run through a link to it, as from a folder on PATH" 0 "duration" "" "" \
  checked "[ ! -e '$work/on-path/build' ]" \
  bash -c 'cd "$1" && exec timeout "$3" "$2" info mono-48.opus' linked "$d" "$work/on-path/zebhost" "$RUN_LIMIT"

echo "== the script's own failures"
row "an unusable TMPDIR" 2 "zebhost: cannot make a temporary file in $work/none (TMPDIR)" "" "" \
  without ZEB2_WORK_ROOT with TMPDIR="$work/none" script info mono-48.opus
row "an unusable work folder of the test scripts" 2 \
  "zebhost: cannot make a temporary file in $work/none (ZEB2_WORK_ROOT)" "" "" \
  with ZEB2_WORK_ROOT="$work/none" script info mono-48.opus
mkdir -p "$work/locked-prefix/prefix.lock"
row "a lock file of the prefix that cannot be opened" 2 \
  "zebhost: cannot use the Wine prefix's lock file $work/locked-prefix/prefix.lock: it is a folder" "" "" \
  with ZEB2_WINEPREFIX="$work/locked-prefix/prefix" script info mono-48.opus

echo "== options"
row "--name=value" 0 "encoded mono.wav (48000 Hz, 1 channel(s), 16-bit, 96000 frames, 2.000 s) to eq.opus" \
  "eq.opus" "" script encode mono.wav eq.opus --bitrate=6000
row "--name=value, by the program" 0 "8000 Hz, 1 channel(s)" "eq.wav" "" \
  exe decode "$(w mono-48.opus)" "$(w eq.wav)" --rate=8000
row "a command's --help" 0 "usage:" "" "" script encode --help
row "a command's -h, by the program" 0 "usage:" "" "" exe decode -h
row "a WAV output past 4 GB is refused before the work" 2 \
  "cannot decode silence.opus: 250.000 s of 768000 Hz, 6 channel(s), 32-bit audio make 4608000000 bytes" \
  "" "big.wav big.wav.zebhost-part" script decode silence.opus big.wav --rate 768000 --channels 6 --bytes 4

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
  cannot_run "a disk that fills up" "no small file system can be mounted here (mounting needs root)"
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
row "Ctrl-\\ to a run in the background of a script" 131 "interrupted" "" "o.opus o.opus.zebhost-part" \
  interrupted QUIT group o.opus.zebhost-part background encode ten.wav o.opus
row "Ctrl-C to a run in the background of a script" 130 "interrupted" "" "o.wav o.wav.zebhost-part" \
  interrupted INT group o.wav.zebhost-part background decode ten.opus o.wav
row "SIGQUIT to the program alone, which Wine ends with 0" 2 "the program ended before it finished" "" \
  "o.opus o.opus.zebhost-part" interrupted QUIT program o.opus.zebhost-part script encode ten.wav o.opus
cp "$d/ten.opus" "$work/cut-on-the-way.opus"
row "an input cut short while it is decoded" 2 \
  "cannot decode $work/cut-on-the-way.opus: the file ends in the middle of its data after" "" \
  "o.wav o.wav.zebhost-part" \
  cut_while_read "$work/cut-on-the-way.opus" 2000000 o.wav.zebhost-part decode "$work/cut-on-the-way.opus" o.wav
row "SIGKILL to the program" 137 "killed by signal 9" "" "o.opus o.opus.zebhost-part" \
  interrupted KILL program o.opus.zebhost-part script encode ten.wav o.opus
row "SIGKILL to every process" 137 "" "" "o.opus o.opus.zebhost-part" \
  interrupted KILL group o.opus.zebhost-part script encode ten.wav o.opus

fi

if runs refusals; then
echo "== output read by scripts"
cases=$((cases + 1))
# The report itself must have come through the pipe: a run that failed, or said nothing,
# shows nothing of how the report's lines end.
piped_status=0
exe info "$(w mono-48.opus)" 2>&1 | cat >"$work/piped.txt" || piped_status=$?
if [ "$piped_status" != 0 ] || ! grep -qF "the plug-in delivers:" "$work/piped.txt"; then
  fail "piped output: info ended with $piped_status without its report:"
  sed 's/^/    /' "$work/piped.txt"
elif grep -q $'\r' "$work/piped.txt"; then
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
