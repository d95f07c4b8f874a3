#!/usr/bin/env bash
# Runs the sprite workload on blitfield (bench/workload.cpp) and on the two peers (SDL2 in C,
# pygame) interleaved, every run pinned to one core, and writes one table of ratios
# ours / best peer per configuration (render and collision pass; depth 8 and 32; N 100, 500,
# 2000), with the idle-frame and 1-pixel-scroll figures and the check values.
#
#   bench/run_all.sh                 REPS=3 CPU=1 NS="100 500 2000"
#   OUT=dir PEERS=dir BUILD=dir      where results go (default: a new temporary folder), where
#                                    the peers' sources are, our release build folder
#
# Output: OUT/results_raw.jsonl (one JSON line per run, ours and the peers'), OUT/ratios.md.
# Installs libsdl2-dev and python3-pygame with apt-get when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
PEERS=${PEERS:-/work/shared/peers}
OUT=${OUT:-$(mktemp -d)}
BUILD=${BUILD:-$OUT/build}
REPS=${REPS:-3}
NS=${NS:-"100 500 2000"}
CPU=${CPU:-1}
PIN="taskset -c $CPU"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PYGAME_HIDE_SUPPORT_PROMPT=1
mkdir -p "$OUT"

need=()
command -v sdl2-config >/dev/null || need+=(libsdl2-dev)
/usr/bin/python3 -c "import pygame" 2>/dev/null || need+=(python3-pygame)
command -v taskset >/dev/null || need+=(util-linux)
if ((${#need[@]})); then
  echo "installing ${need[*]}" >&2
  apt-get install -y "${need[@]}" >&2 || { apt-get update >&2 && apt-get install -y "${need[@]}" >&2; }
fi

echo "building blitfield (release) in $BUILD" >&2
cmake --preset release -S "$root" -B "$BUILD" >/dev/null
cmake --build "$BUILD" --target workload >&2
gcc -O2 -Wall -Wextra -std=gnu11 -o "$OUT/sdl_peer" "$PEERS/sdl_peer.c" \
  $(sdl2-config --cflags --libs) -lz
gcc -O2 -Wall -Wextra -std=gnu11 -o "$OUT/memcpy_bw" "$PEERS/memcpy_bw.c"

RAW=$OUT/results_raw.jsonl
printf '{"peer":"meta","date":"%s","nproc":%s,"cpu":"%s","load_before":"%s","pinned":%s}\n' \
  "$(date -u +%FT%TZ)" "$(nproc)" "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)" \
  "$(cut -d' ' -f1-3 /proc/loadavg)" "$CPU" >"$RAW"
echo "pinned to core $CPU, $REPS repetitions, N in $NS, results in $OUT" >&2
for rep in $(seq "$REPS"); do
  echo "repetition $rep/$REPS" >&2
  $PIN "$OUT/memcpy_bw" >>"$RAW"
  for n in $NS; do
    for depth in 8 32; do
      $PIN "$BUILD/bench/workload" frame "$depth" "$n" >>"$RAW"
      for variant in full dirty; do
        for copy in sdl memcpy; do
          $PIN "$OUT/sdl_peer" "$variant" "$depth" "$n" "$copy" >>"$RAW"
        done
      done
      for variant in full dirty dirty_auto; do
        $PIN /usr/bin/python3 "$PEERS/pygame_peer.py" "$variant" "$depth" "$n" fast >>"$RAW"
      done
    done
  done
  for depth in 8 32; do $PIN "$BUILD/bench/workload" scroll "$depth" >>"$RAW"; done
done
printf '{"peer":"meta","load_after":"%s"}\n' "$(cut -d' ' -f1-3 /proc/loadavg)" >>"$RAW"
/usr/bin/python3 "$here/ratio_table.py" "$RAW" "$OUT/ratios.md"
echo "$OUT/ratios.md" >&2
