"""The medal targets of the shipped levels, set from the demo rider's time.

demo_times.json holds, for each level, the time the win screen shows after
the demo rider's ride from the start (its time at the finish line plus the
seconds the timer runs on to the win screen). check.py --medals rides every
level and writes it; generate.py turns each time into the level's three
targets with targets() below:

- three stars: the demo rider's pace, with half a second to spare;
- two stars: a steady ride, a quarter slower;
- one star: a clean ride that takes its time, about 70 % slower.
"""

import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TIMES_FILE = os.path.join(HERE, "demo_times.json")

# Seconds the level timer runs on from the finish line to the win screen.
RUN_ON = {1: 4.5, 2: 2.5, 3: 2.5}


def mode_of(level):
    return 1 if level <= 15 else 2 if level <= 30 else 3


def demo_times():
    """{level: seconds} as check.py --medals measured them."""
    if not os.path.exists(TIMES_FILE):
        return {}
    with open(TIMES_FILE) as f:
        return {int(k): v for k, v in json.load(f).items()}


def write_demo_times(times):
    with open(TIMES_FILE, "w") as f:
        json.dump({str(k): round(v, 2) for k, v in sorted(times.items())}, f, indent=1)
        f.write("\n")


def targets(win_time):
    """The three targets, fastest first, for a level the demo rider wins in
    `win_time` seconds."""
    three = math.ceil((win_time * 1.03 + 0.5) * 2) / 2
    two = float(math.ceil(win_time * 1.25 + 1.5))
    one = float(math.ceil(win_time * 1.7 + 4))
    return three, two, one
