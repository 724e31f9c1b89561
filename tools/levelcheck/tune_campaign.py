#!/usr/bin/env python3
"""Finds, per hazard level, the timing shift of its pendulums and bars (make_campaign.SHIFTS) that
gives the campaign its difficulty curve: the autopilot clears the level within --seconds in about
the tries its place asks for (one early on, rising to three towards the end), it clears it beside
the rival of either variant too, while a plainly held finger does not clear it, and the timing one
step (MARGIN) either side of the shift still lets the autopilot clear it in time, alone and beside
both rivals, so that a level is not won by one exact run. Shifts are tried from the plain timing
outwards; the first that meets the target wins, else the closest. Prints the SHIFTS table to paste
into make_campaign.py and leaves the campaign's templates as they were written.

    tools/levelcheck/tune_campaign.py build/release/apps/tensewalk/tensewalk --levels 12-40
Run from the repository root.
"""
import argparse
import concurrent.futures
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_campaign  # noqa: E402
import make_campaign  # noqa: E402

# Shifts in cycles, from the plain timing outwards over the whole cycle.
CANDIDATES = [0.0, 0.04, -0.04, 0.08, -0.08, 0.12, -0.12, 0.16, -0.16, 0.2, -0.2, 0.25, -0.25, 0.3, -0.3, 0.35,
              -0.35, 0.4, -0.4, 0.45, -0.45, 0.5]
# The step either side of a shift that must still clear.
MARGIN = 0.04


def target_tries(number):
    """The tries the autopilot should need on a level: one up to level 22, then rising to three
    from level 31 on (more do not fit in the time with a timing either side that still clears)."""
    last = len(make_campaign.TEACHING) + len(make_campaign.HAZARD_LEVELS)
    if number <= 22:
        return 1
    return min(3, 1 + round(3 * (number - 22) / (last - 22)))


def timed(number):
    """Whether a level has pendulums or bars, whose timing a shift moves."""
    _, _, plan = make_campaign.HAZARD_LEVELS[number - len(make_campaign.TEACHING) - 1]
    return any(item[0] in ("blade", "gate", "bladerain") for item in plan)


# What a shift's score adds for each fault: a rival variant not cleared in time (the rival must not
# make a level unwinnable), a clear in the last RUSH seconds (one stumble from failing), and a
# neighbouring timing not cleared, per run (plain or beside a rival).
RIVAL_MISS = 30
RUSH = 20
RUSH_COST = 5
RIVAL_RUSH_COST = 3
MARGIN_MISS = 3


def played(result):
    """The autopilot's runs of a trial: the plain one first, then those beside a rival."""
    return ["plain"] + [v for v in check_campaign.RIVALS if v in result]


class Runner:
    """Plays the runs of all levels being tuned on a shared pool of --jobs processes."""

    def __init__(self, exe, seconds, jobs):
        self.exe, self.seconds = exe, seconds
        self.pool = concurrent.futures.ThreadPoolExecutor(jobs)

    def trial(self, number, shift, held=True):
        """The level's runs with this shift: {"plain": (tries, clear seconds), "held": cleared,
        rival version: (tries, clear seconds)}; without `held` the held finger is not played."""
        path = os.path.join(make_campaign.OUT, "Level%02d.json" % number)
        make_campaign.write(path, make_campaign.hazard_level(number, shift))
        runs = {"plain": self.pool.submit(check_campaign.run, self.exe, number - 1, self.seconds)}
        if held:
            runs["held"] = self.pool.submit(check_campaign.run, self.exe, number - 1, self.seconds, held=True)
        for version, first in check_campaign.RIVALS.items():
            if number - 1 >= first:
                runs[version] = self.pool.submit(check_campaign.run, self.exe, number - 1, self.seconds,
                                                 enemy_version=version)
        out = {}
        for key, future in runs.items():
            r = future.result()
            tries = check_campaign.tries(r, self.seconds)
            out[key] = tries > 0 if key == "held" else (tries, r["first_clear_seconds"])
        out.setdefault("held", False)
        return out

    def margin_misses(self, number, shift):
        """How many runs (plain and beside each rival) of the two neighbouring shifts are not cleared
        in time."""
        return sum(result[key][0] == 0 for d in (-MARGIN, MARGIN)
                   for result in [self.trial(number, shift + d, held=False)] for key in played(result))

    def score(self, number, result):
        """How far a trial is from the level's target, before its neighbours are played (0: on it)."""
        tries, clear = result["plain"]
        score = (abs(tries - target_tries(number)) if tries else 100) + 10 * result["held"]
        score += RUSH_COST if clear > self.seconds - RUSH else 0
        for key in played(result)[1:]:
            rival_tries, rival_clear = result[key]
            score += RIVAL_MISS if rival_tries == 0 else RIVAL_RUSH_COST if rival_clear > self.seconds - RUSH else 0
        return score

    def tune(self, number):
        """(shift, trial, score) of the best shift for one level."""
        best = None
        for shift in CANDIDATES if timed(number) else [0.0]:
            result = self.trial(number, shift)
            score = self.score(number, result)
            # The neighbours are measured only for a shift that could still win.
            if timed(number) and (best is None or score < best[2]):
                score += MARGIN_MISS * self.margin_misses(number, shift)
            if best is None or score < best[2]:
                best = (shift, result, score)
            if score == 0:
                break
        # Leave the level as the campaign writes it with the shift found.
        make_campaign.write(os.path.join(make_campaign.OUT, "Level%02d.json" % number),
                            make_campaign.hazard_level(number, best[0]))
        return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("exe", help="the tensewalk executable")
    parser.add_argument("--levels", default="12-40", help="level numbers (from 1), as N or N-M")
    parser.add_argument("--seconds", type=float, default=150)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    first = len(make_campaign.TEACHING) + 1
    numbers = [n for n in check_campaign.parse_levels(args.levels) if n >= first]
    runner = Runner(args.exe, args.seconds, args.jobs)
    # One thread a level: they only wait for the runs they hand to the runner's pool.
    with concurrent.futures.ThreadPoolExecutor(len(numbers)) as levels:
        found = dict(zip(numbers, levels.map(runner.tune, numbers)))
    rivals = list(check_campaign.RIVALS)
    print("level  target  shift  tries  clear_s  held     " + "".join("rival%-4d" % v for v in rivals) + "score")
    for n in numbers:
        shift, result, score = found[n]
        tries, clear = result["plain"]
        columns = "".join("%-9s" % ("%d %.0fs" % result[v] if v in result else "-") for v in rivals)
        print("%5d  %6d  %5.2f  %5d  %7.1f  %-7s  %s%d" % (n, target_tries(n), shift, tries, clear,
                                                         "cleared" if result["held"] else "-", columns, score))
    shifts = dict(make_campaign.SHIFTS)
    shifts.update({n: found[n][0] for n in numbers})
    shifts = {n: v for n, v in shifts.items() if v}
    print("SHIFTS = %s" % json.dumps({str(k): v for k, v in sorted(shifts.items())}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
