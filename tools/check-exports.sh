#!/usr/bin/env bash
# Checks the module's export table: a 32-bit x86 DLL that exports exactly the names of
# its .def file, namely its entry point and 43 functions that the libopus headers in
# the given folder declare.
#   tools/check-exports.sh MODULE.dll MODULE.def LIBOPUS_INCLUDE_DIR
set -euo pipefail
dll="$1"
def="$2"
headers="$3"
entry=zeb2_pluginCreate
opusCount=43

file -b "$dll" | grep -q 'PE32 executable (DLL).*Intel 80386' || { echo "not a PE32 i386 DLL: $(file -b "$dll")"; exit 1; }
actual=$(i686-w64-mingw32-objdump -p "$dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{print $NF} t&&/^$/{t=0}' | sort)
expected=$(sed -n '/^EXPORTS/,$p' "$def" | tail -n +2 | awk 'NF{print $1}' | sort)
if [ "$expected" != "$actual" ]; then
  echo "export table differs from $def:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

# Every function the headers declare: the first name before "(" in each declaration.
declared=$(cat "$headers"/opus_defines.h "$headers"/opus.h "$headers"/opus_multistream.h | tr '\n' ' ' |
  grep -oE 'OPUS_EXPORT[^;]*;' | grep -oE '[A-Za-z_][A-Za-z_0-9]*[[:space:]]*\(' |
  awk '!/^OPUS_/{sub(/[[:space:]]*\($/, ""); print}' | sort -u)
[ -n "$declared" ] || { echo "no declarations found in $headers"; exit 1; }
reexported=$(echo "$actual" | grep -vx "$entry" || true)
undeclared=$(comm -23 <(echo "$reexported") <(echo "$declared"))
if [ -n "$undeclared" ]; then
  echo "exported but not declared in the libopus headers:"
  echo "$undeclared"
  exit 1
fi
echo "$actual" | grep -qx "$entry" || { echo "no $entry export"; exit 1; }
count=$(echo "$reexported" | grep -c . || true)
if [ "$count" != "$opusCount" ]; then
  echo "$count libopus functions exported, $opusCount expected"
  exit 1
fi
echo "exports ok: $entry and $count libopus functions"
