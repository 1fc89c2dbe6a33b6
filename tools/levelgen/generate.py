#!/usr/bin/env python3
"""Writes the level files, Level1 to Level40, with their medal targets.

    tools/levelgen/generate.py                 # into resources/levels/
    tools/levelgen/generate.py --out DIR 7 12  # only levels 7 and 12, into DIR

Each level is a function in mode1.py, mode2.py or mode3.py; its medal
targets come from the demo rider's time in demo_times.json (medals.py).
Check the result with build/release/tools/level-check, ride it with
build/release/tools/level-ride and tools/levelgen/check.py.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import medals  # noqa: E402
import mode1  # noqa: E402
import mode2  # noqa: E402
import mode3  # noqa: E402

DESIGNS = {}
for module in (mode1, mode2, mode3):
    DESIGNS.update(module.LEVELS)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "resources", "levels"))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=default_out, help="folder to write LevelN.json into")
    parser.add_argument("--summary", action="store_true", help="print each level's layout instead")
    parser.add_argument("levels", nargs="*", type=int, help="level numbers (default: all generated levels)")
    args = parser.parse_args()
    numbers = args.levels or sorted(DESIGNS)
    os.makedirs(args.out, exist_ok=True)
    times = medals.demo_times()
    for n in numbers:
        if n not in DESIGNS:
            sys.exit(f"generate.py: level {n} is not generated here")
        level = DESIGNS[n]()
        assert level.number == n, f"level {n} builds level {level.number}"
        if n in times:
            level.medals = medals.targets(times[n])
        if args.summary:
            print(level.summary())
            continue
        path = os.path.join(args.out, f"Level{n}.json")
        with open(path, "w") as f:
            f.write(level.json())
        print(f"{path}: {level.name}")


if __name__ == "__main__":
    main()
