#!/usr/bin/env bash
# The shipping DLL's tables: a 32-bit x86 image that exports the host's entry points under their
# plain names and nothing else, and needs only libraries that every Windows brings.
#   dll_tables.sh SOURCE_DIR DLL OBJDUMP   (KORVANE_IMPORTS_ONLY=1: the imports alone)
set -euo pipefail
source_dir=$1
dll=$2
objdump=$3

dump=$("$objdump" -p "$dll")
status=0

if [ "$(basename "$dll")" = chromvale.dll ] && ! grep -q 'file format pei-i386' <<<"$dump"; then
  echo "$dll is not a 32-bit x86 image" >&2
  status=1
fi

# The names the host resolves: the global list of the module's export map.
expected=$(sed -n '/global:/,/local:/p' "$source_dir/src/frame/exports.map" | grep -v 'global:\|local:' |
  tr ';' '\n' | tr -d ' ' | grep -v '^$' | sort)
actual=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[ \t]*\[/{print $NF} on && /^$/{on=0}' <<<"$dump" | sort)
# A companion's exports are its own business; only its imports are checked.
if [ -z "${KORVANE_IMPORTS_ONLY:-}" ] && [ "$expected" != "$actual" ]; then
  echo "exports differ from the export map:" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  status=1
fi

# System libraries only: no run-time of the compiler that built it, nothing to ship beside it.
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|COMCTL32|COMDLG32|SHELL32|msvcrt)\.dll$'
while read -r name; do
  if ! grep -qiE "$allowed" <<<"$name"; then
    echo "$dll needs $name, which Windows does not bring" >&2
    status=1
  fi
done < <(grep 'DLL Name:' <<<"$dump" | awk '{print $3}')
[ $status -eq 0 ] && echo "$(basename "$dll"): $(wc -l <<<"$actual") exports, imports: $(grep 'DLL Name:' <<<"$dump" | awk '{print $3}' | tr '\n' ' ')"
exit $status
