#!/usr/bin/env bash
# Whether this machine can start a 32-bit program under Wine's 32-bit loader:
#   wine32_runs.sh [LOADER]      (default /usr/lib/wine/wine)
# Answers 0 when it can; otherwise says so in one line and answers 1, and the caller reports its
# 32-bit runs as not run. A kernel without 32-bit support installs wine32 but cannot start it.
loader=${1:-/usr/lib/wine/wine}
if [ ! -x "$loader" ]; then
  echo "SKIPPED: no 32-bit Wine ($loader is missing; scripts/setup installs wine32): the 32-bit runs are not run"
  exit 1
fi
if ! "$loader" --version >/dev/null 2>&1; then
  echo "SKIPPED: this machine cannot run 32-bit programs ($loader does not start): the 32-bit runs are not run"
  exit 1
fi
exit 0
