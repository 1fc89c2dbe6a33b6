#!/usr/bin/env python3
"""Rides levels headless with the demo rider, from the start and from every
checkpoint, and with a few small changes of the rider, and prints one line a
ride: how it ended, the ride time and, after a crash, what the rider hit.

    tools/levelgen/check.py                # every level 1-40
    tools/levelgen/check.py 7 12 --quick   # levels 7 and 12, the plain ride only

Needs a release build (build/release/tools/level-ride). Exit code 1 when a
ride that must finish did not.
"""

import argparse
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
RIDE = os.path.join(ROOT, "build", "release", "tools", "level-ride")

# Small changes of the rider that a fair level must forgive: another frame
# rate (the controls land on other physics steps), a rider who looks further
# or less far ahead, one who lets the frame tilt more before leaning.
VARIANTS = [
    ("60 fps", []),
    ("50 fps", ["--frame-time", "0.02"]),
    ("75 fps", ["--frame-time", "0.013333"]),
    ("look 0.2", ["--rider", "look_ahead=0.2"]),
    ("look 0.4", ["--rider", "look_ahead=0.4"]),
    ("loose", ["--rider", "air_tolerance=0.2"]),
]
GENTLE = {1, 2, 3, 4, 16, 17, 18, 31, 32, 33}  # also ridden with the throttle held and nothing else


def checkpoints(n, resources):
    path = os.path.join(resources, "levels", f"Level{n}.json")
    with open(path) as f:
        level = json.load(f)
    return [o["name"] for o in level["objects"] if o["kind"] == "checkpoint"]


def ride(n, args, env):
    try:
        r = subprocess.run([RIDE, str(n), *args], capture_output=True, text=True, env=env, timeout=120)
    except subprocess.TimeoutExpired:
        return "timeout", 0.0, ""
    lines = r.stdout.splitlines()
    try:
        report = json.loads(lines[-1])
    except (IndexError, ValueError):
        return "error", 0.0, r.stdout + r.stderr
    logs = " ".join(l[5:] for l in lines if l.startswith("log: "))
    return report["outcome"], report["ride_time"], logs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("levels", nargs="*", type=int)
    parser.add_argument("--quick", action="store_true", help="only the plain ride from the start")
    parser.add_argument("--resources", default=os.path.join(ROOT, "resources"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    env = dict(os.environ, MR_RESOURCES=args.resources)
    jobs = []
    for n in args.levels or range(1, 41):
        jobs.append((n, "start", ["--autopilot"]))
        if args.quick:
            continue
        for cp in checkpoints(n, args.resources):
            jobs.append((n, f"from {cp}", ["--autopilot", "--resume", cp]))
        for label, extra in VARIANTS[1:]:
            jobs.append((n, label, ["--autopilot", *extra]))
        if n in GENTLE:
            jobs.append((n, "throttle only", ["--hold", "accelerate"]))
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: ride(j[0], j[2], env), jobs))
    bad = 0
    for (n, label, _), (outcome, t, logs) in zip(jobs, results):
        ok = outcome == "finished"
        bad += not ok
        print(f"Level{n:<3} {label:22s} {outcome:9s} {t:7.2f} s  {'' if ok else logs}")
    print(f"{len(jobs) - bad} of {len(jobs)} rides finished")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
