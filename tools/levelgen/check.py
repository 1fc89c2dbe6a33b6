#!/usr/bin/env python3
"""Rides levels headless with the demo rider, from the start and from every
checkpoint, and with a few small changes of the rider, and prints one line a
ride: how it ended, the ride time and, after a crash, what the rider hit.

    tools/levelgen/check.py                # every level 1-40
    tools/levelgen/check.py 7 12 --quick   # levels 7 and 12, the plain ride only
    tools/levelgen/check.py --medals       # measure the demo rider's times for the medals
    tools/levelgen/check.py --difficulty   # ride each level with clumsier riders

Every level is also ridden with the throttle held and nothing else: the
first levels of each mode (GENTLE) must finish so, every other level must
not. --medals writes the demo rider's win-screen times to demo_times.json
(run generate.py afterwards) and prints the README's table of targets.
--difficulty prints, for each level, which of a set of clumsier riders
finish it: how a level ranks within its mode.

Before any ride every level file is read as the game reads it
(build/release/tools/level-check): a file the reader refuses, one over the
level budget included, fails the check at once.

Needs a release build (build/release/tools/level-ride). Exit code 1 when a
level is refused or a ride did not end as it must.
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
CHECK = os.path.join(ROOT, "build", "release", "tools", "level-check")

sys.path.insert(0, HERE)
import medals  # noqa: E402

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
# The first levels of each mode ask for nothing but the throttle.
GENTLE = {1, 2, 16, 17, 31, 32}

# Clumsier riders, for --difficulty: each lacks one skill or has it worse,
# in steps, so that a harder level fails more of them.
CLUMSY = [("throttle", ["--hold", "accelerate"])]
CLUMSY += [(f"sight {r}", ["--autopilot", "--rider", f"read_reach={r}"]) for r in (0, 20, 25, 30)]
CLUMSY += [(f"margin {m}", ["--autopilot", "--rider", f"speed_margin={m}"]) for m in (-0.5, 2.5, 3.5)]
CLUMSY += [(f"hop {h}", ["--autopilot", "--rider", f"hop_lead={h}"]) for h in (-1, 0.1, 0.13, 0.35, 0.45)]
CLUMSY += [(f"eyes {t}", ["--autopilot", "--rider", f"read_interval={t}"]) for t in (0.3, 0.5, 0.7)]
CLUMSY += [(f"lean {a}", ["--autopilot", "--rider", f"air_tolerance={a}", "--rider", "look_ahead=0.1"])
           for a in (0.35, 0.5)]


def validate(levels, resources):
    """Reads every level file as the game does; prints each verdict (with what
    it uses of the budget) and returns how many were refused."""
    files = [os.path.join(resources, "levels", f"Level{n}.json") for n in levels]
    r = subprocess.run([CHECK, *files], capture_output=True, text=True)
    print(r.stdout, end="")
    return sum(1 for line in r.stdout.splitlines() if ": ok," not in line)


def checkpoints(n, resources):
    path = os.path.join(resources, "levels", f"Level{n}.json")
    with open(path) as f:
        level = json.load(f)
    return [o["name"] for o in level["objects"] if o["kind"] == "checkpoint"]


def ride(n, args, env):
    try:
        r = subprocess.run([RIDE, str(n), *args], capture_output=True, text=True, env=env, timeout=300)
    except subprocess.TimeoutExpired:
        return {"outcome": "timeout", "ride_time": 0.0}, ""
    lines = r.stdout.splitlines()
    try:
        report = json.loads(lines[-1])
    except (IndexError, ValueError):
        return {"outcome": "error", "ride_time": 0.0}, r.stdout + r.stderr
    logs = " ".join(l[5:] for l in lines if l.startswith("log: "))
    return report, logs


def run_all(jobs, env, workers):
    with ThreadPoolExecutor(workers) as pool:
        return list(pool.map(lambda j: ride(j[0], j[-1], env), jobs))


def measure_medals(levels, env, workers):
    jobs = [(n, ["--autopilot"]) for n in levels]
    times = medals.demo_times()
    bad = 0
    print("| level | demo rider | three stars | two stars | one star |")
    print("|---|---|---|---|---|")
    for (n, _), (report, logs) in zip(jobs, run_all(jobs, env, workers)):
        if report["outcome"] != "finished" or report.get("finish_time") is None:
            print(f"Level{n}: {report['outcome']} {logs}", file=sys.stderr)
            bad += 1
            continue
        # As demo_times.json keeps it, so that the table and the files agree.
        win = round(report["finish_time"] + medals.RUN_ON[medals.mode_of(n)], 2)
        times[n] = win
        three, two, one = medals.targets(win)
        print(f"| {n} | {win:.1f} s | {three:g} | {two:g} | {one:g} |")
    medals.write_demo_times(times)
    return 1 if bad else 0


def difficulty(levels, env, workers):
    jobs = [(n, label, args) for n in levels for label, args in CLUMSY]
    results = run_all(jobs, env, workers)
    print(f"{'level':8s} fails  " + " ".join(label for label, _ in CLUMSY))
    for i, n in enumerate(levels):
        row = results[i * len(CLUMSY):(i + 1) * len(CLUMSY)]
        ok = [r["outcome"] == "finished" for r, _ in row]
        print(f"Level{n:<3} {ok.count(False):5d}  " + " ".join("o" if k else "x" for k in ok))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("levels", nargs="*", type=int)
    parser.add_argument("--quick", action="store_true", help="only the plain ride from the start")
    parser.add_argument("--medals", action="store_true", help="measure the demo rider's times for the medals")
    parser.add_argument("--difficulty", action="store_true", help="ride with clumsier riders")
    parser.add_argument("--resources", default=os.path.join(ROOT, "resources"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    env = dict(os.environ, MR_RESOURCES=args.resources)
    levels = args.levels or list(range(1, 41))
    refused = validate(levels, args.resources)
    if refused:
        print(f"{refused} level file(s) refused; nothing ridden", file=sys.stderr)
        return 1
    if args.medals:
        return measure_medals(levels, env, args.jobs)
    if args.difficulty:
        return difficulty(levels, env, args.jobs)
    jobs = []
    for n in levels:
        jobs.append((n, "start", "finished", ["--autopilot"]))
        if args.quick:
            continue
        for cp in checkpoints(n, args.resources):
            jobs.append((n, f"from {cp}", "finished", ["--autopilot", "--resume", cp]))
        for label, extra in VARIANTS[1:]:
            jobs.append((n, label, "finished", ["--autopilot", *extra]))
        jobs.append((n, "throttle only", "finished" if n in GENTLE else "not finished", ["--hold", "accelerate"]))
    bad = 0
    for (n, label, want, _), (report, logs) in zip(jobs, run_all(jobs, env, args.jobs)):
        outcome = report["outcome"]
        ok = (outcome == "finished") == (want == "finished")
        bad += not ok
        note = "" if ok else f"(wanted {want}) {logs}"
        print(f"Level{n:<3} {label:22s} {outcome:9s} {report['ride_time']:7.2f} s  {note}")
    print(f"{len(jobs) - bad} of {len(jobs)} rides ended as they must")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
