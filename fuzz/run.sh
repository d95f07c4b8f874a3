#!/usr/bin/env bash
# A bounded fuzz run: configures the `fuzz` preset (clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), builds the fuzz target and runs it from the seeded corpus with a
# fixed seed. Fails when the run found anything; what it found is in $FUZZ_WORK/artifacts.
#
#   fuzz/run.sh                                   FUZZ_SECONDS (120) in one process, seed 1
#   FUZZ_SECONDS=3600 FUZZ_JOBS=12 fuzz/run.sh    an hour on 12 processes
#   build/fuzz/fuzz/blitfield_fuzz FILE           replays one input (so does fuzz_replay FILE)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-120}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
work=${FUZZ_WORK:-$build/run}

scripts/setup fuzz
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target blitfield_fuzz

# What an earlier run found is kept aside, so that this run's verdict is its own.
rm -rf "$work/artifacts.previous"
[ ! -d "$work/artifacts" ] || mv "$work/artifacts" "$work/artifacts.previous"
mkdir -p "$work/corpus" "$work/artifacts"
rm -f "$work"/fuzz-*.log
args=(-seed=1 -max_total_time="$seconds" -max_len=2048 -timeout=60 -rss_limit_mb=4096
      -print_final_stats=1 -artifact_prefix="$work/artifacts/")
[ "$jobs" -le 1 ] || args+=(-jobs="$jobs" -workers="$jobs")
status=0
(cd "$work" && "$build/fuzz/blitfield_fuzz" "${args[@]}" "$work/corpus" "$root/tests/fuzz_corpus") ||
  status=$?

# Several processes each print their own figures; add them up.
if [ "$jobs" -gt 1 ]; then
  grep -h "^fuzz figures:" "$work"/fuzz-*.log | awk '
    { inputs += $3; host += $5; program += $8; frames += $11; compared += $13 }
    END { printf "fuzz figures, all %d processes: %d inputs, %d host calls, %d program calls, " \
                 "%d frames, %d frames compared\n", NR, inputs, host, program, frames, compared }'
fi
# Slow inputs are written there too; only crashes, leaks, timeouts and memory blow-ups count.
found=$(find "$work/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
          -o -name 'oom-*' \) | wc -l)
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "fuzz/run.sh: the fuzz run found $found input(s) in $work/artifacts (exit $status)" >&2
  exit 1
fi
echo "fuzz/run.sh: nothing found in $seconds s"
