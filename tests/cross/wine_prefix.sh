#!/usr/bin/env bash
# A Wine prefix of the test run's own, made afresh, so that the registry the module reads and
# writes under Wine is nobody else's and never the user's:
#   wine_prefix.sh PREFIX [win64|win32]
# win64 (the default) is a 64-bit prefix for the 64-bit build; win32 a 32-bit prefix, made by the
# 32-bit loader, for the shipping DLL, which it runs as a 32-bit Windows does. The first start of a
# prefix is the slow part of every Wine test; the others share it. No menu entries or file
# associations are made, which would land in $HOME.
set -euo pipefail
prefix=$1
arch=${2:-win64}
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ "$arch" = win32 ]; then
  wine=${KORVANE_WINE32:-/usr/lib/wine/wine}
  "$here/wine32_runs.sh" "$wine" || exit 77
  export WINEARCH=win32
else
  wine=/usr/lib/wine/wine64
fi
# A server left over from an earlier run would keep the old registry in memory.
/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$prefix"
"$wine" wineboot --init
# Wait until the server has written the new registry out and gone.
/usr/lib/wine/wineserver -w
test -f "$prefix/system.reg" || { echo "wineboot made no registry in $prefix" >&2; exit 1; }
if [ "$arch" = win32 ] && ! grep -q '^#arch=win32' "$prefix/system.reg"; then
  echo "the prefix in $prefix is not a 32-bit one" >&2
  exit 1
fi
echo "Wine prefix ($arch) ready in $prefix"
