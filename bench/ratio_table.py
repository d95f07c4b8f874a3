"""results_raw.jsonl of bench/run_all.sh -> a Markdown table of ratios ours / best peer.

Per configuration (depth, N) and repetition: ours against the best peer of that repetition
(the lowest figure over every peer and variant run beside ours); the table gives the median of
those per-repetition ratios and their range, and the medians of the figures themselves. The
collision figure of ours is the pass alone, timed inside the frame (from the pass's lookup of
its Collision handler to its last unlock of the snapshot, handlers included), the peers' their
collision loop. Every run's check values must equal WORKLOAD.md's
for its N, or where WORKLOAD.md has none, those of every other run at that N; the exit status
is 1 otherwise.
Usage: python3 ratio_table.py results_raw.jsonl ratios.md [WORKLOAD.md]
"""
import json
import re
import statistics
import sys
from collections import Counter, defaultdict

raw, out_md = sys.argv[1:3]
workload_md = sys.argv[3] if len(sys.argv) > 3 else None
lines = [json.loads(l) for l in open(raw) if l.strip()]
meta = {k: v for l in lines if l["peer"] == "meta" for k, v in l.items()}
med = statistics.median
FIGURES = {"render": "render_median_us", "collide": "collide_median_us"}


def build(r):
    return r.get("build", "native")


ours = [l for l in lines if l["peer"] == "blitfield" and l.get("variant") == "cells"]
scroll = [l for l in lines if l["peer"] == "blitfield" and l.get("variant") == "scroll1px"
          and build(l) == "native"]
other = [l for l in lines if l["peer"] == "blitfield"
         and l.get("variant") not in ("cells", "scroll1px", "cells-no-window-copy")]
# bench/dll_speed.sh's rows: the DLL and its x86-64 twin run right after it, with and without the
# copies onto the window.
twins = [l for l in lines if l["peer"] == "blitfield" and build(l) in ("dll", "x86-64")
         and l.get("variant") in ("cells", "cells-no-window-copy")]
peers = [l for l in lines if l["peer"] in ("sdl2-c", "pygame")]
mem = [l for l in lines if l["peer"] == "memcpy"]


def by(rows, key):
    groups = defaultdict(list)
    for r in rows:
        groups[key(r)].append(r)
    return groups


def peer_name(r):
    return "%s %s %s" % (r["peer"], r["variant"], r["copy"])


def best_in(rows, figure):
    return min(rows, key=lambda r: r[figure]) if rows else None


def paired(rs, figure):
    """Per repetition: ours, the best peer run beside it; -> ratios, best figures, names."""
    ratios, best, names = [], [], Counter()
    for r in rs:
        beside = [p for p in peers if (p["depth"], p["n"]) == (r["depth"], r["n"])]
        # Rows run apart from the peers (the DLL's) meet the best of all the peers' runs.
        if build(r) == "native":
            beside = [p for p in beside if p.get("rep") == r.get("rep")]
        b = best_in(beside, figure)
        if b is None or b[figure] <= 0:
            continue
        ratios.append(r[figure] / b[figure])
        best.append(b[figure])
        names[peer_name(b)] += 1
    return ratios, best, names


def cell(rs, figure):
    ratios, best, names = paired(rs, figure)
    ours_fig = med(r[figure] for r in rs)
    if not ratios:
        return "%.0f | - | -" % ours_fig
    return "%.0f | %.0f (%s) | **%.2f** (%.2f-%.2f)" % (
        ours_fig, med(best), names.most_common(1)[0][0], med(ratios), min(ratios), max(ratios))


# ---- Check values ---------------------------------------------------------------------------

def expected_checks():
    """WORKLOAD.md's check-value table: N -> (first 5, total, fnv, crc)."""
    if not workload_md:
        return {}
    row = re.compile(r"^\|\s*(\d+)\s*\|\s*([\d ]+?)\s*\|\s*(\d+)\s*\|\s*([0-9a-f]{8})\s*\|"
                     r"\s*([0-9a-f]{8})\s*\|")
    table = {}
    for line in open(workload_md):
        m = row.match(line)
        if m:
            table[int(m[1])] = ([int(v) for v in m[2].split()], int(m[3]), m[4], m[5])
    return table


def signature(r):
    return (list(r["collisions_first5"]), r["collisions_total"], r["collisions_fnv"],
            r["window_crc32"])


def own_checks_hold(r):
    return (r["counts_match"] and r["crc_match"] and r["no_counts_without_handler"]
            and r["copies_as_modelled"] and not r["host_faults"])


def check_lines():
    expected = expected_checks()
    notes, bad = [], []
    for n, rs in sorted(by(ours + peers, lambda r: r["n"]).items()):
        want = expected.get(n)
        source = "WORKLOAD.md"
        if want is None:
            want = Counter(json.dumps(signature(r)) for r in rs).most_common(1)[0][0]
            want, source = json.loads(want), "each other (WORKLOAD.md has no row)"
        wrong = [r for r in rs if list(signature(r)) != list(want)
                 or (r["peer"] == "blitfield" and not own_checks_hold(r))]
        for r in wrong:
            bad.append("MISMATCH N=%d %s %s depth %d rep %s: %s" % (
                n, r["peer"], build(r), r["depth"], r.get("rep"), signature(r)))
        notes.append("N=%d: %d runs %s %s (first 5 %s, total %d, FNV-1a %s, CRC-32 %s)" % (
            n, len(rs), "equal to" if not wrong else "NOT ALL equal to", source,
            " ".join(map(str, want[0])), want[1], want[2], want[3]))
    return notes, bad


# ---- The tables -----------------------------------------------------------------------------

md = ["| build | bpp | N | reps | render ours | best peer render | ratio (range) | collide ours "
      "| best peer collide | ratio (range) | idle frame | idle copies | cells/frame | "
      "copies/frame |", "|" + "---|" * 14]
for (b, depth, n), rs in sorted(by(ours, lambda r: (build(r), r["depth"], r["n"])).items(),
                                key=lambda kv: (kv[0][0] != "native", kv[0][0], kv[0][2],
                                                kv[0][1])):
    idle = med(r["idle_median_us"] for r in rs)
    md.append("| %s | %d | %d | %d | %s | %s | %.1f us (%.1f ns/sprite) | %d | %.2f | %.2f |" % (
        b, depth, n, len(rs), cell(rs, FIGURES["render"]), cell(rs, FIGURES["collide"]), idle,
        idle * 1000 / n, max(r["idle_copies"] for r in rs), rs[0]["cells_per_frame"],
        rs[0]["copies_per_frame"]))
md.append("")

md.append("Every peer variant, median over its runs (render / collide, us per frame):")
md.append("")
md.append("| peer variant | bpp | N | runs | render | collide |")
md.append("|---|---|---|---|---|---|")
for (depth, n, name), rs in sorted(by(peers, lambda r: (r["depth"], r["n"], peer_name(r)))
                                   .items(), key=lambda kv: (kv[0][1], kv[0][0], kv[0][2])):
    md.append("| %s | %d | %d | %d | %.0f | %.0f |" % (
        name, depth, n, len(rs), med(r["render_median_us"] for r in rs),
        med(r["collide_median_us"] for r in rs)))
md.append("")

if scroll:
    md.append("| bpp | 1-px Scroll per frame | memmove + memcpy of its bytes | ratio |")
    md.append("|---|---|---|---|")
    for depth, rs in sorted(by(scroll, lambda r: r["depth"]).items()):
        s, b = med(r["scroll_median_us"] for r in rs), med(r["move_bytes_us"] for r in rs)
        md.append("| %d | %.1f us | %.1f us | **%.2f** |" % (depth, s, b, s / b))
    md.append("")

# Other rows of ours (the k-movers mode and whatever else workload prints): their settings and
# the medians of their median figures over the repetitions.
if other:
    md.append("Other rows of ours (medians over the repetitions):")
    md.append("")
    settings = lambda r: ", ".join("%s %s" % (k, v) for k, v in r.items()
                                   if k not in ("rep", "peer") and not isinstance(v, float))
    for name, rs in by(other, settings).items():
        figures = [k for k, v in rs[0].items() if isinstance(v, float)]
        md.append("- %s: %s" % (name, ", ".join(
            "%s %.2f" % (k, med(r[k] for r in rs if k in r)) for k in figures)))
    md.append("")


def twin_cell(pairs, figure):
    """DLL / x86-64 over the repetitions' pairs: median ratio (range)."""
    q = [d[figure] / x[figure] for d, x in pairs if figure in d and x.get(figure, 0) > 0]
    return "**%.2f** (%.2f-%.2f)" % (med(q), min(q), max(q)) if q else "-"


def twin_pairs(variant, depth, n):
    rows = {(build(r), r.get("rep")): r for r in twins
            if (r["variant"], r["depth"], r["n"]) == (variant, depth, n)}
    return [(r, rows[("x86-64", rep)]) for (b, rep), r in sorted(rows.items(), key=str)
            if b == "dll" and ("x86-64", rep) in rows]


twin_bad = ["MISMATCH N=%d dll-twin %s depth %d rep %s without the window copy: %s" % (
    r["n"], build(r), r["depth"], r.get("rep"), signature(r)[:3]) for r in twins
    if r["variant"] == "cells-no-window-copy"
    and not (r["counts_match"] and r.get("window_copies_all_skipped") and not r["host_faults"])]
if twins:
    md.append("The Windows DLL under Wine against its x86-64 twin (bench/dll_speed.sh; DLL / "
              "x86-64 per repetition, median (range); 'without the window copy': the plug-in's "
              "copies onto the window left out on both builds, collision counts checked, window "
              "CRC not checked):")
    md.append("")
    md.append("| bpp | N | reps | render | render minus window BitBlt | render minus the system's "
              "calls | without the window copy, minus the system's calls | us DLL, x86-64 | "
              "collide |")
    md.append("|" + "---|" * 9)
    for depth, n in sorted({(r["depth"], r["n"]) for r in twins}, key=lambda k: (k[1], k[0])):
        full, bare = twin_pairs("cells", depth, n), twin_pairs("cells-no-window-copy", depth, n)
        mine = "render_minus_system_median_us"
        us = "%.0f, %.0f" % tuple(med(p[i][mine] for p in bare) for i in (0, 1)) if bare else "-"
        md.append("| %d | %d | %d | %s | %s | %s | %s | %s | %s |" % (
            depth, n, len(full), twin_cell(full, "render_median_us"),
            twin_cell(full, "render_minus_blt_median_us"), twin_cell(full, mine),
            twin_cell(bare, mine), us, twin_cell(full, "collide_median_us")))
    md.append("")

if mem:
    md.append("memcpy: %.1f us per 640x480x4 frame (%.1f GB/s)" % (
        med(m["frame_copy_us"] for m in mem), med(m["frame_gb_s"] for m in mem)))
notes, bad = check_lines()
bad += twin_bad
md.append("check values (collisions first 5, total, FNV-1a, window CRC-32), ours and the "
          "peers: " + "; ".join(notes))
md.extend(bad)
md.append("")
md.append("times in microseconds per frame: median of 300 timed frames per run; ratio = median "
          "over the repetitions of ours / the best peer of the same repetition, range in "
          "brackets; figures = medians over the repetitions; pinned to core %s; meta: %s" % (
              meta.get("pinned", "?"), json.dumps(meta)))
open(out_md, "w").write("\n".join(md) + "\n")
print("\n".join(md))
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
