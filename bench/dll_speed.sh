#!/usr/bin/env bash
# The Windows DLL's speed beside the x86-64 build's: the sprite workload (bench/workload.cpp)
# built for 32-bit Windows (preset mingw-i686: blitfield.dll and the emulator, run under Wine)
# and for this system (preset release), every run pinned to one core, in paired repetitions
# (for each repetition, depth and N: the DLL's run, then the x86-64 one right after). Prints,
# per depth and N, the ratios DLL / x86-64 of the render and collision-pass medians: the median
# of the per-repetition ratios and their range.
#
#   bench/dll_speed.sh               CPU=1 REPS=5 NS="100 500 2000" DEPTHS="8 32"
#   OUT=dir                          where the builds and results go (default: a new temporary
#                                    folder); WIN_BUILD=dir NATIVE_BUILD=dir to reuse builds
#
# The DLL's render time holds the time inside Wine's BitBlt onto the window, which is the
# system's, not the plug-in's (the x86-64 build copies onto the Win32 stand-in's window). Each
# repetition also runs bench/screen_copy on both, which times that BitBlt alone, cell by cell
# as the field copies; the table shows the render ratio with Wine's window copy taken out of the
# DLL's side as well (its render minus the copied pixels at screen_copy's cost per pixel; the
# x86-64 side keeps its copy). screen_copy's copy runs in a loop of its own, which Wine serves
# faster than the copies inside a frame, so the ratio without it is an upper bound.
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
PIN="taskset -c $CPU"
mkdir -p "$OUT" "$WIN_BUILD" "$NATIVE_BUILD"
OUT=$(cd "$OUT" && pwd)
WIN_BUILD=$(cd "$WIN_BUILD" && pwd)
NATIVE_BUILD=$(cd "$NATIVE_BUILD" && pwd)

command -v wine >/dev/null || { echo "dll_speed: wine not found (scripts/setup)" >&2; exit 127; }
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
  cmake --build "$dir" -j 5 --target workload screen_copy >&2
}
configure mingw-i686 "$WIN_BUILD"
configure release "$NATIVE_BUILD"
win_exe=$WIN_BUILD/bench/workload.exe
native_exe=$NATIVE_BUILD/bench/workload
win_copy=$WIN_BUILD/bench/screen_copy.exe
native_copy=$NATIVE_BUILD/bench/screen_copy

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
  if ((rc != 0)) || grep -q '"counts_match":false\|"crc_match":false' "$OUT/last.jsonl"; then
    echo "dll_speed: repetition $rep: $build $* failed (exit $rc)" >&2
    failed=1
  fi
}
echo "pinned to core $CPU, $REPS repetitions, depths $DEPTHS, N in $NS" >&2
for rep in $(seq "$REPS"); do
  echo "repetition $rep/$REPS" >&2
  for depth in $DEPTHS; do
    run dll "$root/cmake/wine-run.sh" "$win_copy" "$depth"
    run x86-64 "$native_copy" "$depth"
  done
  for n in $NS; do
    for depth in $DEPTHS; do
      run dll "$root/cmake/wine-run.sh" "$win_exe" frame "$depth" "$n"
      run x86-64 "$native_exe" frame "$depth" "$n"
    done
  done
done

/usr/bin/python3 - "$RAW" >"$OUT/dll_speed.md" <<'EOF'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
runs, copy = {}, {}
for r in rows:
    if r.get("variant") == "screen-copy":
        copy[(r["depth"], r["rep"], r["build"])] = r["blt_ns_per_px"]
    else:
        runs[(r["depth"], r["n"], r["rep"], r["build"])] = r


def own(r, rep):  # render with the window copy taken out
    ns = copy.get((r["depth"], rep, r["build"]))
    return None if ns is None else r["render_median_us"] - ns * r["window_px_per_frame"] / 1000


def ratio(q):
    q = [v for v in q if v is not None]
    return "%.2f (%.2f-%.2f)" % (statistics.median(q), min(q), max(q)) if q else "-"


print("| bpp | N | reps | render DLL / x86-64 (range) | without the window copy | collide DLL / "
      "x86-64 (range) | render us DLL, x86-64 | window copy us DLL, x86-64 | collide us DLL, "
      "x86-64 |")
print("|---|---|---|---|---|---|---|---|---|")
for depth, n in sorted({(d, n) for d, n, _, _ in runs}):
    pairs = [(runs[k], runs[(depth, n, k[2], "x86-64")], k[2]) for k in runs
             if k[:2] == (depth, n) and k[3] == "dll" and (depth, n, k[2], "x86-64") in runs]
    if not pairs:
        continue
    div = lambda a, b: a / b if a is not None and b is not None and b > 0 else None
    cells = [ratio(div(d["render_median_us"], x["render_median_us"]) for d, x, _ in pairs),
             ratio(div(own(d, k), x["render_median_us"]) for d, x, k in pairs),
             ratio(div(d["collide_median_us"], x["collide_median_us"]) for d, x, _ in pairs)]
    med = lambda v: statistics.median(v) if v else float("nan")
    cells.append("%.0f, %.0f" % (med([d["render_median_us"] for d, _, _ in pairs]),
                                 med([x["render_median_us"] for _, x, _ in pairs])))
    cells.append("%.0f, %.0f" % tuple(
        med([r["render_median_us"] - o for r, o in ((p[i], own(p[i], p[2])) for p in pairs)
             if o is not None]) for i in (0, 1)))
    cells.append("%.0f, %.0f" % (med([d["collide_median_us"] for d, _, _ in pairs]),
                                 med([x["collide_median_us"] for _, x, _ in pairs])))
    print("| %d | %d | %d | %s |" % (depth, n, len(pairs), " | ".join(cells)))
EOF
cat "$RAW" "$OUT/dll_speed.md"
echo "$RAW $OUT/dll_speed.md" >&2
exit "$failed"
