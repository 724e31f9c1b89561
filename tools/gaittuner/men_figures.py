#!/usr/bin/env python3
"""The walking figures of the shop's men side by side, from the gait tuner's trials (20 s held on the
bench over perturbed starts): a plain hold on flat ground and on the slope, a full drag up (and how
much farther it walks than the plain hold) and down, falls, energy resets, the largest body speed,
the lowest hips, a third of the screen sideways, the dodge, the rest after a release, getting up,
the rival ahead of the player and the jump walker's jump. Prints a Markdown table, one column a man.

    tools/gaittuner/men_figures.py build/release/tools/gaittuner [--men Runner,Ninja] [--seed-base 100 --seeds 16]
    tools/gaittuner/men_figures.py build/release/tools/gaittuner --file Runner=/tmp/Runner.json
    tools/gaittuner/men_figures.py build/release/tools/gaittuner --substeps 4

--file NAME=FILE measures a man template elsewhere (an older or a trial version) under that name;
--substeps N steps the physics N times a fixed step instead of the game's number.
"""
import argparse
import os
import re
import subprocess

MEN = ["Default", "Runner", "Ninja", "Knight", "Robot", "Samurai", "Giant", "Golden"]
MEN_DIR = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Men")
NUM = r"([\d.-]+)"


def run(exe, man_file, args, *extra):
    cmd = [exe, "--man", man_file, "--threads", str(args.threads), "--seeds", str(args.seeds),
           "--seed-base", str(args.seed_base), *(["--substeps", str(args.substeps)] if args.substeps else []), *extra]
    return subprocess.run(cmd, capture_output=True, text=True, check=True).stdout


def figures(exe, man_file, args):
    # The scored evaluation of the settings (flat, slope, getting up, the rival) and the scenarios.
    e = run(exe, man_file, args, "--scenarios", "--evaluate").split("\nbest ")[0]
    s = run(exe, man_file, args, "--scenarios")
    ground = r"dist +{0} \(min +{0}\) falls (\d+) resets (\d+) dead \d+ vmax +{0}.*?low hips {0} \(lowest {0}\)".format(NUM)
    flat = re.search("flat " + ground, e).groups()
    slope = re.search("slope " + ground, e).groups()
    trial = r"{0} +20 s: forward +{1} \(min +{1}\).*?falls (\d+) resets (\d+) vmax +{1}.*low hips {1}"
    up = re.search(trial.format("full drag up", NUM), s).groups()
    down = re.search(trial.format("full drag down", NUM), s).groups()
    gain = re.search(r"walks ([+-]\d+) %, down ([+-]\d+) %", s).groups()
    side = re.findall(r"drag (right|left) 1/3 +10 s: forward +{0}.*?right +{0} falls (\d+)".format(NUM), s)
    dodge = re.findall(r"dodge (left|right) 0.50: .*after 2 s +{0} \(min +{0}\), falls (\d+)".format(NUM), s)
    rest = re.search(r"rest \(<0.05 J\) within {} s, never (\d+) of (\d+)".format(NUM), s).groups()
    getup = re.search(r"get up after \d+ s on the ground: dist +{0} \(min +{0}\)".format(NUM), e).groups()
    ahead = re.search(r"tilt multiplier 0.5\): dist +{0} \(min +{0}\) falls (\d+) low hips {0}".format(NUM), e)
    held10 = re.search(r"no drag +10 s: forward +" + NUM, s).group(1)
    jump = re.search(r"^jump.*?seed: (.*)$", s, re.M)
    f = {
        "plain hold, flat (min)": f"{flat[0]} ({flat[1]})",
        "plain hold, 10° slope (min)": f"{slope[0]} ({slope[1]})",
        "full drag up (min)": f"{up[0]} ({up[1]})",
        "full drag up over plain": f"{gain[0]} %",
        "full drag down (over plain)": f"{down[0]} ({gain[1]} %)",
        "falls flat / slope / up / down": "/".join([flat[2], slope[2], up[2], down[2]]),
        "resets flat / slope / up / down": "/".join([flat[3], slope[3], up[3], down[3]]),
        "largest body speed flat / slope / up": "/".join([flat[4], slope[4], up[4]]),
        "hips' lowest / standing, mean of the starts (deepest): flat, slope; full drag up": (
            f"{flat[5]} ({flat[6]}), {slope[5]} ({slope[6]}); {up[5]}"),
        "third of the screen sideways, drift in 10 s (falls)": " ".join(f"{float(d[2]):+.1f} ({d[3]})" for d in side),
        "dodge, off the line after 2 s, left / right (falls)": " ".join(f"{d[1]} ({d[3]})" for d in dodge),
        "at rest after a release within (never)": f"{rest[0]} s ({rest[1]}/{rest[2]})",
        "gets up after lying 2 s: 10 s distance (min)": f"{getup[0]} ({getup[1]})",
        "rival ahead (tilt multiplier 0.5), 10 s": (f"{ahead.group(1)} of {held10} held, falls {ahead.group(3)}, "
                                                    f"hips {ahead.group(4)}") if ahead else "not slowed",
    }
    if jump:
        v = [[float(x) for x in seed.split("/")] for seed in jump.group(1).split()]
        f["jump: crouch, peak hips, flight s (lowest-highest)"] = (
            f"{min(x[1] for x in v):.2f}-{max(x[1] for x in v):.2f}, {min(x[2] for x in v):.2f}-"
            f"{max(x[2] for x in v):.2f}, {min(x[3] for x in v):.2f}-{max(x[3] for x in v):.2f}")
    return f


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("exe", help="the gaittuner executable")
    parser.add_argument("--men", default=",".join(MEN), help="men of assets/Men, comma-separated")
    parser.add_argument("--file", action="append", default=[], help="NAME=FILE: a man template elsewhere")
    parser.add_argument("--seeds", type=int, default=8)
    parser.add_argument("--seed-base", type=int, default=0)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--substeps", type=int, default=0, help="physics sub-steps a fixed step (the game's by default)")
    args = parser.parse_args()
    men = [(m, os.path.join(MEN_DIR, m + ".json")) for m in args.men.split(",") if m]
    men += [tuple(f.split("=", 1)) for f in args.file]
    table = {name: figures(args.exe, path, args) for name, path in men}
    rows = list(dict.fromkeys(k for f in table.values() for k in f))
    print("| | " + " | ".join(table) + " |")
    print("|---" * (len(table) + 1) + "|")
    for row in rows:
        print(f"| {row} | " + " | ".join(f.get(row, "-") for f in table.values()) + " |")


if __name__ == "__main__":
    main()
