#!/usr/bin/env bash
# What the module does on Windows alone, under Wine, with the Windows build that kind names:
#   windows.sh SOURCE_DIR NATIVE_BUILD (win32|win64) WORK_DIR
# korvane-windows-checks (windows/) starts the module twice from a folder of its own that holds the
# module, the port transport and the checker but not the status library:
#   1. with the status library and a profile only in the system folder (the prefix's system32 and
#      its spool\drivers\color): the status reply is read, the medium's profile is found for the
#      trailer and for colour matching;
#   2. with the same two files only in the current folder: neither is found.
# In both the string tables give a model name in the system's ANSI code page, which must reach the
# trailer as UTF-8, and the weave's scratch file is not shared while it is open. Runs in the prefix that WINEPREFIX names (wine_prefix.sh); skipped (77) where
# this machine cannot start a 32-bit program.
set -euo pipefail
source_dir=$1
native=$2
kind=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
build=$source_dir/build/$kind
case $kind in
  win32) wine=${KORVANE_WINE32:-/usr/lib/wine/wine} ;;
  win64) wine=/usr/lib/wine/wine64 ;;
  *) echo "no kind $kind" >&2; exit 2 ;;
esac
if [ -z "${WINEPREFIX:-}" ]; then
  echo "WINEPREFIX names no prefix: Wine would use the one in \$HOME" >&2
  exit 1
fi
if [ "$kind" = win32 ] && ! "$here/wine32_runs.sh" "$wine"; then exit 77; fi
for f in "$build/bin/chromvale.dll" "$build/bin/RkIO_Lib.dll" "$build/bin/TWAPI.dll" \
         "$build/bin/korvane-windows-checks.exe" "$native/resources/printer/cROMs/PPDFile"; do
  [ -e "$f" ] || { echo "missing $f: build $kind and the native resources first" >&2; exit 1; }
done
# The C locale: Wine's ANSI code page is then Western European (1252), though any would do.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C LANG=C
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

# Each kind runs its own bitness in its own prefix, so the system folder is system32 in both.
system=$WINEPREFIX/drive_c/windows/system32
colour=$system/spool/drivers/color
[ -d "$colour" ] || { echo "the prefix has no $colour" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/module" "$work/current"
cp "$build/bin/chromvale.dll" "$build/bin/RkIO_Lib.dll" "$build/bin/korvane-windows-checks.exe" "$work/module/"
cp -r "$native/resources" "$work/resources"
cp "$build"/resources/common/*.dll "$work/resources/common/"
# String tables in the common folder override the printer's: a model name written in the ANSI code
# page, and every medium's profile (by table 6001, or by table 6003's code 042 and table 6011)
# named SysOnly.icc, which no resource folder holds.
model=$'Mod\xe8le \xc9t\xe9 24'
python3 - "$work/resources/common/STR" "$model" <<'PY'
import os, sys
folder, model = sys.argv[1], os.fsencode(sys.argv[2])
os.makedirs(folder, exist_ok=True)
def table(number, strings):
    with open("%s/STR%05d.bin" % (folder, number), "wb") as f:
        for i, s in enumerate(strings, 1):
            f.write(b'%d,"%s"\r\n' % (i, s))
table(5000, [model, model, b"VANTO " + model, b"K0000000.bin", b"", b"", b"", b"", b"M0000000.bin"])
table(6001, [b"SysOnly.icc"] * 60)
table(6003, [b"042"] * 60)
table(6011, [b""] * 41 + [b"SysOnly.icc"])
PY
find "$work/resources" -iname 'SysOnly.icc' | grep -q . && { echo "a resource folder holds SysOnly.icc" >&2; exit 1; }
# Any 128-byte header will do: nothing under test reads further than the header.
python3 -c 'import sys; sys.stdout.buffer.write(b"\0"*16 + b"CMYKLab " + b"\0"*40 + b"acsp" + b"\0"*60)' \
  >"$work/SysOnly.icc"
printf 'ST:04;IQ:01020304050607;INK:1%sB;' "$(printf 'x%.0s' $(seq 29))" >"$work/reply.txt"
export KORVANE_STATUS_REPLY
KORVANE_STATUS_REPLY=$(winpath "$work/reply.txt")

status=0
expect() {  # expect RUN WHAT WANTED ACTUAL
  if [ "$3" = "$4" ]; then
    echo "$1: $2 is $4"
  else
    echo "$1: $2 is '$4', not '$3'" >&2
    status=1
  fi
}
check() {  # check RUN: runs the checker and judges its answers
  local run=$1 out
  out=$("$wine" "$work/module/korvane-windows-checks.exe" "$(winpath "$work/module/chromvale.dll")" \
    "$(winpath "$work/resources")" "$(winpath "$work/current")" "$(winpath "$work/$run.trailer")" | tr -d '\r') || {
    echo "$run: the checker failed" >&2
    status=1
    return
  }
  local field
  field() { sed -n "s/^$1: //p" <<<"$out"; }
  local codepage
  codepage=$(field "code page")
  # The model name as UTF-8, by Python's own tables of the code page.
  local utf8
  utf8=$(python3 -c 'import os, sys; print(os.fsencode(sys.argv[1]).decode("cp" + sys.argv[2]))' \
    "$model" "$codepage" 2>/dev/null) || utf8=
  if [ -z "$utf8" ]; then
    echo "$run: no model text for code page '$codepage'" >&2
    status=1
  elif grep -qF "Model:$utf8 " "$work/$run.trailer" && ! grep -qF "$model" "$work/$run.trailer"; then
    echo "$run: the model name (code page $codepage) reached the trailer as UTF-8: $utf8"
  else
    echo "$run: the trailer does not carry the model name '$utf8' as UTF-8:" >&2
    cat "$work/$run.trailer" >&2
    echo >&2
    status=1
  fi
  expect "$run" "the scratch file shared" no "$(field "scratch file shared")"
  case $run in
    system)
      expect "$run" "the status library" read "$(field status)"
      expect "$run" "the trailer's medium" "Media:SysOnly.icc]" "$(grep -oF 'Media:SysOnly.icc]' "$work/$run.trailer" || true)"
      # -5102 would say that colour matching found no profile for the medium.
      local setup
      setup=$(field "colour set-up")
      if [ -n "$setup" ] && [ "$setup" != -5102 ]; then
        echo "$run: colour matching found the medium's profile (set-up answer $setup)"
      else
        echo "$run: colour matching found no profile for the medium (set-up answer '$setup')" >&2
        status=1
      fi ;;
    current)
      expect "$run" "the status library" none "$(field status)"
      expect "$run" "the trailer's medium" "Media!!None" "$(grep -oF 'Media!!None' "$work/$run.trailer" || true)"
      expect "$run" "the colour set-up" -5102 "$(field "colour set-up")" ;;
  esac
}

# 1. In the system folder.
cp "$build/bin/TWAPI.dll" "$system/TWAPI.dll"
cp "$work/SysOnly.icc" "$colour/SysOnly.icc"
check system
# 2. In the current folder only, under the names the system folder would have given them.
rm -f "$system/TWAPI.dll" "$colour/SysOnly.icc"
cp "$build/bin/TWAPI.dll" "$work/current/TWAPI.dll"
cp "$work/SysOnly.icc" "$work/current/SysOnly.icc"
mkdir -p "$work/current/spool/drivers/color"
cp "$work/SysOnly.icc" "$work/current/spool/drivers/color/SysOnly.icc"
check current
exit $status
