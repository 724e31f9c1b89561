#!/usr/bin/env python3
"""Finds, per hazard level, the timing shift of its pendulums and bars (make_campaign.SHIFTS) that
gives the campaign its difficulty curve: the autopilot clears the level within --seconds in about
the tries its place asks for (one early on, rising to three towards the end), while a plainly held
finger does not clear it, and the timing one step (MARGIN) either side of the shift still lets the
autopilot clear it in time, so that a level is not won by one exact run. Shifts are tried from the
plain timing outwards; the first that meets the target wins, else the closest. Prints the SHIFTS
table to paste into make_campaign.py and leaves the campaign's templates as they were written.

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

CANDIDATES = [0.0, 0.04, -0.04, 0.08, -0.08, 0.12, -0.12, 0.16, -0.16, 0.2, -0.2, 0.25]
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


def trial(exe, number, shift, seconds, held=True):
    """(tries, clear seconds, held cleared) of the level with this shift; without `held` the held
    finger is not played and counts as not clearing."""
    path = os.path.join(make_campaign.OUT, "Level%02d.json" % number)
    make_campaign.write(path, make_campaign.hazard_level(number, shift))
    auto = check_campaign.run(exe, number - 1, seconds)
    cleared = held and check_campaign.tries(check_campaign.run(exe, number - 1, seconds, held=True), seconds) > 0
    return check_campaign.tries(auto, seconds), auto["first_clear_seconds"], cleared


def margin_misses(exe, number, shift, seconds):
    """How many of the two neighbouring shifts the autopilot does not clear in time."""
    return sum(trial(exe, number, shift + d, seconds, held=False)[0] == 0 for d in (-MARGIN, MARGIN))


def tune(exe, number, seconds):
    """(shift, tries, clear seconds, held cleared) of the best shift for one level."""
    want = target_tries(number)
    best, best_score = None, None
    for shift in CANDIDATES if timed(number) else [0.0]:
        tries, clear, held = trial(exe, number, shift, seconds)
        # Not cleared, or cleared by the held finger, is far off; so is a clear near the time limit
        # or a neighbouring timing that is not cleared (measured only for a shift that could win).
        score = (abs(tries - want) if tries else 100) + 10 * held + (5 if clear > seconds - 20 else 0)
        if timed(number) and (best_score is None or score < best_score):
            score += 3 * margin_misses(exe, number, shift, seconds)
        if best_score is None or score < best_score:
            best, best_score = (shift, tries, clear, held), score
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
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        found = dict(zip(numbers, pool.map(lambda n: tune(args.exe, n, args.seconds), numbers)))
    print("level  target  shift  tries  clear_s  held")
    for n in numbers:
        shift, tries, clear, held = found[n]
        print("%5d  %6d  %5.2f  %5d  %7.1f  %s" % (n, target_tries(n), shift, tries, clear, "cleared" if held else "-"))
    shifts = dict(make_campaign.SHIFTS)
    shifts.update({n: found[n][0] for n in numbers})
    shifts = {n: v for n, v in shifts.items() if v}
    print("SHIFTS = %s" % json.dumps({str(k): v for k, v in sorted(shifts.items())}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
