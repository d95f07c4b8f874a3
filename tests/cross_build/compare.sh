#!/usr/bin/env bash
# The Linux plug-in and the Windows DLL (under Wine) play the same host programs and must show
# them the same:
#   - the trace on the real plug-in of every input of the seeded corpus and of seeded random
#     scripts (events with their arguments, copies onto windows, the windows' pixels and the use
#     counts at every boundary, values read; fuzz/lockstep.h), compared line by line;
#   - the demo at depths 32, 16 and 8: its pictures pixel by pixel, and its report's figures
#     (all but the wall-clock frame time).
# Each build also plays every input on the reference engine and compares on its own, as its
# fuzz_corpus and fuzz_lockstep_seeded tests do.
#   tests/cross_build/compare.sh LINUX_BUILD WINDOWS_BUILD   e.g. build/release build/mingw-i686
#   CROSS_SEEDS=1:1000                                       the random scripts (the default)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ne 2 ]; then
  echo "usage: $0 LINUX_BUILD WINDOWS_BUILD" >&2
  exit 2
fi
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
seeds=${CROSS_SEEDS:-1:1000}
first=${seeds%:*}
last=${seeds#*:}
work=$linux/cross_build
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"

# run SIDE LOG PROGRAM ARGS...: a program of the side's build, its output appended to LOG.
run() {
  local side=$1 log=$2
  shift 2
  local status=0
  if [ "$side" = windows ]; then
    "$root/cmake/wine-run.sh" "$@" >>"$log" 2>&1 || status=$?
  else
    "$@" >>"$log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    echo "cross-build: $side: $* failed (status $status):" >&2
    tail -20 "$log" >&2
    exit 1
  fi
}

# play SIDE BUILD SUFFIX: the traces of the corpus and of the seeds into $work/SIDE.
play() {
  local side=$1 build=$2 suffix=$3
  local log=$work/$side.log
  export FUZZ_TRACE_OUT=$work/$side
  run "$side" "$log" "$build/fuzz/fuzz_replay$suffix" "$root/tests/fuzz_corpus"
  # Every script loads both plug-ins, and each load of a DLL keeps one of the process's thread
  # storage slots (its static runtime's), so one Windows process plays a few hundred at most.
  local from to
  for ((from = first; from <= last; from += 250)); do
    to=$((from + 249 < last ? from + 249 : last))
    run "$side" "$log" "$build/fuzz/fuzz_seeded$suffix" --seeds "$from:$to"
  done
  unset FUZZ_TRACE_OUT
}

echo "cross-build: traces of the corpus and of seeds $seeds" >&2
play linux "$linux" ""
play windows "$windows" .exe
if ! diff -rq "$work/linux" "$work/windows" >"$work/differences"; then
  echo "cross-build: the traces differ ($(wc -l <"$work/differences") inputs):" >&2
  head -5 "$work/differences" >&2
  name=$(sed -n '1s/^Files .*\/\([^/]*\.trace\) and .*/\1/p' "$work/differences")
  if [ -n "$name" ]; then
    diff "$work/linux/$name" "$work/windows/$name" | head -20 >&2 || true
  fi
  exit 1
fi
traces=$(find "$work/linux" -name '*.trace' | wc -l)
entries=$(cat "$work/linux"/*.trace | wc -l)

# The demo's pictures and figures.
figures() {
  tr -d '\r' <"$1" | grep -E '^[0-9]+ frames, ' | sed -E 's/\) [0-9.]+ us;/) _ us;/'
}
for depth in 32 16 8; do
  for side in linux windows; do
    out=$work/demo-$side-$depth
    mkdir -p "$out"
    if [ "$side" = windows ]; then
      demo=$windows/examples/demo/blitfield_demo.exe
    else
      demo=$linux/examples/demo/blitfield_demo
    fi
    run "$side" "$out/report" "$demo" --depth "$depth" --out "$out"
  done
  a=$work/demo-linux-$depth
  b=$work/demo-windows-$depth
  if [ "$(figures "$a/report")" != "$(figures "$b/report")" ]; then
    echo "cross-build: the demo's figures at depth $depth differ:" >&2
    figures "$a/report" >&2
    figures "$b/report" >&2
    exit 1
  fi
  run linux "$work/pictures.log" "$linux/tests/same_pictures" "$a/demo.png" "$b/demo.png" \
    "$a/demo_cells.png" "$b/demo_cells.png"
done
echo "cross-build: the same on both builds: $traces traces ($entries entries), the demo at" \
  "depths 32, 16 and 8" >&2
