#!/usr/bin/env bash
# A bounded fuzz run: configures the `fuzz` preset (clang 14, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer), builds the fuzz target and runs it from the seeded corpus with a
# fixed seed. Every input is played in lockstep on the real plug-in and the reference engine, and
# their traces compared. Fails when the run found anything (a difference of the traces, an oracle
# failure, a crash); what it found is in $FUZZ_WORK/artifacts.
#
#   fuzz/run.sh                                   FUZZ_SECONDS (120) in one process, seed 1
#   FUZZ_SECONDS=3600 FUZZ_JOBS=12 fuzz/run.sh    an hour on 12 processes
#   build/fuzz/fuzz/blitfield_fuzz FILE           replays one input (so does fuzz_replay FILE)
#
# FUZZ_BUILD_DIR and FUZZ_WORK move the build and the run's files, FUZZ_BUILD_JOBS bounds the
# build's jobs. At the end every process prints its figures (inputs, host calls of the real
# plug-in in inputs compared, trace entries compared, program calls, frames); with several
# processes the last line adds them up.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-120}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
work=${FUZZ_WORK:-$build/run}

scripts/setup fuzz
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target blitfield_fuzz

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

# Several processes each print their own figures, the last line of each its total; add them up.
if [ "$jobs" -gt 1 ]; then
  for log in "$work"/fuzz-*.log; do grep -h "^fuzz figures:" "$log" | tail -n 1; done | awk '
    function figure(name,   rest) {
      if (!match($0, "[0-9]+ " name)) return 0
      rest = substr($0, RSTART, RLENGTH); sub(" .*", "", rest); return rest + 0
    }
    { inputs += figure("inputs"); host += figure("host calls compared")
      entries += figure("trace entries compared"); program += figure("program calls")
      frames += figure("frames") }
    END { printf "fuzz figures, all %d processes: %.0f inputs, %.0f host calls compared, " \
                 "%.0f trace entries compared, %.0f program calls, %.0f frames\n",
                 NR, inputs, host, entries, program, frames }'
fi
# Slow inputs are written there too; only crashes, leaks, timeouts and memory blow-ups count.
found=$(find "$work/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
          -o -name 'oom-*' \) | wc -l)
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
  echo "fuzz/run.sh: the fuzz run found $found input(s) in $work/artifacts (exit $status)" >&2
  exit 1
fi
echo "fuzz/run.sh: nothing found in $seconds s"
