#!/usr/bin/env bash
# Runs the sprite workload on blitfield (bench/workload.cpp) and on the two peers (SDL2 in C,
# pygame) in paired repetitions, every run pinned to one core, and writes one table of ratios
# ours / best peer per configuration (render and collision pass; depth 8 and 32; N 100, 500,
# 2000, 10000): the median of the per-repetition ratios and their range, with the idle-frame
# and 1-pixel-scroll figures and the check values, and a plot of frame time against N.
#
#   bench/run_all.sh                 REPS=3 CPU=1 NS="100 500 2000 10000"
#   OUT=dir PEERS=dir BUILD=dir      where results go (default: a new temporary folder), where
#                                    the peers' sources are, our release build folder
#   SLOW_NS="10000"                  N at which pygame (minutes a run) runs once, variant dirty
#   DLL_NS="100 500 2000"            N at which bench/dll_speed.sh runs the DLL (empty: none)
#   JOBS=5                           build jobs
#
# A repetition runs, for each N and depth, ours and then every peer variant back to back, so
# that each ratio compares runs a few seconds apart. The JSON lines that bench/dll_speed.sh
# prints (the Windows DLL under Wine and its x86-64 twin, when the script and Wine are there)
# join the table under their builds, and a table of DLL / x86-64 ratios beside it (with and
# without the plug-in's copies onto the window); the rows of `workload movers 8 2000` join it
# too, when workload has that mode. Output: OUT/results_raw.jsonl (one JSON line per run, each
# with its repetition), OUT/ratios.md, OUT/frame_time.png. Installs what it needs with scripts/setup
# bench. Fails when a check value differs from the peers' (WORKLOAD.md's, or the peers' own at
# N = 10000).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
PEERS=${PEERS:-/work/shared/peers}
OUT=${OUT:-$(mktemp -d)}
BUILD=${BUILD:-$OUT/build}
REPS=${REPS:-3}
NS=${NS:-"100 500 2000 10000"}
SLOW_NS=${SLOW_NS:-10000}
DLL_NS=${DLL_NS-"100 500 2000"}
CPU=${CPU:-1}
PIN="taskset -c $CPU"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PYGAME_HIDE_SUPPORT_PROMPT=1
mkdir -p "$OUT"

"$root/scripts/setup" bench >&2

echo "building blitfield (release) in $BUILD" >&2
cmake --preset release -S "$root" -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target workload -j "${JOBS:-5}" >&2
gcc -O2 -Wall -Wextra -std=gnu11 -o "$OUT/sdl_peer" "$PEERS/sdl_peer.c" \
  $(sdl2-config --cflags --libs) -lz
gcc -O2 -Wall -Wextra -std=gnu11 -o "$OUT/memcpy_bw" "$PEERS/memcpy_bw.c"

RAW=$OUT/results_raw.jsonl
failed=()
# One pinned run; its JSON lines go to RAW tagged with the repetition.
run() {
  local rc=0
  $PIN "$@" >"$OUT/last.jsonl" || rc=$?
  sed "s/^{/{\"rep\":$rep,/" "$OUT/last.jsonl" >>"$RAW"
  ((rc == 0)) || failed+=("repetition $rep: $* (exit $rc)")
}
slow() { [[ " $SLOW_NS " == *" $1 "* ]]; }
movers=0
[[ $("$BUILD/bench/workload" usage 2>&1 || true) == *movers* ]] && movers=1

printf '{"peer":"meta","date":"%s","nproc":%s,"cpu":"%s","load_before":"%s","pinned":%s}\n' \
  "$(date -u +%FT%TZ)" "$(nproc)" "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)" "$CPU" >"$RAW"
echo "pinned to core $CPU, $REPS repetitions, N in $NS, results in $OUT" >&2
for rep in $(seq "$REPS"); do
  echo "repetition $rep/$REPS" >&2
  run "$OUT/memcpy_bw"
  for n in $NS; do
    for depth in 8 32; do
      run "$BUILD/bench/workload" frame "$depth" "$n"
      for variant in full dirty; do
        for copy in sdl memcpy; do run "$OUT/sdl_peer" "$variant" "$depth" "$n" "$copy"; done
      done
      if slow "$n"; then
        ((rep > 1)) || run /usr/bin/python3 "$PEERS/pygame_peer.py" dirty "$depth" "$n" fast
      else
        for variant in full dirty dirty_auto; do
          run /usr/bin/python3 "$PEERS/pygame_peer.py" "$variant" "$depth" "$n" fast
        done
      fi
    done
  done
  for depth in 8 32; do run "$BUILD/bench/workload" scroll "$depth"; done
  ((movers == 0)) || run "$BUILD/bench/workload" movers 8 2000
done
# The Windows DLL's rows, in workload's form, tagged as such.
if [ -n "$DLL_NS" ] && [ -x "$here/dll_speed.sh" ] && command -v wine >/dev/null; then
  echo "the Windows DLL under Wine (bench/dll_speed.sh)" >&2
  OUT="$OUT/dll" PEERS="$PEERS" NATIVE_BUILD="$BUILD" CPU="$CPU" REPS="$REPS" NS="$DLL_NS" "$here/dll_speed.sh" \
    >"$OUT/dll.out" ||
    failed+=("bench/dll_speed.sh (exit $?)")
  grep '^{' "$OUT/dll.out" | sed '/"build"/!s/^{/{"build":"dll",/' >>"$RAW" || true
fi
printf '{"peer":"meta","load_after":"%s"}\n' "$(cut -d' ' -f1-3 /proc/loadavg)" >>"$RAW"
checked=0
/usr/bin/python3 "$here/ratio_table.py" "$RAW" "$OUT/ratios.md" "$PEERS/WORKLOAD.md" || checked=$?
/usr/bin/python3 "$here/plot.py" "$RAW" "$OUT/frame_time.png"
echo "$OUT/ratios.md $OUT/frame_time.png" >&2
((checked == 0)) || failed+=("check values differ (ratios.md says where)")
if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
