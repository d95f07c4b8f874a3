"""results_raw.jsonl of bench/run_all.sh -> a PNG of frame time against N.

One column per depth: the frame (render + collision figures) above, the render figure alone
below, each the median over the runs of a configuration; one line for ours (and the Windows DLL
when its rows are there) and one per peer (its best variant at each N). Both axes logarithmic.
Usage: python3 plot.py results_raw.jsonl frame_time.png
"""
import json
import statistics
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

raw, out_png = sys.argv[1:3]
rows = [json.loads(l) for l in open(raw) if l.strip()]
meta = {k: v for r in rows if r["peer"] == "meta" for k, v in r.items()}


def line_name(r):
    if r["peer"] == "blitfield":
        return "blitfield" + (" (%s)" % r["build"] if r.get("build", "native") != "native" else "")
    return r["peer"]


def best_points(figure):
    """(line, depth) -> {n: its best variant's median of figure(run), in ms}."""
    runs = defaultdict(list)
    for r in rows:
        # The x86-64 twin that bench/dll_speed.sh runs beside the DLL is the native line again.
        if r["peer"] in ("sdl2-c", "pygame") or (r["peer"] == "blitfield"
                                                 and r.get("variant") == "cells"
                                                 and r.get("build") != "x86-64"):
            runs[(line_name(r), r["depth"], r["n"], r["variant"], r.get("copy"))].append(
                figure(r))
    points = defaultdict(dict)
    for (name, depth, n, _, _), times in runs.items():
        t = statistics.median(times) / 1000.0
        points[(name, depth)][n] = min(t, points[(name, depth)].get(n, t))
    return points


frame = best_points(lambda r: r["render_median_us"] + r["collide_median_us"])
render = best_points(lambda r: r["render_median_us"])
depths = sorted({d for _, d in frame})
fig, axes = plt.subplots(2, len(depths), figsize=(9, 6.5), sharey="row", squeeze=False)
styles = {"blitfield": "o-", "sdl2-c": "s--", "pygame": "^:"}
for ax, (points, depth) in zip(axes.flat, [(p, d) for p in (frame, render) for d in depths]):
    for (name, d), by_n in sorted(points.items()):
        if d != depth:
            continue
        ns = sorted(by_n)
        ax.plot(ns, [by_n[n] for n in ns], styles.get(name, "x-."), label=name)
    ax.set_xscale("log")
    ax.set_yscale("log")
    ns = sorted({n for (_, d), by_n in points.items() if d == depth for n in by_n})
    ax.set_xticks(ns, [str(n) for n in ns])
    ax.minorticks_off()
    ax.set_title("depth %d, %s" % (depth, "frame" if points is frame else "render alone"))
    ax.set_xlabel("sprites N")
    ax.grid(True, which="both", alpha=0.3)
axes[0][0].set_ylabel("render + collisions, ms per frame")
axes[1][0].set_ylabel("render, ms per frame")
axes[0][0].legend()
fig.suptitle("640 x 480 sprite workload, pinned to one core (%s, %s)" % (
    meta.get("cpu", "?"), meta.get("date", "?")[:10]), fontsize=9)
fig.tight_layout()
fig.savefig(out_png, dpi=80)
