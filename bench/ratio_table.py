"""results_raw.jsonl of bench/run_all.sh -> a Markdown table of ratios ours / best peer.

Per configuration (depth, N): each run's median frame figure, then the median over the
repetitions; the best peer is the lowest such figure over every peer and variant. The
collision figure of ours is the pass alone (frame with a Collision handler minus the same frame
without), the peers' their collision loop.
Usage: python3 ratio_table.py results_raw.jsonl ratios.md
"""
import json
import statistics
import sys
from collections import defaultdict

raw, out_md = sys.argv[1:3]
lines = [json.loads(l) for l in open(raw) if l.strip()]
meta = {k: v for l in lines if l["peer"] == "meta" for k, v in l.items()}
ours = [l for l in lines if l["peer"] == "blitfield" and l["variant"] == "cells"]
scroll = [l for l in lines if l["peer"] == "blitfield" and l["variant"] == "scroll1px"]
peers = [l for l in lines if l["peer"] in ("sdl2-c", "pygame")]
mem = [l for l in lines if l["peer"] == "memcpy"]
med = statistics.median


def by(rows, key):
    groups = defaultdict(list)
    for r in rows:
        groups[key(r)].append(r)
    return groups


peer_runs = by(peers, lambda r: (r["depth"], r["n"], r["peer"], r["variant"], r["copy"]))


def best_peer(depth, n, figure):
    best = None
    for (d, k, peer, variant, copy), rs in peer_runs.items():
        if d != depth or k != n:
            continue
        v = med(r[figure] for r in rs)
        if best is None or v < best[0]:
            best = (v, "%s %s %s" % (peer, variant, copy))
    return best


md = ["| bpp | N | render ours | best peer render | ratio | collide ours | best peer collide "
      "| ratio | idle frame | idle copies | cells/frame | copies/frame | checks |",
      "|" + "---|" * 13]
for (depth, n), rs in sorted(by(ours, lambda r: (r["depth"], r["n"])).items(),
                             key=lambda kv: (kv[0][1], kv[0][0])):
    render = med(r["render_median_us"] for r in rs)
    collide = med(r["collide_median_us"] for r in rs)
    br = best_peer(depth, n, "render_median_us")
    bc = best_peer(depth, n, "collide_median_us")
    checks = all(r["counts_match"] and r["crc_match"] and r["no_counts_without_handler"]
                 and r["copies_as_modelled"] and not r["host_faults"] for r in rs)
    idle = med(r["idle_median_us"] for r in rs)
    md.append("| %d | %d | %.0f | %.0f (%s) | **%.2f** | %.0f | %.0f (%s) | **%.2f** | "
              "%.1f us (%.1f ns/sprite) | %d | %.2f | %.2f | %s |" % (
                  depth, n, render, br[0] if br else 0, br[1] if br else "-",
                  render / br[0] if br else 0, collide, bc[0] if bc else 0,
                  bc[1] if bc else "-", collide / bc[0] if bc else 0, idle, idle * 1000 / n,
                  max(r["idle_copies"] for r in rs), rs[0]["cells_per_frame"],
                  rs[0]["copies_per_frame"], "match" if checks else "MISMATCH"))
md.append("")
if scroll:
    md.append("| bpp | 1-px Scroll per frame | memmove + memcpy of its bytes | ratio |")
    md.append("|---|---|---|---|")
    for depth, rs in sorted(by(scroll, lambda r: r["depth"]).items()):
        s, b = med(r["scroll_median_us"] for r in rs), med(r["move_bytes_us"] for r in rs)
        md.append("| %d | %.1f us | %.1f us | **%.2f** |" % (depth, s, b, s / b))
    md.append("")
if mem:
    md.append("memcpy: %.1f us per 640x480x4 frame (%.1f GB/s)" % (
        med(m["frame_copy_us"] for m in mem), med(m["frame_gb_s"] for m in mem)))
checks = []
for n in sorted({r["n"] for r in ours}):
    sig = {(r["collisions_total"], r["collisions_fnv"], r["window_crc32"])
           for r in ours + peers if r["n"] == n}
    checks.append("N=%d: %s" % (n, "all runs agree %s" % (sig.pop(),) if len(sig) == 1
                                else "RUNS DISAGREE %s" % sorted(sig)))
md.append("check values (collisions total, FNV-1a, window CRC-32) over ours and the peers: "
          + "; ".join(checks))
md.append("")
md.append("times in microseconds per frame: median of 300 timed frames per run, then median over "
          "%s runs; pinned to core %s; meta: %s" % (
              "/".join(sorted({str(len(rs)) for rs in by(ours, lambda r: (r["depth"], r["n"]))
                               .values()})), meta.get("pinned", "?"), json.dumps(meta)))
open(out_md, "w").write("\n".join(md) + "\n")
print("\n".join(md))
