#!/usr/bin/env python3
"""Peak memory of a ride, headless (build/release/tools/level-ride), for
scripts/bench:

  - the largest shipped level (the most objects), ridden by the demo rider;
  - the level that asks the most of physics within the level budget
    (resources/levels/README.md, "The level budget"): every loose body it
    allows, each as large as allowed, dropped onto a floor of thousands of
    coincident boxes so that each one overlaps all of them, and the most
    kinematic pieces times trigger volumes, sliding through them.

Prints the peak resident memory of each ride in MB. Never pass/fail.
"""

import json
import os
import resource
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RIDE = os.path.join(ROOT, "build", "release", "tools", "level-ride")
CHECK = os.path.join(ROOT, "build", "release", "tools", "level-check")

# The level budget, as level_format.h sets it.
LOOSE_BODIES = 32
LOOSE_SIZE = 10.0
KINEMATIC_TRIGGER_PAIRS = 20000
MAX_OBJECTS = 5000


def worst_budget_level():
    triggers = 100  # the finish line and 99 more
    kinematic = KINEMATIC_TRIGGER_PAIRS // triggers
    floor = MAX_OBJECTS - 2 - LOOSE_BODIES - (triggers - 1) - kinematic
    objects = [
        {"name": "Start", "kind": "marker", "position": [-450, 1, 0]},
        {"name": "Finish", "kind": "trigger", "tag": "Finish", "position": [480, 3, 0]},
    ]
    # A floor of coincident boxes: no pairs among themselves (they never move).
    objects += [{"kind": "box", "position": [0, -0.5, 0], "size": [1000, 1, 40]} for _ in range(floor)]
    # Loose boxes side by side, a little above the floor: no overlaps at the
    # start; once they land each one overlaps every box of the floor.
    objects += [{"kind": "box", "position": [-380 + 12 * k, 0.5 * LOOSE_SIZE + 0.5, 0],
                 "size": [LOOSE_SIZE] * 3, "physics": {"body": "dynamic"}} for k in range(LOOSE_BODIES)]
    # Trigger volumes in one place, and kinematic pieces that slide through it.
    objects += [{"kind": "trigger", "position": [200, 20, 0], "size": [8, 8, 8]} for _ in range(triggers - 1)]
    objects += [{"kind": "box", "position": [200, 40 + 0.01 * k, 0], "size": [1, 1, 1],
                 "animation": {"motion": "slide", "offset": [0, -20, 0], "period": 2, "autostart": True}}
                for k in range(kinematic)]
    return {"format": 1, "name": "Budget", "objects": objects}


def peak_mb(args, env):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    r = subprocess.run([RIDE, *args], capture_output=True, text=True, env=env)
    after = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    # ru_maxrss of the children is the largest child so far (kB): run the
    # smaller ride first.
    if after <= before:
        return None, r
    return after / 1024.0, r


def main():
    rides = []
    env = dict(os.environ, MR_RESOURCES=os.path.join(ROOT, "resources"))
    rides.append(("Level40 (largest shipped, demo rider, to the finish)", ["40", "--autopilot"], env))
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "levels"))
        path = os.path.join(tmp, "levels", "Level1.json")
        with open(path, "w") as f:
            json.dump(worst_budget_level(), f)
        check = subprocess.run([CHECK, path], capture_output=True, text=True)
        print(check.stdout.strip())
        if check.returncode != 0:
            return 1
        worst_env = dict(os.environ, MR_RESOURCES=tmp)
        rides.append(("the level budget's worst case, up to 10 s", ["1", "--hold", "accelerate", "--seconds", "10"],
                      worst_env))
        for label, args, ride_env in rides:
            mb, r = peak_mb(args, ride_env)
            last = r.stdout.strip().splitlines()[-1:] or [r.stderr.strip()]
            print(f"peak memory, {label}: " + (f"{mb:.0f} MB" if mb else "not above the ride before") +
                  f"  ({last[0][:100]})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
