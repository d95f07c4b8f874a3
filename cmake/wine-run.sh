#!/bin/sh
# Runs a Windows program of the cross build under Wine, quietly, in a Wine prefix of the build
# tree (made at the first start), so that every build starts from a clean prefix of its own.
# A missing Wine or a broken prefix is a failure, never a skip.
set -eu
program=$1
shift

if [ -z "${WINEPREFIX:-}" ]; then
  # The build tree is the nearest directory above the program that holds CMakeCache.txt.
  dir=$(cd "$(dirname "$program")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] || dir=$(cd "$(dirname "$program")" && pwd)
  WINEPREFIX=$dir/wineprefix
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers when the prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

wine=${BLITFIELD_WINE:-wine}
if ! command -v "$wine" >/dev/null 2>&1; then
  echo "wine-run: '$wine' not found; install wine and wine32 (scripts/setup)" >&2
  exit 127
fi

# Tests start in parallel: the first one makes the prefix while the others wait for it.
if [ ! -f "$WINEPREFIX/.blitfield-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.blitfield-ready" ]; then
      "$wine" wineboot -i >/dev/null 2>&1 || true
      # The registry reaches the disk when the server ends.
      WINEPREFIX=$WINEPREFIX wineserver -w 2>/dev/null || true
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine-run: could not make the Wine prefix $WINEPREFIX" >&2
        exit 1
      fi
      touch "$WINEPREFIX/.blitfield-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

exec "$wine" "$program" "$@"
