#!/usr/bin/env bash
# A long seeded lockstep run on several cores: builds the release preset, then worker w plays the
# random scripts of seeds w * 10^6 + 1 onwards (SEEDS_PER each, in chunks of 2000), in lockstep on
# the plug-in and the reference engine. A difference is logged with its seed and the worker goes
# on with the next seed. At the end the figures of all workers are added up; the run fails when
# any difference was found.
#
#   SEEDS_WORKERS=12 SEEDS_PER=100000 fuzz/seeded_run.sh     (defaults: nproc - 1, 10000)
#   build/release/fuzz/fuzz_seeded --seeds S:S --write DIR   writes one finding for fuzz_replay
set -euo pipefail
cd "$(dirname "$0")/.."
workers=${SEEDS_WORKERS:-$(($(nproc) > 1 ? $(nproc) - 1 : 1))}
per=${SEEDS_PER:-10000}
build=${SEEDS_BUILD_DIR:-build/release}
work=${SEEDS_WORK:-$build/seeded-run}
chunk=2000

scripts/setup
cmake --preset release -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_seeded blitfield blitfield_reference
rm -rf "$work"
mkdir -p "$work"

play() {
  local w=$1 first=$(($1 * 1000000 + 1)) s out bad
  local last=$((first + per - 1))
  s=$first
  while [ "$s" -le "$last" ]; do
    local e=$((s + chunk - 1))
    [ "$e" -le "$last" ] || e=$last
    out=$("$build/fuzz/fuzz_seeded" --seeds "$s:$e" 2>&1) || true
    grep "^fuzz figures" <<<"$out" >>"$work/figures.$w" || true
    if grep -q "oracle failure" <<<"$out"; then
      tail -30 <<<"$out" >>"$work/differences.$w"
      bad=$(grep -o "playing seed [0-9]*" <<<"$out" | grep -o "[0-9]*$" || echo "$e")
      s=$((bad + 1))
    else
      s=$((e + 1))
    fi
  done
}

for w in $(seq 0 $((workers - 1))); do play "$w" & done
wait
cat "$work"/figures.* | awk '
  { inputs += $3; host += $5; entries += $9; program += $13; frames += $16 }
  END { printf "seeded lockstep run: %d inputs, %d host calls compared, %d trace entries " \
               "compared, %d program calls, %d frames\n", inputs, host, entries, program, frames }'
found=$(cat "$work"/differences.* 2>/dev/null | grep -c "oracle failure" || true)
if [ "$found" -ne 0 ]; then
  echo "fuzz/seeded_run.sh: $found difference(s), in $work/differences.*" >&2
  exit 1
fi
echo "fuzz/seeded_run.sh: no difference"
