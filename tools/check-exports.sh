#!/usr/bin/env bash
# Checks that the module is a 32-bit x86 DLL exporting exactly the names of its .def file.
set -euo pipefail
dll="$1"
def="$2"
file -b "$dll" | grep -q 'PE32 executable (DLL).*Intel 80386' || { echo "not a PE32 i386 DLL: $(file -b "$dll")"; exit 1; }
expected=$(sed -n '/^EXPORTS/,$p' "$def" | tail -n +2 | awk 'NF{print $1}' | sort)
actual=$(i686-w64-mingw32-objdump -p "$dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{print $NF} t&&/^$/{t=0}' | sort)
if [ "$expected" != "$actual" ]; then
  echo "export table differs from $def:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "exports ok: $(echo "$actual" | wc -l) names"
