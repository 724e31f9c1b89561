#!/usr/bin/env python3
"""Plays the campaign's levels headless under the autopilot and prints what each run did.

For every level index asked for, one run of the executable from that level, for --seconds of
simulated time, retrying the level after each death: the tries it took the autopilot to clear it
(0: not cleared in time), when, the hazards on the course, its length and its vertex count. Then, with --full, one run through all levels in one process, which must log no
exception; --game makes that run the game's own level loop (money, saves in a fresh data folder)
instead of the level runner. Exits non-zero when one of the first --first-try levels (the teaching
ones) was not cleared at the first try, a later one not within the time, or an exception was
logged; it also says how many levels took more than one try, since hazards that never kill are no
hazards.

    tools/levelcheck/check_campaign.py build/release/apps/tensewalk/tensewalk --levels 0-9
Run from the repository root; pin it with taskset to keep it off busy cores.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

CAMPAIGN = os.path.join("assets", "Levels", "Campaign")
FRAMES_PER_SECOND = 60


def run(exe, index, seconds, frames=None):
    """One headless run under the autopilot; an index of None plays the game's own loop."""
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "report.json")
        frames = frames or int(seconds * FRAMES_PER_SECOND)
        level = [] if index is None else ["--level", str(index)]
        proc = subprocess.run([exe, "--headless", "--autopilot"] + level + ["--frames", str(frames),
                               "--report", report, "--data-dir", tmp],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        with open(report) as f:
            result = json.load(f)
    result["exceptions"] = [line for line in proc.stderr.splitlines() if line.startswith("[exception]")]
    result["exit"] = proc.returncode
    return result


def hazards(index):
    """The hazards of the campaign's level at this index, counted by kind from the template."""
    names = sorted(n for n in os.listdir(CAMPAIGN) if n.startswith("Level") and n.endswith(".json"))
    if index >= len(names):
        return "?"
    with open(os.path.join(CAMPAIGN, names[index])) as f:
        tpl = json.load(f)
    kinds = {}
    for child in tpl["children"]:
        kind = child["name"].rstrip("0123456789")
        if kind not in ("Terrain", "Player", "Goal"):
            kinds[kind] = kinds.get(kind, 0) + 1
    gaps = sum(1 for p in tpl["children"][0]["children"]
               if any(c.get("isGap") for c in p["components"])) - kinds.get("Pillar", 0)
    if gaps:
        kinds["gap"] = gaps
    return " ".join("%s %d" % kv for kv in sorted(kinds.items())) or "-"


def parse_levels(text):
    lo, _, hi = text.partition("-")
    return list(range(int(lo), int(hi or lo) + 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("exe", help="the tensewalk executable")
    parser.add_argument("--levels", default="0-9", help="level indices, as N or N-M (default 0-9)")
    parser.add_argument("--seconds", type=float, default=90, help="simulated seconds a level may take")
    parser.add_argument("--first-try", type=int, default=10,
                        help="levels from the first that must be cleared at the first try (default 10)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--full", action="store_true", help="also play all levels in one process")
    parser.add_argument("--game", action="store_true", help="play the --full run in the game's own loop")
    args = parser.parse_args()

    levels = parse_levels(args.levels)
    failed = False
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = dict(zip(levels, pool.map(lambda i: run(args.exe, i, args.seconds), levels)))
    print("level  tries  clear_s  length  vertices  exceptions  hazards")
    retried = 0
    for i in levels:
        r = results[i]
        length, vertices = r["course_length"], r["course_vertices"]
        tries = r["first_clear_tries"] if 0 <= r["first_clear_seconds"] <= args.seconds else 0
        retried += tries != 1
        failed |= (tries != 1 if i < args.first_try else tries == 0)
        failed |= bool(r["exceptions"]) or r["exit"] != 0 or vertices > 65535
        print("%5d  %5d  %7.1f  %6.1f  %8d  %10d  %s" % (i + 1, tries, r["first_clear_seconds"], length, vertices,
                                                          len(r["exceptions"]), hazards(i)))
        for line in r["exceptions"]:
            print("       " + line)
    print("%d of %d levels not cleared at the first try" % (retried, len(levels)))
    if args.full:
        # Long enough to walk through every level once with the banners in between.
        count = len([n for n in os.listdir(CAMPAIGN) if n.startswith("Level") and n.endswith(".json")])
        r = run(args.exe, None if args.game else 0, 0, frames=int(count * (args.seconds + 4) * FRAMES_PER_SECOND))
        label = "full run (game)" if args.game else "full run"
        print("%s: %d levels started, %d cleared, %.0f s simulated in %.1f s, %d exceptions" %
              (label, r["levels_started"], r["levels_cleared"], r["sim_seconds"], r["wall_seconds"],
               len(r["exceptions"])))
        for line in r["exceptions"]:
            print("       " + line)
        failed |= bool(r["exceptions"]) or r["exit"] != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
