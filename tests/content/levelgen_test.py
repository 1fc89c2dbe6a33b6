#!/usr/bin/env python3
"""Fails when a shipped level file is not what tools/levelgen writes today.

    levelgen_test.py ROOT     ROOT is the source tree

Runs the generator into a temporary folder and compares each file it writes
with the one of that name in resources/levels/, byte for byte, so a hand
edit of a generated level, or a generator change whose levels were not
written out, shows up here instead of being lost on the next regeneration.
"""

import difflib
import os
import subprocess
import sys
import tempfile


def main():
    root = sys.argv[1]
    generator = os.path.join(root, "tools", "levelgen", "generate.py")
    shipped = os.path.join(root, "resources", "levels")
    scratch = os.environ.get("MR_TEST_TMP")
    if scratch:
        os.makedirs(scratch, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="levelgen-", dir=scratch) as out:
        # -B: importing the level modules must not leave caches in tools/.
        subprocess.run([sys.executable, "-B", generator, "--out", out], check=True, stdout=subprocess.DEVNULL)
        written = sorted(os.listdir(out))
        if not written:
            sys.exit(f"{generator} wrote no level file")
        stale = []
        for name in written:
            with open(os.path.join(out, name)) as f:
                fresh = f.read()
            path = os.path.join(shipped, name)
            if not os.path.exists(path):
                stale.append(f"resources/levels/{name} is missing; tools/levelgen writes it")
                continue
            with open(path) as f:
                old = f.read()
            if old != fresh:
                diff = difflib.unified_diff(old.splitlines(), fresh.splitlines(), f"resources/levels/{name}",
                                            f"tools/levelgen's {name}", n=1, lineterm="")
                stale.append("\n".join(list(diff)[:12]))
    if stale:
        print("\n".join(stale))
        print(f"{len(stale)} of {len(written)} generated levels differ: edit the level in tools/levelgen/ and "
              f"run tools/levelgen/generate.py to write them")
        return 1
    print(f"{len(written)} generated levels match resources/levels/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
