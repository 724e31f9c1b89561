#!/usr/bin/env python3
"""Random restarts for the gait tuner: samples the gait settings uniformly over wide ranges (with
--gains the joint and balance gains too, log-uniformly; otherwise they stay as the template has
them), scores every sample with the tuner on flat ground and the slope, and prints the best ones
as --set arguments, ready for a hill climb (gaittuner --search N --set ...). The hill climb alone
stays in the basin it starts from; this looks at other basins. A man on a pivot-gait controller
(--controller ManDefaultCtrl11 or ManDefaultCtrl25, with --man his file) is sampled over that
controller's settings and gains; the best sample starts a hill climb as for any other man.

    tools/gaittuner/random_search.py build/release/tools/gaittuner --samples 300 [--gait-weight 2]
"""
import argparse
import math
import random
import re
import subprocess

RANGES = {
    "baseCycleSpeed": (1.2, 3.2),
    "cycleDelay": (0.12, 0.35),
    "effectiveLegLengthRatio": (0.93, 1.0),
    "strideRadiusRatioMin": (0.05, 0.16),
    "strideRadiusRatioMax": (0.16, 0.45),
    "baseTiltXAngle": (4, 18),
    "driveFactor": (0, 12),
    "assistThrustTargetSpeed": (1.0, 2.6),
    "tiltCycleSpeedFactor": (0, 2),
    "cycleSpeedUpdate": (0.1, 2),
}

# Gains span decades: sampled log-uniformly.
GAIN_RANGES = {
    "hipsPid.kp": (500, 6000),
    "hipsPid.kd": (5, 200),
    "thighPid.kp": (1000, 12000),
    "thighPid.kd": (10, 400),
    "shinPid.kp": (400, 8000),
    "shinPid.kd": (5, 200),
    "assistThrustPid.kp": (30, 300),
}

# The pivot-gait controllers: their gait and their gains. Their leg gains are scaled down by the
# lean share every step, so they sit well above the default walker's.
PIVOT_GAINS = {
    "hipsPid.kp": (1500, 8000),
    "hipsPid.kd": (20, 200),
    "thighPid.kp": (4000, 40000),
    "thighPid.kd": (50, 600),
    "shinPid.kp": (3000, 30000),
    "shinPid.kd": (20, 400),
}
CONTROLLER_RANGES = {
    "ManDefaultCtrl11": {
        "baseTiltXAngle": (3, 14), "tiltXAngleMax": (10, 30), "effectiveLegLengthRatio": (0.85, 0.98),
        "liftRatio": (0.5, 0.9), "kick": (0.5, 6), "liftZOffset": (-0.1, 0.4), "footGoalUpdateSpeed": (4, 40),
        "pivotSwitchThreshold": (0, 0.5), "maxDyInStride": (0.02, 0.3),
    },
    "ManDefaultCtrl25": {
        "baseTiltXAngle": (3, 20), "tiltXAngleMax": (10, 45), "effectiveLegLengthRatio": (0.85, 0.98),
        "liftRatio": (0.5, 0.9), "kick": (0.5, 6), "liftZ": (-0.1, 0.4), "suspension": (0, 2),
        "suspensionVelocityDecay": (0, 2), "timeRaiseFactor": (0, 0.1), "pivotScoreVelocityFactor": (0, 1),
        "switchScoreThreshold": (0, 0.05),
    },
}

LINE = re.compile(r"^best\s+score\s+(-?[\d.]+) \| flat (.*) \| slope (.*)$")


def run(exe, sets, args):
    cmd = [exe, "--seeds", str(args.seeds), "--gait-weight", str(args.gait_weight)]
    if args.man:
        cmd += ["--man", args.man]
    for name, value in sets.items():
        cmd += ["--set", "%s=%.4g" % (name, value)]
    out = subprocess.run(cmd, capture_output=True, text=True).stdout
    for line in out.splitlines():
        m = LINE.match(line)
        if m:
            return float(m.group(1)), m.group(2), m.group(3)
    return float("-inf"), "", ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe", help="the gaittuner executable")
    parser.add_argument("--samples", type=int, default=200)
    parser.add_argument("--seeds", type=int, default=8)
    parser.add_argument("--gait-weight", type=float, default=2)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--gains", action="store_true", help="sample the PID gains too")
    parser.add_argument("--man", help="a man template file to try (gaittuner --man)")
    parser.add_argument("--controller", choices=sorted(CONTROLLER_RANGES), help="the man's pivot-gait controller")
    parser.add_argument("--keep", type=int, default=8, help="how many of the best to print at the end")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    results = []
    ranges, gains = RANGES, GAIN_RANGES
    if args.controller:
        ranges, gains = CONTROLLER_RANGES[args.controller], PIVOT_GAINS
    for i in range(args.samples):
        sets = {k: rng.uniform(lo, hi) for k, (lo, hi) in ranges.items()}
        if args.gains:
            sets.update({k: math.exp(rng.uniform(math.log(lo), math.log(hi))) for k, (lo, hi) in gains.items()})
        score, flat, slope = run(args.exe, sets, args)
        results.append((score, sets, flat, slope))
        print("%4d score %8.2f | flat %s | slope %s" % (i + 1, score, flat, slope), flush=True)
    results.sort(key=lambda r: -r[0])
    print("\nbest:")
    for score, sets, flat, slope in results[: args.keep]:
        print("score %.2f | flat %s | slope %s" % (score, flat, slope))
        print("  " + " ".join("--set %s=%.4g" % kv for kv in sets.items()))


if __name__ == "__main__":
    main()
