#!/usr/bin/python3
"""Level funnel from the analytics stand-in's JSON-lines files: how often each level was started,
cleared and failed, as a PNG bar chart.

    tools/levelfunnel/levelfunnel.py DATA_DIR [-o funnel.png] [--csv funnel.csv]

Reads DATA_DIR/analytics.jsonl (and its rotated predecessor analytics.jsonl.1 first). The level of
an attempt is the "level_index" of the bootstrap kit's latest level start (levels cleared so far);
the system service's own events then tell how the attempt ended: "level_end" or
"vb_past_level_end" is a clear, "vb_level_fail" or "vb_past_level_fail" a failure. Lines that are
not whole JSON (or blank padding) are skipped and counted.
"""
import argparse
import collections
import json
import os
import sys


def read_events(data_dir):
    skipped = 0
    for name in ("analytics.jsonl.1", "analytics.jsonl"):
        path = os.path.join(data_dir, name)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if not line.strip():
                    continue
                try:
                    record = json.loads(line)
                except json.JSONDecodeError:
                    skipped += 1
                    continue
                if record.get("kind") == "event":
                    yield record, None
    if skipped:
        yield None, skipped


def funnel(data_dir):
    started = collections.Counter()
    cleared = collections.Counter()
    failed = collections.Counter()
    level = None
    skipped = 0
    for record, bad in read_events(data_dir):
        if record is None:
            skipped = bad
            continue
        params = {p["key"]: p["value"] for p in record.get("params", [])}
        name = record["event"]
        if name == "level_start" and "level_index" in params:
            level = int(params["level_index"])
            started[level] += 1
        elif level is None:
            continue
        elif name in ("level_end", "vb_past_level_end") and "level_time" in params:
            cleared[level] += 1
        elif name in ("vb_level_fail", "vb_past_level_fail"):
            failed[level] += 1
    return started, cleared, failed, skipped


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("data_dir")
    parser.add_argument("-o", "--output", default="funnel.png")
    parser.add_argument("--csv", help="also write the counts as CSV")
    args = parser.parse_args()

    started, cleared, failed, skipped = funnel(args.data_dir)
    if not started:
        sys.exit("levelfunnel: no level starts in " + args.data_dir)
    levels = list(range(0, max(started) + 1))
    rows = [(lv, started[lv], cleared[lv], failed[lv]) for lv in levels]
    print("level started cleared failed")
    for row in rows:
        print("%5d %7d %7d %6d" % row)
    print("total %7d %7d %6d" % (sum(started.values()), sum(cleared.values()), sum(failed.values())))
    if skipped:
        print("skipped %d lines that were not whole JSON" % skipped)
    if args.csv:
        with open(args.csv, "w", encoding="utf-8") as f:
            f.write("level,started,cleared,failed\n")
            for row in rows:
                f.write("%d,%d,%d,%d\n" % row)

    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    width = 0.28
    fig, ax = plt.subplots(figsize=(max(8, len(levels) * 0.32), 4.8), dpi=110)
    xs = list(range(len(levels)))
    ax.bar([x - width for x in xs], [r[1] for r in rows], width, label="started", color="#4C72B0")
    ax.bar(xs, [r[2] for r in rows], width, label="cleared", color="#55A868")
    ax.bar([x + width for x in xs], [r[3] for r in rows], width, label="failed", color="#C44E52")
    step = max(1, len(levels) // 25)
    ax.set_xticks(xs[::step])
    ax.set_xticklabels([str(lv + 1) for lv in levels][::step])
    ax.set_xlabel("level (number shown to the player)")
    ax.set_ylabel("attempts")
    ax.set_title("Level funnel: %d starts, %d clears, %d failures" %
                 (sum(started.values()), sum(cleared.values()), sum(failed.values())))
    ax.legend()
    ax.grid(axis="y", alpha=0.3)
    fig.tight_layout()
    fig.savefig(args.output)
    print("wrote " + args.output)


if __name__ == "__main__":
    main()
