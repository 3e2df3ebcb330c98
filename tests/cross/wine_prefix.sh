#!/usr/bin/env bash
# A Wine prefix of the test run's own, made afresh, so that the registry the module reads and
# writes under Wine is nobody else's and never the user's:
#   wine_prefix.sh PREFIX
# The first start of a prefix is the slow part of every Wine test; the others share this one. No
# menu entries or file associations are made, which would land in $HOME.
set -euo pipefail
prefix=$1
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A server left over from an earlier run would keep the old registry in memory.
/usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$prefix"
mkdir -p "$prefix"
/usr/lib/wine/wine64 wineboot --init
# Wait until the server has written the new registry out and gone.
/usr/lib/wine/wineserver -w
test -f "$prefix/system.reg" || { echo "wineboot made no registry in $prefix" >&2; exit 1; }
echo "Wine prefix ready in $prefix"
