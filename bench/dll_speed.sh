#!/usr/bin/env bash
# The Windows DLL's speed beside the x86-64 build's: the sprite workload (bench/workload.cpp)
# built for 32-bit Windows (preset mingw-i686: blitfield.dll and the emulator, run under Wine)
# and for this system (preset release), every run pinned to one core, in paired repetitions
# (for each repetition, depth and N: the DLL's run, then the x86-64 one right after). Prints,
# per depth and N, the ratios DLL / x86-64 of the medians of the render, the render minus the
# window BitBlt, the render minus every system call the plug-in makes in a frame, and the
# collision pass: the median of the per-repetition ratios and their range.
#
#   bench/dll_speed.sh               CPU=1 REPS=5 NS="100 500 2000" DEPTHS="8 32"
#   OUT=dir                          where the builds and results go (default: a new temporary
#                                    folder); WIN_BUILD=dir NATIVE_BUILD=dir to reuse builds
#
# The DLL's render time holds the time inside Wine's BitBlt onto the window, which is the
# system's, not the plug-in's. workload times it, frame by frame, through a wrapper on the
# plug-in's own import of BitBlt (bench/blit_timer.cpp; on x86-64 the same on the Win32
# stand-in's BitBlt), so the table shows the render both with and without each build's window
# BitBlt, and beside them the time inside the calls that make each copy's memory DC
# (CreateCompatibleDC, SelectObject, DeleteDC) and inside the frame's GetKeyboardState (under
# Wine a round trip to its server), the system's as well: the column "minus the system's calls"
# takes all of them out, leaving our code and the emulator's. Every row's check values (collision counts, their FNV, the window's CRC-32) are held
# against WORKLOAD.md's table (WORKLOAD=path; default the peers' copy).
#
# Wine's window BitBlt also leaves the caches cold for the rest of the frame, which "minus the
# window BitBlt" cannot take out. So each repetition also runs both builds with
# `--no-window-copy` (NO_WINDOW_COPY=0 leaves them out): the plug-in's copies onto the window
# return at once without the system's copy, on both builds alike. The added columns give that
# frame minus the remaining system calls (memory DCs, GetKeyboardState), its ratio DLL / x86-64,
# and its checks: the collision counts against WORKLOAD.md's, and that every window copy was left
# out; the window's CRC is not checked there (it keeps the first frame's picture).
#
# stdout: workload's JSON lines, each with "build" ("dll" or "x86-64") and "rep", then the table
# (lines that do not start with "{"); both also in OUT/dll_speed.jsonl and OUT/dll_speed.md.
# Fails when a run fails or a check value differs from the peers' (workload checks them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
OUT=${OUT:-$(mktemp -d)}
WIN_BUILD=${WIN_BUILD:-$OUT/build-win}
NATIVE_BUILD=${NATIVE_BUILD:-$OUT/build-x86-64}
CPU=${CPU:-1}
REPS=${REPS:-5}
NS=${NS:-"100 500 2000"}
DEPTHS=${DEPTHS:-"8 32"}
NO_WINDOW_COPY=${NO_WINDOW_COPY:-1}
WORKLOAD=${WORKLOAD:-${PEERS:-/work/shared/peers}/WORKLOAD.md}
PIN="taskset -c $CPU"
mkdir -p "$OUT" "$WIN_BUILD" "$NATIVE_BUILD"
OUT=$(cd "$OUT" && pwd)
WIN_BUILD=$(cd "$WIN_BUILD" && pwd)
NATIVE_BUILD=$(cd "$NATIVE_BUILD" && pwd)

command -v wine >/dev/null || { echo "dll_speed: wine not found (scripts/setup)" >&2; exit 127; }
[ -f "$WORKLOAD" ] || { echo "dll_speed: no check values at $WORKLOAD (WORKLOAD=)" >&2; exit 2; }
[ -f /usr/i686-w64-mingw32/lib/libz.a ] ||
  { echo "dll_speed: zlib for mingw missing (apt-get install libz-mingw-w64-dev)" >&2; exit 127; }

echo "building the DLL (mingw-i686) in $WIN_BUILD and x86-64 (release) in $NATIVE_BUILD" >&2
# A new build folder leaves the tests out; one that has a build keeps its settings.
configure() {
  local preset=$1 dir=$2
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake --preset "$preset" -S "$root" -B "$dir" >/dev/null
  else
    cmake --preset "$preset" -S "$root" -B "$dir" -DBLITFIELD_TESTS=OFF >/dev/null
  fi
  cmake --build "$dir" -j 5 --target workload >&2
}
configure mingw-i686 "$WIN_BUILD"
configure release "$NATIVE_BUILD"
win_exe=$WIN_BUILD/bench/workload.exe
native_exe=$NATIVE_BUILD/bench/workload

# Every Wine start is pinned, so the Wine server (started by the first, kept by those that
# follow) runs on the same core. An untimed run first makes the prefix.
export WINEPREFIX=$WIN_BUILD/wineprefix WINEDEBUG=-all
$PIN "$root/cmake/wine-run.sh" "$win_exe" frame 32 100 >/dev/null

RAW=$OUT/dll_speed.jsonl
: >"$RAW"
failed=0
# One pinned run; its JSON line goes to RAW tagged with the build and the repetition.
run() {
  local build=$1 rc=0
  shift
  $PIN "$@" >"$OUT/last.jsonl" || rc=$?
  sed "s/^{/{\"build\":\"$build\",\"rep\":$rep,/" "$OUT/last.jsonl" >>"$RAW"
  local failing='"counts_match":false\|"crc_match":false\|"window_blt_as_copies":false'
  failing+='\|"window_copies_all_skipped":false'
  if ((rc != 0)) || grep -q "$failing" "$OUT/last.jsonl"; then
    echo "dll_speed: repetition $rep: $build $* failed (exit $rc)" >&2
    failed=1
  fi
}
echo "pinned to core $CPU, $REPS repetitions, depths $DEPTHS, N in $NS" >&2
for rep in $(seq "$REPS"); do
  echo "repetition $rep/$REPS" >&2
  for n in $NS; do
    for depth in $DEPTHS; do
      run dll "$root/cmake/wine-run.sh" "$win_exe" frame "$depth" "$n"
      run x86-64 "$native_exe" frame "$depth" "$n"
      if ((NO_WINDOW_COPY)); then
        run dll "$root/cmake/wine-run.sh" "$win_exe" frame "$depth" "$n" --no-window-copy
        run x86-64 "$native_exe" frame "$depth" "$n" --no-window-copy
      fi
    done
  done
done

checked=0
/usr/bin/python3 - "$RAW" "$WORKLOAD" >"$OUT/dll_speed.md" <<'EOF' || checked=$?
import json, re, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
want = {}  # WORKLOAD.md's table: N -> (first 5, total, fnv, crc)
for line in open(sys.argv[2]):
    m = re.match(r"\|\s*(\d+)\s*\|\s*([\d ]+?)\s*\|\s*(\d+)\s*\|\s*([0-9a-f]{8})\s*\|\s*([0-9a-f]{8})\s*\|",
                 line)
    if m:
        want[int(m[1])] = ([int(v) for v in m[2].split()], int(m[3]), m[4], m[5])


def checks(r):
    got = (r["collisions_first5"], r["collisions_total"], r["collisions_fnv"], r["window_crc32"])
    return got == want.get(r["n"]) and r["window_crc32_without_handler"] == got[3]


runs = {(r["depth"], r["n"], r["rep"], r["build"]): r for r in rows if r.get("variant") == "cells"}
# The same frames with the window copies left out: the window's CRC is not checked there.
bare = {(r["depth"], r["n"], r["rep"], r["build"]): r for r in rows
        if r.get("variant") == "cells-no-window-copy"}


def bare_checks(r):
    return (r["collisions_first5"], r["collisions_total"], r["collisions_fnv"]) == \
        tuple(want.get(r["n"], (None,) * 3)[:3]) and r.get("window_copies_all_skipped") is True


render = lambda r: r["render_median_us"]
own = lambda r: r["render_minus_blt_median_us"]  # the render without the window BitBlt
blt = lambda r: r["window_blt_median_us"]
dc = lambda r: r.get("copy_dc_calls_median_us", float("nan"))  # the copies' memory DCs
keys = lambda r: r.get("key_state_median_us", float("nan"))  # the frame's GetKeyboardState
# Without any of the system's calls that the plug-in makes in a frame: our code and the emulator.
mine = lambda r: r.get("render_minus_system_median_us", float("nan"))
collide = lambda r: r["collide_median_us"]


def ratio(q):
    q = [v for v in q if v is not None]
    return "%.2f (%.2f-%.2f)" % (statistics.median(q), min(q), max(q)) if q else "-"


print("| bpp | N | reps | render DLL / x86-64 (range) | render minus window BitBlt | render minus "
      "the system's calls | collide DLL / x86-64 (range) | render us DLL, x86-64 | window BitBlt "
      "us DLL, x86-64 | minus BitBlt us DLL, x86-64 | copies' memory DC calls us DLL, x86-64 | "
      "GetKeyboardState us DLL, x86-64 | minus the system's calls us DLL, x86-64 | collide us "
      "DLL, x86-64 | check values | without the window copy, minus the system's calls DLL / "
      "x86-64 (range) | without the window copy, minus the system's calls us DLL, x86-64 | "
      "checks without the window copy |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
bad = 0
for depth, n in sorted({(d, n) for d, n, _, _ in runs}):
    pairs = [(runs[k], runs[(depth, n, k[2], "x86-64")]) for k in runs
             if k[:2] == (depth, n) and k[3] == "dll" and (depth, n, k[2], "x86-64") in runs]
    if not pairs:
        continue
    div = lambda a, b: a / b if b > 0 else None
    cells = [ratio(div(f(d), f(x)) for d, x in pairs) for f in (render, own, mine, collide)]
    for f in (render, blt, own, dc, keys, mine, collide):
        cells.append("%.0f, %.0f" % tuple(statistics.median(f(p[i]) for p in pairs) for i in (0, 1)))
    held = sum(checks(r) for p in pairs for r in p)
    bad += 2 * len(pairs) - held
    cells.append("WORKLOAD.md's in %d of %d runs" % (held, 2 * len(pairs)))
    bares = [(bare[(depth, n, k[2], "dll")], bare[(depth, n, k[2], "x86-64")]) for k in runs
             if k[:2] == (depth, n) and k[3] == "dll" and (depth, n, k[2], "dll") in bare
             and (depth, n, k[2], "x86-64") in bare]
    if bares:
        cells.append(ratio(div(mine(d), mine(x)) for d, x in bares))
        cells.append("%.0f, %.0f" % tuple(statistics.median(mine(p[i]) for p in bares)
                                          for i in (0, 1)))
        held = sum(bare_checks(r) for p in bares for r in p)
        bad += 2 * len(bares) - held
        cells.append("counts WORKLOAD.md's and every window copy left out in %d of %d runs; "
                     "window CRC not checked" % (held, 2 * len(bares)))
    else:
        cells.extend(["-", "-", "not run"])
    print("| %d | %d | %d | %s |" % (depth, n, len(pairs), " | ".join(cells)))
sys.exit(1 if bad else 0)
EOF
((checked == 0)) || { echo "dll_speed: check values differ from $WORKLOAD's" >&2; failed=1; }
cat "$RAW" "$OUT/dll_speed.md"
echo "$RAW $OUT/dll_speed.md" >&2
exit "$failed"
