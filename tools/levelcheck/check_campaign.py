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

--held plays every level once more with a plain held finger (one press at 0.5 s, never released,
no drag) and fails when that clears more than half of the levels from index 10 on, or any of the
last 10: the hazards, not holding, must decide. --rivals plays every level with the rival variants
11 and 12 (the rival's drop points seeded, so that the same build gives the same table) and fails
when the rival is missing from a level that should have him (from level index 4 on with 11, from 1
on with 12) or walks in one before that, or when the autopilot did not clear a level beside him
within the time.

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


# The plain player: one finger pressed in the middle of the screen at 0.5 s and held for ever.
HELD_FINGER = {"events": [{"t": 0.5, "type": "down", "id": 0, "x": 0.5, "y": 0.35}]}
# The rival variants and the first level index each brings the rival to.
RIVALS = {11: 4, 12: 1}


def run(exe, index, seconds, frames=None, held=False, enemy_version=None):
    """One headless run under the autopilot (or the held finger); an index of None plays the game's
    own loop."""
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "report.json")
        frames = frames or int(seconds * FRAMES_PER_SECOND)
        args = [] if index is None else ["--level", str(index)]
        if held:
            script = os.path.join(tmp, "held.json")
            with open(script, "w") as f:
                json.dump(HELD_FINGER, f)
            args += ["--input", script]
        else:
            args += ["--autopilot"]
        if enemy_version is not None:
            args += ["--enemy-version", str(enemy_version)]
        proc = subprocess.run([exe, "--headless"] + args + ["--frames", str(frames), "--report", report,
                               "--data-dir", tmp],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        with open(report) as f:
            result = json.load(f)
    result["exceptions"] = [line for line in proc.stderr.splitlines() if line.startswith("[exception]")]
    result["exit"] = proc.returncode
    return result


def tries(result, seconds):
    """Tries to the first clear, 0 when there was none within the time."""
    return result["first_clear_tries"] if 0 <= result["first_clear_seconds"] <= seconds else 0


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
    parser.add_argument("--seconds", type=float, default=150, help="simulated seconds a level may take (default 150)")
    parser.add_argument("--first-try", type=int, default=10,
                        help="levels from the first that must be cleared at the first try (default 10)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--held", action="store_true", help="also play every level with a plain held finger")
    parser.add_argument("--rivals", action="store_true", help="also play every level with the rival variants")
    parser.add_argument("--full", action="store_true", help="also play all levels in one process")
    parser.add_argument("--game", action="store_true", help="play the --full run in the game's own loop")
    args = parser.parse_args()

    levels = parse_levels(args.levels)
    count = len([n for n in os.listdir(CAMPAIGN) if n.startswith("Level") and n.endswith(".json")])
    jobs = [(i, "autopilot", False, None) for i in levels]
    if args.held:
        jobs += [(i, "held", True, None) for i in levels]
    if args.rivals:
        jobs += [(i, version, False, version) for version in RIVALS for i in levels]
    failed = False
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        done = pool.map(lambda j: run(args.exe, j[0], args.seconds, held=j[2], enemy_version=j[3]), jobs)
        results = {(j[0], j[1]): r for j, r in zip(jobs, done)}
    columns = ["held"] if args.held else []
    columns += ["rival%d" % v for v in RIVALS] if args.rivals else []
    print("level  tries  clear_s  length  vertices  exceptions  " + "".join("%-9s" % c for c in columns) + "hazards")
    retried = 0
    held_late, held_late_cleared, held_last_cleared = 0, 0, 0
    rival_wrong = []
    rival_uncleared = {version: [] for version in RIVALS}
    for i in levels:
        r = results[(i, "autopilot")]
        length, vertices = r["course_length"], r["course_vertices"]
        n = tries(r, args.seconds)
        retried += n != 1
        failed |= (n != 1 if i < args.first_try else n == 0)
        failed |= bool(r["exceptions"]) or r["exit"] != 0 or vertices > 65535
        extra = ""
        if args.held:
            h = results[(i, "held")]
            cleared = tries(h, args.seconds) > 0
            extra += "%-9s" % ("%d %.0fs" % (h["first_clear_tries"], h["first_clear_seconds"]) if cleared else "-")
            if i >= 10:
                held_late += 1
                held_late_cleared += cleared
            held_last_cleared += cleared and i >= count - 10
            failed |= bool(h["exceptions"])
        if args.rivals:
            for version, first in RIVALS.items():
                v = results[(i, version)]
                # The rival's column: whether he walked in the level, and the autopilot's tries beside him.
                extra += "%-9s" % ("%s %d" % ("R" if v["first_level_rival"] else "-", tries(v, args.seconds)))
                if v["first_level_rival"] and tries(v, args.seconds) == 0:
                    rival_uncleared[version].append(str(i + 1))
                if v["first_level_rival"] != (i >= first):
                    rival_wrong.append("level %d with EnemyVersion %d" % (i + 1, version))
                failed |= bool(v["exceptions"]) or v["exit"] != 0
        print("%5d  %5d  %7.1f  %6.1f  %8d  %10d  %s%s" % (i + 1, n, r["first_clear_seconds"], length, vertices,
                                                            len(r["exceptions"]), extra, hazards(i)))
        for line in r["exceptions"]:
            print("       " + line)
    print("%d of %d levels not cleared at the first try" % (retried, len(levels)))
    if args.held:
        print("held finger: %d of %d levels from index 10 on cleared, %d of the last 10" %
              (held_late_cleared, held_late, held_last_cleared))
        failed |= held_late_cleared * 2 > held_late or held_last_cleared > 0
    if args.rivals:
        print("rival: %s" % ("present where expected under EnemyVersion %s" % " and ".join(map(str, RIVALS))
                             if not rival_wrong else "wrong in " + ", ".join(rival_wrong)))
        failed |= bool(rival_wrong)
        for version, levels_left in rival_uncleared.items():
            print("rival %d: %d levels not cleared beside him within %.0f s%s" %
                  (version, len(levels_left), args.seconds, (": " + " ".join(levels_left)) if levels_left else ""))
            failed |= bool(levels_left)
    if args.full:
        # Long enough to walk through every level once with the banners in between.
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
