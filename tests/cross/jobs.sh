#!/usr/bin/env bash
# Prints a gray, a colour and a CMYK job, each in two modes, through the native build and through
# the 32-bit Linux build under qemu-i386, the shipping 32-bit Windows build under 32-bit Wine or the
# 64-bit Windows build under Wine, and asks for the same bytes from both:
#   jobs.sh SOURCE_DIR NATIVE_BUILD (linux32|win32|win64) WORK_DIR
# The resource folder is the native build's for every run: the data are the same bytes anywhere.
# Wine runs in the prefix that WINEPREFIX names (see wine_prefix.sh); there the module reads the
# port's name from the Windows registry, which is checked after the job. Where this machine cannot
# start a 32-bit program the win32 jobs are not run, and the test says so and is skipped (77).
set -euo pipefail
source_dir=$1
native=$2
kind=$3
work=$4
builds=$source_dir/build
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
case $kind in
  win32) wine=${KORVANE_WINE32:-/usr/lib/wine/wine} ;;
  win64) wine=/usr/lib/wine/wine64 ;;
esac
if [ "$kind" != linux32 ]; then
  if [ -z "${WINEPREFIX:-}" ]; then
    echo "WINEPREFIX names no prefix: Wine would use the one in \$HOME" >&2
    exit 1
  fi
  if [ "$kind" = win32 ] && ! "$here/wine32_runs.sh" "$wine"; then exit 77; fi
fi

# Small pages: a gray ramp with a solid patch, a colour field that walks all three axes, and the
# same field in CMYK with a black that fades across.
python3 - "$work" <<'PY'
import sys
out = sys.argv[1]
w, h = 420, 300
gray = bytearray()
for y in range(h):
    for x in range(w):
        gray.append(0 if 60 < x < 120 and 40 < y < 90 else (x * 255 // (w - 1)))
open(out + "/gray.pgm", "wb").write(b"P5\n%d %d\n255\n" % (w, h) + bytes(gray))
rgb = bytearray()
for y in range(h):
    for x in range(w):
        rgb += bytes((x * 255 // (w - 1), y * 255 // (h - 1), (x + y) * 255 // (w + h - 2)))
open(out + "/colour.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rgb))
cmyk = bytearray()
for y in range(h):
    for x in range(w):
        cmyk += bytes(rgb[3 * (y * w + x):3 * (y * w + x) + 3]) + bytes((255 - x * 255 // (w - 1),))
open(out + "/cmyk.pam", "wb").write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n"
                                    % (w, h) + bytes(cmyk))
PY

Wine() {
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" "$wine" "$@"
}
# Wine sees the whole file system as drive Z:.
WindowsPath() {
  local p=$1
  echo "Z:${p//\//\\}"
}

run() {  # run NAME PAGE OUTPUT MODE [OPTION...]: one job through the build that kind names
  local page=$2 output=$3
  local args=(--paper 216x216 --mode "$4" "${@:5}")
  case $1 in
    native)
      "$native/bin/korvane-print" "$page" -o "$output" --resources "$native/resources" "${args[@]}" ;;
    linux32)
      qemu-i386 "$builds/linux32/bin/korvane-print" "$page" -o "$output" --resources "$native/resources" \
        --module "$builds/linux32/lib/libchromvale.so" "${args[@]}" ;;
    win32|win64)
      local z=(); for p in "$page" "$output" "$native/resources"; do z+=("$(WindowsPath "$p")"); done
      Wine "$builds/$1/bin/korvane-print.exe" "${z[0]}" -o "${z[1]}" --resources "${z[2]}" "${args[@]}"
      # The host stored the port's name in the registry, and the module found it there: the bytes
      # reached the file that the value names and no other.
      local value
      value=$(Wine reg query 'HKLM\Software\VANTO\Korvane\Printer' /v PrinterName | tr -d '\r' |
        sed -n 's/^ *PrinterName *REG_SZ *//p')
      if [ "$value" != "${z[1]}" ]; then
        echo "the registry's PrinterName is '$value', not the job's output ${z[1]}" >&2
        return 1
      fi ;;
  esac
}

status=0
# Each page in two modes: two-bit and one-bit dots, and for each a different weave.
#   gray: two-bit dots at 720x720, and one-bit dots at 2880x1440 that the media entry's factors
#     spread over four columns and two lines per page pixel;
#   colour: the same two the other way round;
#   cmyk: borderless, whose geometry is worked in floating point, at 1440x720 and at 720x1440.
jobs=("gray 720x720" "gray 2880x1440" "colour 2880x1440" "colour 720x720"
      "cmyk 1440x720 --borderless 2" "cmyk 720x1440 --borderless 2")
for job in "${jobs[@]}"; do
  read -r page options <<<"$job"
  read -r -a options <<<"$options"
  case $page in
    gray) ext=pgm ;;
    colour) ext=ppm ;;
    cmyk) ext=pam ;;
  esac
  name=$page-${options[0]}
  rm -f "$work/$name.native.prn" "$work/$name.$kind.prn"
  run native "$work/$page.$ext" "$work/$name.native.prn" "${options[@]}"
  run "$kind" "$work/$page.$ext" "$work/$name.$kind.prn" "${options[@]}"
  size=$(stat -c %s "$work/$name.native.prn")
  if [ "$size" -lt 1000 ]; then
    echo "the native $page job at ${options[0]} wrote only $size bytes" >&2
    status=1
  elif cmp "$work/$name.native.prn" "$work/$name.$kind.prn"; then
    echo "$page job at ${options[0]}: $size bytes, the same from the native and the $kind build"
  else
    status=1
  fi
done
exit $status
