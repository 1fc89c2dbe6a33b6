#!/usr/bin/env python3
"""Fails when a file under src/ includes across a forbidden layer boundary.

    include_rules.py SRC          check the tree SRC (the repository's src/)
    include_rules.py --self-test  check a small tree with one break of each rule

Calls go down: the game layers sit on the engine (platform/), the engine on
nothing of the game, and only the backends (platform/<backend>/) see the
device libraries. Each break is printed as FILE:LINE: the include line and
the rule it breaks.
"""

import os
import re
import sys
import tempfile

GAME = ("ride", "game_flow", "ads", "analytics", "alerts", "content", "replay")
PROJECT = GAME + ("app", "platform")

# Headers of the libraries that only backends may see, by include path.
DEVICE_LIBRARIES = [
    ("SDL", re.compile(r"^SDL2?/|^SDL(_\w+)?\.h$")),
    ("Bullet", re.compile(r"^(bullet|LinearMath|BulletCollision|BulletDynamics|BulletSoftBody|Bullet3\w*)/|^bt\w+\.h$")),
    ("OpenGL", re.compile(r"^(GL|GLES\w*|EGL|KHR)/")),
    ("epoxy", re.compile(r"^epoxy/")),
    ("OpenAL", re.compile(r"^AL/|^(al|alc|alext|efx)\.h$")),
    ("SQLite", re.compile(r"^sqlite3(ext)?\.h$")),
]

# Known breaks of a rule, one a line: (the including file's layer, the
# included layer). Delete a line once its break is gone; the check fails
# while a listed break no longer occurs, so none outlives its fix.
KNOWN_BREAKS = set()

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The layer of a path relative to src/: "ride", "platform" (the engine),
    "platform/<backend>", or None for anything outside the project."""
    parts = path.split("/")
    if parts[0] not in PROJECT:
        return None
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def device_library(target):
    for name, pattern in DEVICE_LIBRARIES:
        if pattern.search(target):
            return name
    return None


def breaks(own, target, included, known):
    """The rules that `own` (a layer) breaks by including `target`, whose
    layer is `included` (None: a library or system header), apart from the
    `known` breaks."""
    found = []
    if own in GAME:
        if included is not None and included.startswith("platform/"):
            found.append(f"game code includes no backend ({included}/), only platform/*.h")
        if included == "app":
            found.append("game code includes no app/ header")
        library = device_library(target) if included is None else None
        if library:
            found.append(f"only backends include {library} headers")
    if own == "ride" and included is not None and included not in ("platform", "ride"):
        if not included.startswith("platform/") and (own, included) not in known:
            found.append("ride/ includes only platform/ and ride/ headers")
    if own == "replay" and included is not None and included not in ("platform", "replay"):
        if not included.startswith("platform/") and (own, included) not in known:
            found.append("replay/ includes only platform/ and replay/ headers")
    if own is not None and (own == "platform" or own.startswith("platform/")):
        if included in GAME or included == "app":
            found.append(f"the engine includes no {included}/ header")
    return found


def check(src, known):
    """Every break under `src`, as printable lines, apart from the `known`
    ones; and a line for each known break that no longer occurs."""
    known = set(known)  # an emptied KNOWN_BREAKS reads as a dict
    report = []
    seen = set()
    for directory, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.join(directory, name)
            own = layer_of(os.path.relpath(path, src).replace(os.sep, "/"))
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(2)
                    # A quoted name found beside the file is that file.
                    beside = os.path.normpath(os.path.join(directory, target))
                    if m.group(1) == '"' and os.path.isfile(beside):
                        target = os.path.relpath(beside, src).replace(os.sep, "/")
                    included = layer_of(target)
                    if (own, included) in known:
                        seen.add((own, included))
                    for rule in breaks(own, target, included, known):
                        report.append(f"{path}:{number}: {line.strip()}: {rule}")
    for own, included in sorted(known - seen):
        report.append(f"{own}/ no longer includes {included}/: delete ({own!r}, {included!r}) from KNOWN_BREAKS "
                      f"in {os.path.abspath(__file__)}")
    return report


def check_tree(src):
    report = check(src, KNOWN_BREAKS)
    print("\n".join(report) if report else f"{src}: every include keeps to its layer")
    return 1 if report else 0


# A tree with one file per layer: each planted break, and includes that keep
# to the rules. Its known breaks are its own, one that occurs and one that
# no longer does.
SELF_TEST_KNOWN = {("ride", "game_flow"), ("alerts", "content")}
SELF_TEST_TREE = {
    "ride/bike.cpp": ['"platform/scene.h"', '"ride/bike.h"', '"bike.h"', "<vector>", "<glm/glm.hpp>",
                      '"game_flow/menu_manager.h"', '"content/bike_template.h"', '"analytics/events.h"',
                      '"platform/bullet/bodies.h"'],
    "ride/bike.h": [],
    "game_flow/menus.cpp": ['"ride/bike.h"', '"ads/ads.h"', "<SDL.h>", "<SDL2/SDL_mixer.h>",
                            "<btBulletDynamicsCommon.h>", "<LinearMath/btVector3.h>", "<epoxy/gl.h>", "<AL/al.h>",
                            "<sqlite3.h>", '"app/options.h"'],
    "content/scene.cpp": ['"game_flow/menus.h"', '"platform/sdl/window.h"', "<GL/gl.h>", "<nlohmann/json.hpp>"],
    "alerts/panel.h": ['"platform/ui.h"'],
    "replay/replay.cpp": ['"replay/replay.h"', '"platform/math.h"', '"ride/bike.h"'],
    "platform/world.cpp": ['"platform/scene.h"', "<fmt/format.h>", '"game_flow/menu_manager.h"', '"app/options.h"'],
    "platform/bullet/bodies.cpp": ["<btBulletDynamicsCommon.h>", '"platform/physics.h"', '"ride/bike.h"'],
    "app/main.cpp": ['"platform/sdl/window.h"', '"game_flow/menus.h"', "<SDL.h>"],
}
SELF_TEST_EXPECTED = {
    "ride/bike.cpp:7", "ride/bike.cpp:8", "ride/bike.cpp:9",
    "game_flow/menus.cpp:3", "game_flow/menus.cpp:4", "game_flow/menus.cpp:5", "game_flow/menus.cpp:6",
    "game_flow/menus.cpp:7", "game_flow/menus.cpp:8", "game_flow/menus.cpp:9", "game_flow/menus.cpp:10",
    "content/scene.cpp:2", "content/scene.cpp:3",
    "platform/world.cpp:3", "platform/world.cpp:4",
    "platform/bullet/bodies.cpp:3",
    "replay/replay.cpp:3",
    "alerts/ no longer includes content/",
}


def self_test():
    """Checks the checker: each planted break is reported at its line, the
    stale known break is reported, and nothing else is."""
    with tempfile.TemporaryDirectory() as src:
        for path, includes in SELF_TEST_TREE.items():
            os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
            with open(os.path.join(src, path), "w") as f:
                f.writelines(f"#include {target}\n" for target in includes)
        report = check(src, SELF_TEST_KNOWN)
        found = {}
        for line in report:
            where = line.split(": ")[0]
            found[os.path.relpath(where, src) if where.startswith(src) else where] = line
    ok = True
    for where in sorted(SELF_TEST_EXPECTED - found.keys()):
        print(f"not reported: {where}")
        ok = False
    for where in sorted(found.keys() - SELF_TEST_EXPECTED):
        print(f"reported, but allowed: {found[where]}")
        ok = False
    if ok:
        print(f"all {len(SELF_TEST_EXPECTED)} planted breaks reported, nothing else")
    return 0 if ok else 1


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(check_tree(sys.argv[1]))
