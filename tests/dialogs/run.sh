#!/usr/bin/env bash
# The setting dialogs of the module, driven under Wine on a virtual X display: the shipping 32-bit
# DLL under 32-bit Wine in a 32-bit prefix (win32), or the 64-bit one (win64).
#   run.sh SOURCE_DIR NATIVE_BUILD WORK_DIR KIND setup   the resource folder and the Wine prefix
#   run.sh SOURCE_DIR NATIVE_BUILD WORK_DIR KIND CASE    one case of korvane-dialog-driver
# The resource folder is the native build's, with the Windows language libraries and the small
# PPD, hidden-group list, option tables and lists whose answers the driver knows. Where this
# machine cannot start a 32-bit program, the win32 cases say so and are skipped (77).
set -euo pipefail
source_dir=$1
native=$2
work=$3
kind=$4
what=$5
build=$source_dir/build/$kind
res=$work/resources
# No menu entries or file associations are made, which would land in $HOME.
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C LANG=C
case $kind in
  win32)
    wine=${KORVANE_WINE32:-/usr/lib/wine/wine}
    "$source_dir/tests/cross/wine32_runs.sh" "$wine" || exit 77
    export WINEARCH=win32 ;;
  win64) wine=/usr/lib/wine/wine64 ;;
  *) echo "no kind $kind" >&2; exit 2 ;;
esac
wineserver=/usr/lib/wine/wineserver

winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

if [ "$what" = setup ]; then
  for f in "$build/bin/chromvale.dll" "$build/bin/korvane-dialog-driver.exe" "$build/resources/common/KorvanE.dll" \
           "$native/resources/printer/cROMs/PPDFile"; do
    [ -e "$f" ] || { echo "missing $f: build $kind and the native resources first" >&2; exit 1; }
  done
  rm -rf "$res"
  mkdir -p "$work"
  cp -r "$native/resources" "$res"
  cp "$build"/resources/common/*.dll "$res/common/"
  python3 - "$res" <<'PY'
import sys, os
res = sys.argv[1]
def opt(group, *options):
    out = ["*OpenUI *%s: PickOne" % group, "*OrderDependency: 10 AnySetup *%s" % group.split("/")[0]]
    for o in options:
        out += ["*%s %s: \"" % (group.split("/")[0], o), "(%s)\"" % o.split("/")[0], "*End"]
    return out + ["*CloseUI: *%s" % group.split("/")[0], ""]
ppd = ["*PPD-Adobe: \"4.3\"",
       "*UIConstraints: *MediaType Plain *Resolution 1440",
       "*UIConstraints: *Resolution 1440 *MediaType Plain",
       "*UIConstraints: *MediaType Matte *InputSlot Roll",
       "*UIConstraints: *InputSlot Roll *MediaType Matte",
       "*UIConstraints: *Option1 True *MediaType Photo",
       "*% === Product Information ===========================",
       "*UIConstraints: *InputSlot Sheet *Resolution 720", ""]
ppd += opt("InkSet/Ink Combination", "PK/Photo Black", "MK/Matte Black", "PKMK/Photo and Matte Black")
ppd += opt("PageSize/Page Size", "A4/A4", "Letter/Letter")
ppd += opt("InputSlot/Paper Source", "Roll/Roll Paper", "Sheet/Cut Sheet")
ppd += opt("MediaType/Media Type", "Plain/Plain Paper", "Photo/Photo Paper", "Matte/Matte Paper")
ppd += opt("Resolution/Resolution", "720/720 dpi", "1440/1440 dpi")
for group in ["ColorModel/Color Model", "Direction/Print Direction", "CMYKSim/CMYK Simulation",
              "PureBlack/Pure Black", "RGBSim/RGB Simulation", "Intent/Rendering Intent", "AutoTurn/Auto Rotate",
              "AutoCut/Auto Sheet Cut", "CutLine/Draw Cut Line", "Option1/Borderless", "JobHold/Hold the Job",
              "JobTrailer/Job Information"]:
    ppd += opt(group, "False/Off", "True/On")
open(res + "/printer/cROMs/PPDFile", "w", newline="\r\n").write("\n".join(ppd))
open(res + "/printer/STR/STR01000.bin", "w").write('"*InkSet_the ink combination is chosen once"\n')
def table(name, entries):
    data = bytes([len(entries)]) + b"".join(bytes(v & 0xFF for v in e) for e in entries)
    open(res + "/printer/cROMs/" + name, "wb").write(data)
table("OptionInfo", [[1, 2, 3, 4, 0, 0, 0, 0], [20, 2, 5, 30, 4, 0, 0, 0], [0] * 8])
table("OptionInfoMat", [[5, 3, 10, 0, 0, 0, 0, 0], [-12, 7, 33, -45, 16, 2, 1, 3], [0] * 8])
lists = {6121: ["Normal cut", "Cut after drying", "No cut"], 6122: ["Auto", "Narrow", "Wide", "Wider"],
         6123: ["Standard", "Soft"]}
for folder in ("common", "printer"):
    os.makedirs(res + "/%s/STR/E" % folder, exist_ok=True)
    for t, items in lists.items():
        open(res + "/%s/STR/E/STR%05d" % (folder, t), "w").write("".join('"%s"\n' % s for s in [str(len(items))] + items))
PY
  # A new prefix takes a while; it is made once for all the cases.
  rm -rf "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1
  # Windows open on a desktop of Wine's own: with no window manager on the display, Wine would
  # wait two seconds for every window that closes.
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  "$wineserver" -w
  echo "resource folder and Wine prefix in $work"
  exit 0
fi

[ -d "$WINEPREFIX" ] || { echo "no Wine prefix in $work: the setup test did not run" >&2; exit 1; }
if [ "$what" = ink-reported ]; then
  # A printer that answers with its inks: matte black of the second kind, combination 2.
  printf 'ST:04;IQ:01020304050607;INK:1%sB;' "$(printf 'x%.0s' $(seq 29))" >"$work/reply.txt"
  export KORVANE_STATUS_REPLY
  KORVANE_STATUS_REPLY=$(winpath "$work/reply.txt")
fi
# Each case has a display and a Wine server of its own, both gone when it ends.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '"$1" "$2" "$3" "$4" "$5"; status=$?; "$6" -k 2>/dev/null; exit $status' \
  _ "$wine" "$build/bin/korvane-dialog-driver.exe" "$(winpath "$build/bin/chromvale.dll")" "$(winpath "$res")" "$what" \
  "$wineserver"
