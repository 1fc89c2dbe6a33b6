"""A small course builder for Moto Ridge levels.

A level is laid out from left to right the way a rider meets it: ground
profiles drawn with a pen that moves along +x (flat runs, slopes, hills,
bumps, stairs), gaps between them with a crash zone underneath, and pieces
set on the ground at a given x (ramps, bombs, checkpoints, scripted set
pieces, scenery). The result is the JSON of resources/levels/README.md.

    lv = Level(2, "Windy Ridge", "notes", look=MEADOW)
    lv.ground("Meadow", -20).flat(40).slope(12, 3).flat(10)
    lv.gap(8, dy=-1)            # ends the profile, crash zone, next profile
    lv.flat(60)
    lv.checkpoint(120)
    lv.finish(lv.x - 30)
    text = lv.json()
"""

import json
import math

MEADOW = {"ground": "ground_grass", "ramp": "ramp_wood", "block": "crate"}
YARD = {"ground": "ground_dirt", "ramp": "ramp_wood", "block": "metal"}
SHORE = {"ground": "ground_sand", "ramp": "ramp_wood", "block": "crate"}


def num(v):
    """A coordinate as the file writes it: at most three decimals."""
    r = round(float(v), 3)
    if r == int(r):
        return int(r)
    return r


def vec(*values):
    return [num(v) for v in values]


class Level:
    def __init__(self, number, name, notes, look=None, sea=False):
        self.number = number
        self.name = name
        self.notes = notes
        self.look = look or MEADOW
        # Over the sea a profile reaches down to the water and a gap is open
        # water; on land a pit is a deep hole with a crash zone at its floor.
        self.sea = sea
        self.objects = []
        self.profiles = []   # (x0, x1, points) of every finished profile
        self._points = None
        self._ground = None
        self._pier = False
        self._bottom = None
        self.x = 0.0
        self.y = 0.0
        self._counts = {}
        self.medals = None   # (three, two, one) seconds, set by generate.py

    # --- Names ------------------------------------------------------------------

    def _name(self, base):
        n = self._counts.get(base, 0) + 1
        self._counts[base] = n
        return base if n == 1 and base in ("Start",) else f"{base}{n}"

    def add(self, obj):
        self.objects.append(obj)
        return obj

    # --- Ground profiles ---------------------------------------------------------

    def ground(self, name, x, y=0.0, depth=10, round=None, material=None, bottom=None, pier=False):
        """Starts a profile at (x, y); the pen methods draw its top. A pier is
        a wooden deck on posts standing in the sea."""
        self._end()
        self._pier = pier
        if pier:
            depth = min(depth, 4.4)
            material = material or "ramp_wood"
        self._ground = {"name": name, "kind": "ground", "depth": depth}
        if material:
            self._ground["material"] = material
        if round is not None:
            self._ground["round"] = round
        self._bottom = bottom
        self._points = [(x, y)]
        self.x, self.y = x, y
        return self

    def to(self, dx, dy=0.0):
        """A straight line to a point dx further and dy higher."""
        self.x += dx
        self.y += dy
        self._points.append((self.x, self.y))
        return self

    def flat(self, length):
        return self.to(length, 0.0)

    def slope(self, length, rise):
        return self.to(length, rise)

    def hill(self, length, height, steps=10):
        """A smooth hump (or a dip with a negative height) over `length`."""
        x0, y0 = self.x, self.y
        for i in range(1, steps + 1):
            t = i / steps
            self._points.append((x0 + length * t, y0 + height * 0.5 * (1 - math.cos(2 * math.pi * t))))
        self.x = x0 + length
        return self

    def ease(self, length, rise, steps=8):
        """A smooth S-shaped climb (or fall) of `rise` over `length`."""
        x0, y0 = self.x, self.y
        for i in range(1, steps + 1):
            t = i / steps
            self._points.append((x0 + length * t, y0 + rise * 0.5 * (1 - math.cos(math.pi * t))))
        self.x, self.y = x0 + length, y0 + rise
        return self

    def bumps(self, count, height, spacing, steps=6):
        """`count` rounded bumps one after another (whoops)."""
        for _ in range(count):
            self.hill(spacing, height, steps)
        return self

    def stairs(self, count, rise, run, riser=0.25):
        """`count` steps, each `rise` high (negative: down) and `run` long,
        with steep risers `riser` wide."""
        for _ in range(count):
            self.to(riser, rise)
            self.to(run - riser, 0.0)
        return self

    def _end(self):
        if self._points is None:
            return
        lowest = min(p[1] for p in self._points)
        g = dict(self._ground)
        # Over the sea a profile reaches down into the water; on land it is
        # deep, so a pit between two profiles looks like a hole.
        if self._bottom is not None:
            g["bottom"] = num(self._bottom)
        elif self._pier:
            g["bottom"] = num(lowest - 0.7)
        elif self.sea:
            g["bottom"] = -6 if lowest > -5.5 else num(lowest - 1)
        else:
            g["bottom"] = num(min(lowest - 2, -8))
        g["points"] = [vec(px, py) for px, py in self._points]
        self.profiles.append((self._points[0][0], self._points[-1][0], list(self._points)))
        self.add(g)
        if self._pier:
            self._posts(g["name"], self._points, lowest - 0.7)
        self._points = None

    def _posts(self, name, points, under):
        """Posts under a pier deck, from just below the deck into the sea."""
        x0, x1 = points[0][0], points[-1][0]
        count = max(2, int((x1 - x0) / 6) + 1)
        for i in range(count):
            px = x0 + 0.4 + (x1 - x0 - 0.8) * i / (count - 1)
            top = min(self.ground_y(px) - 0.5, under + 0.3)
            for k, pz in enumerate((-1.8, 1.8)):
                self.box(px, (top - 7.0) / 2, (0.35, top + 7.0, 0.35), f"{name}Post{i + 1}{'NF'[k]}",
                         material="ramp_wood", tag="Untagged", z=pz)

    def gap(self, width, dy=0.0, name=None, zone=True, **ground_options):
        """Ends the profile here and starts the next one `width` further on,
        `dy` higher, with a crash zone in the gap."""
        x0, y0 = self.x, self.y
        self._end()
        if zone:
            self.crash_zone(x0, x0 + width)
        options = {k: self._ground[k] for k in ("depth", "round", "material") if k in self._ground}
        options["pier"] = self._pier
        options.update(ground_options)
        if not options["pier"] and self._pier:
            options.pop("depth", None)
            options.pop("material", None)
        self.ground(name or self._name("Ground"), x0 + width, y0 + dy, **options)
        return self

    def seam(self, name, material=None, round=None, depth=None):
        """Ends the profile here and goes on at once with another one of a
        different look (a run of container steps in a dirt yard)."""
        x0, y0 = self.x, self.y
        options = {k: self._ground[k] for k in ("depth", "round") if k in self._ground}
        if self._pier:
            options.pop("depth", None)
        self._end()
        if round is not None:
            options["round"] = round
        if depth is not None:
            options["depth"] = depth
        self.ground(name, x0, y0, material=material, **options)
        return self

    def crash_zone(self, x0, x1, name=None):
        """A crash volume between x0 and x1, low in the pit or at the water."""
        y = -5.0 if self.sea else min(self._low_near(x0, x1) - 4.0, -4.0)
        self.add({"name": name or self._name("Pit"), "kind": "trigger",
                  "position": vec((x0 + x1) / 2, y, 0), "size": vec(x1 - x0 + 1.0, 2, 12)})

    def _low_near(self, x0, x1):
        ys = [self.y]
        for a, b, pts in self.profiles:
            if b >= x0 - 1 and a <= x1 + 1:
                ys.extend(p[1] for p in pts)
        return min(ys)

    def close(self):
        self._end()
        return self

    # --- Heights ------------------------------------------------------------------

    def ground_y(self, x):
        """The top of the drawn profile at x (corners unrounded)."""
        candidates = list(self.profiles)
        if self._points:
            candidates.append((self._points[0][0], self._points[-1][0], self._points))
        for a, b, pts in candidates:
            if a <= x <= b:
                for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
                    if x0 <= x <= x1:
                        return y0 + (y1 - y0) * (x - x0) / (x1 - x0)
        raise ValueError(f"level {self.number}: no ground at x = {x}")

    def _flat_under(self, x0, x1, what):
        """Ramps and blocks stand on flat ground: a slope, a lip or a gap under
        one is a layout mistake."""
        ys = [self.ground_y(x0 + (x1 - x0) * i / 8) for i in range(9)]
        if max(ys) - min(ys) > 0.01:
            raise ValueError(f"level {self.number}: {what} from x = {x0} to {x1} does not stand on flat ground")

    # --- Pieces --------------------------------------------------------------------

    def start(self, x=0.0):
        self.add({"name": "Start", "kind": "marker", "position": vec(x, self.ground_y(x) + 1, 0)})

    def finish(self, x):
        self.add({"name": "Finish", "kind": "trigger", "tag": "Finish",
                  "position": vec(x, self.ground_y(x) + 3, 0), "size": vec(2, 6, 4)})

    def checkpoint(self, x, name):
        self.add({"name": name, "kind": "checkpoint", "position": vec(x, self.ground_y(x), 0)})

    def wedge(self, x, length, height, name=None, down=False, material=None, tag=None, z=0.0, depth=4):
        """A ramp on the ground from x to x + length; `down` turns it to fall
        towards +x."""
        y = self.ground_y(x + length / 2)
        self._flat_under(x, x + length, name or "a ramp")
        o = {"name": name or self._name("Kicker"), "kind": "wedge",
             "position": vec(x + length / 2, y + height / 2 - 0.1, z), "size": vec(length, height, depth)}
        if down:
            o["rotation"] = [0, 180, 0]
        if material:
            o["material"] = material
        if tag:
            o["tag"] = tag
        return self.add(o)

    def box(self, x, y, size, name, material=None, tag=None, z=0.0, physics=None, rotation=None, animation=None):
        o = {"name": name, "kind": "box", "position": vec(x, y, z), "size": vec(*size)}
        if rotation:
            o["rotation"] = vec(*rotation)
        if tag:
            o["tag"] = tag
        if material:
            o["material"] = material
        if physics:
            o["physics"] = physics
        if animation:
            o["animation"] = animation
        return self.add(o)

    def block(self, x, length, height, name, material=None):
        """A solid block standing on the ground from x to x + length."""
        y = self.ground_y(x + length / 2)
        self._flat_under(x, x + length, name)
        return self.box(x + length / 2, y + height / 2 - 0.1, (length, height, 4), name, material=material)

    def funbox(self, x, up, top, down, height, name, material=None):
        """A ramp up, a flat top and a ramp down, from x on: up + top + down
        metres long. Returns the x where it ends."""
        self.wedge(x, up, height, name=name + "Up", material=material)
        self.block(x + up, top, height, name, material=material)
        if down:
            self.wedge(x + up + top, down, height, name=name + "Down", down=True, material=material)
        return x + up + top + down

    def bomb(self, x, name=None, size=(0.8, 1.0, 0.8), y=None):
        """A barrel standing on the ground at x (or centred at height y)."""
        if y is None:
            y = self.ground_y(x) + size[1] / 2
        return self.add({"name": name or self._name("Barrel"), "kind": "bomb",
                         "position": vec(x, y, 0), "size": vec(*size)})

    def wall(self, height, steep=60.0, foot=8.0, lip=6.0):
        """A steep wall `height` metres up, `steep` degrees at its steepest:
        its foot curves up from the flat with a radius of `foot` metres so
        that the bike rides into it without a jolt, and its top rounds over
        with a radius of `lip` metres onto a flat."""
        a = math.radians(steep)
        rise_foot = foot * (1 - math.cos(a))
        rise_lip = lip * (1 - math.cos(a))
        face = height - rise_foot - rise_lip
        if face < 0:
            raise ValueError(f"level {self.number}: a wall of {height} m is too low for its curves")
        x0, y0 = self.x, self.y
        steps = 10
        for i in range(1, steps + 1):
            t = a * i / steps
            self._points.append((x0 + foot * math.sin(t), y0 + foot * (1 - math.cos(t))))
        x1, y1 = self._points[-1]
        x2, y2 = x1 + face / math.tan(a), y1 + face
        self._points.append((x2, y2))
        for i in range(1, steps + 1):
            t = a * (1 - i / steps)
            self._points.append((x2 + lip * (math.sin(a) - math.sin(t)), y2 + lip * (math.cos(t) - math.cos(a))))
        self.x, self.y = self._points[-1]
        return self

    def log(self, x, height=0.35, name=None, material="ramp_wood", length=0.6):
        """A log lying across the lane at x: too high to roll over cleanly,
        low enough to hop."""
        return self.block(x, length, height + 0.1, name or self._name("Log"), material=material)

    def mine(self, x, name=None):
        """A low mine on the ground at x, to hop over."""
        return self.bomb(x, name=name or self._name("Mine"), size=(0.8, 0.4, 0.8))

    def mines(self, count=2, spacing=24.0, before=25.0, after=30.0, pair=False):
        """Mines on a flat run, `spacing` apart (a pair sits close enough to
        clear in one hop); returns the first one's x."""
        self.flat(before + spacing * (count - 1) + after)
        x0 = self.x - after - spacing * (count - 1)
        for i in range(count):
            self.mine(x0 + i * spacing)
            if pair:
                self.mine(x0 + i * spacing + 1.2)
        return x0

    def kicker(self, name, material, before=30, after=45):
        """A short wedge cut steep on a flat run, that throws the bike
        nose-high; returns its x."""
        self.flat(before + 1.2 + after)
        x = self.x - after - 1.15
        self.wedge(x, 1.15, 2.0, name=self._name(name), material=material)
        return x

    def loop(self, x, name="Loop", radius=6.0, material=None):
        """A loop standing on flat ground with its foot at x: the bike rides
        in, round and out along the same ground, which must run flat for a
        radius on either side."""
        self._flat_under(x - radius, x + radius, name)
        o = {"name": name, "kind": "loop", "position": vec(x, self.ground_y(x), 0), "radius": num(radius)}
        if material:
            o["material"] = material
        return self.add(o)

    def sign(self, x, text, name=None, z=3.2, width=3.2, height=1.6, lift=1.4):
        """A sign behind the lane at x, its board's foot `lift` metres over
        the ground there."""
        y = self._ground_or_zero(x) + lift + height / 2
        return self.add({"name": name or self._name("Sign"), "kind": "sign", "position": vec(x, y, z),
                         "text": text, "size": vec(width, height, 0.12)})

    def removable(self, x, name, material="hazard", height=2.5):
        y = self.ground_y(x)
        return self.add({"name": name, "kind": "removable", "position": vec(x, y + height / 2, 0),
                         "size": vec(0.3, height, 4), "material": material})

    def zone(self, kind, x, name, child, size=(4, 8, 4), notes=None, extra=()):
        """A scripted zone ("animated" or "falling") whose trigger stands on the
        ground at x; `child` (and `extra` children) are placed relative to it."""
        y = self.ground_y(x) + size[1] / 2
        o = {"name": name, "kind": kind, "position": vec(x, y, 0), "size": vec(*size)}
        if notes:
            o["notes"] = notes
        o["children"] = [child, *extra]
        return self.add(o)

    def scenery(self, x, size, name, material=None, z=5.0, y=None, rotation=None):
        """An untagged block behind the lane, standing on the ground at x."""
        if y is None:
            try:
                y = self.ground_y(x) + size[1] / 2 - 0.05
            except ValueError:
                y = size[1] / 2
        return self.box(x, y, size, name, material=material, tag="Untagged", z=z, rotation=rotation)

    # --- Set pieces ------------------------------------------------------------------

    def scripted(self, kind, x, name, parts, size=(4, 8, 4), notes=None):
        """A scripted zone ("animated" or "falling") standing on the ground at
        x; `parts` are objects with world positions, the first one being the
        piece that moves or falls."""
        origin = (x, self.ground_y(x) + size[1] / 2, 0.0)
        children = []
        for part in parts:
            c = dict(part)
            px, py, pz = c["position"]
            c["position"] = vec(px - origin[0], py - origin[1], pz - origin[2])
            children.append(c)
        o = {"name": name, "kind": kind, "position": vec(*origin), "size": vec(*size)}
        if notes:
            o["notes"] = notes
        o["children"] = children
        return self.add(o)

    def hammer(self, x, name, lead, clear=1.0, rod=5.0, angle=60, period=2.4, head=1.2, gantry=True,
               bomb=False, zone_width=4):
        """A pendulum hanging over the lane at x, its head's underside `clear`
        metres above the ground at rest; it starts to swing when the rider
        reaches its zone, `lead` metres before it. A bomb for a head blows up
        a wheel that meets it."""
        g = self.ground_y(x)
        pivot_y = g + clear + head / 2 + rod
        if bomb:
            head_part = {"name": name + "Bomb", "kind": "bomb", "position": vec(0, -rod, 0),
                         "size": vec(head, head, head)}
        else:
            head_part = {"name": name + "Head", "kind": "box", "tag": "Untagged", "position": vec(0, -rod, 0),
                         "size": vec(head, head, head), "material": "hazard"}
        pivot = {"name": name + "Pivot", "kind": "box", "position": vec(x, pivot_y, 0), "size": [0.4, 0.4, 0.4],
                 "material": "metal", "animation": {"motion": "swing", "axis": [0, 0, 1], "angle": angle, "period": period},
                 "children": [
                     {"name": name + "Rod", "kind": "box", "tag": "Untagged", "position": vec(0, -rod / 2, 0),
                      "size": vec(0.15, rod, 0.15), "material": "metal"},
                     head_part]}
        parts = [pivot]
        if gantry:
            parts += [
                {"name": name + "Beam", "kind": "box", "tag": "Untagged", "position": vec(x, pivot_y + 0.4, 0),
                 "size": [0.5, 0.4, 7.4], "material": "metal"},
                {"name": name + "LegNear", "kind": "box", "tag": "Untagged", "position": vec(x, (pivot_y + 0.6 + g - 1) / 2, -3.5),
                 "size": vec(0.4, pivot_y + 0.6 - g + 1, 0.4), "material": "metal"},
                {"name": name + "LegFar", "kind": "box", "tag": "Untagged", "position": vec(x, (pivot_y + 0.6 + g - 1) / 2, 3.5),
                 "size": vec(0.4, pivot_y + 0.6 - g + 1, 0.4), "material": "metal"}]
        return self.scripted("animated", x - lead, name + "Zone", parts, size=(zone_width, 8, 4),
                             notes=f"starts swinging as the rider comes within {lead} m")

    def bridge(self, x0, x1, y, planks, name="Bridge", mass=60, lead=None):
        """Planks from x0 to x1 with their tops at y; each one falls into the
        gap once the rider is `lead` metres past its start (by default just
        past its end, so that it drops behind the rear wheel)."""
        length = (x1 - x0) / planks
        if lead is None:
            lead = length + 0.8
        for i in range(planks):
            px = x0 + i * length
            plank = {"name": f"{name}Plank{i + 1}", "kind": "box", "tag": "Ground",
                     "position": vec(px + length / 2, y - 0.2, 0), "size": vec(length - 0.04, 0.4, 4),
                     "material": "ramp_wood", "physics": {"mass": mass, "friction": 0.9}}
            zx = px + lead
            origin = (zx, y + 4, 0)
            plank["position"] = vec(plank["position"][0] - origin[0], plank["position"][1] - origin[1], 0)
            self.add({"name": f"{name}Zone{i + 1}", "kind": "falling", "position": vec(*origin), "size": [2, 8, 4],
                      "children": [plank]})

    def rockfall(self, x, name, dx, height=7.0, size=1.2, z=0.0, mass=80, material="stone"):
        """A rock hanging `height` metres up, `dx` metres from the zone at x,
        that drops when the rider reaches the zone."""
        g = self.ground_y(x + dx) if z == 0.0 else self.ground_y(x)
        rock = {"name": name + "Rock", "kind": "box", "position": vec(x + dx, g + height, z), "size": vec(size, size, size),
                "material": material, "physics": {"mass": mass}}
        return self.scripted("falling", x, name, [rock])

    def windmill(self, x, name="Windmill", z=5.0, speed=-60, height=9.0):
        g = self.ground_y(x)
        blades = {"name": name + "Blades", "kind": "box", "position": vec(x, g + height, z - 0.7), "size": vec(0.6, 9, 0.3),
                  "material": "ramp_wood", "animation": {"motion": "rotate", "axis": [0, 0, 1], "speed": speed}}
        tower = {"name": name + "Tower", "kind": "box", "tag": "Untagged", "position": vec(x, g + height / 2, z),
                 "size": vec(1.4, height + 0.5, 1.0), "material": "stone"}
        return self.scripted("animated", x - 6, name, [blades, tower], size=(4, 8, 4))

    def drop_ahead(self, x, name, dx=16.0, height=8.0, size=(5, 2.4, 2.4), mass=200, material="hazard"):
        """A heavy piece hanging `height` metres over the track `dx` metres
        past the zone at x; it drops when the rider reaches the zone, so a
        quick rider is under it and past before it lands, and a slow one
        meets it."""
        g = self.ground_y(x + dx)
        piece = {"name": name + "Load", "kind": "box", "position": vec(x + dx, g + height, 0), "size": vec(*size),
                 "material": material, "physics": {"mass": mass}}
        hook = {"name": name + "Hook", "kind": "box", "tag": "Untagged", "position": vec(x + dx, g + height + 4, 0),
                "size": [0.2, 6, 0.2], "material": "metal"}
        return self.scripted("falling", x, name, [piece, hook],
                             notes=f"drops {height} m onto the track {dx} m ahead of the zone")

    def mill_sweep(self, x, name, lead, hub=5.5, blade=9.0, speed=-60.0):
        """Windmill sails turning across the lane at x, their hub `hub`
        metres up: they rest level and start turning when the rider is
        `lead` metres away; the lower sail's tip passes 1 m over the
        ground."""
        g = self.ground_y(x)
        sails = {"name": name + "Sails", "kind": "box", "tag": "Untagged", "position": vec(x, g + hub, 0),
                 "rotation": [0, 0, 90], "size": vec(0.5, blade, 0.25), "material": "ramp_wood",
                 "animation": {"motion": "rotate", "axis": [0, 0, 1], "speed": speed}}
        tower = {"name": name + "Tower", "kind": "box", "tag": "Untagged", "position": vec(x, g + (hub + 1) / 2, 3.2),
                 "size": vec(1.6, hub + 1.5, 1.6), "material": "stone"}
        cap = {"name": name + "Cap", "kind": "box", "tag": "Untagged", "position": vec(x, g + hub, 1.6),
               "size": [0.8, 0.8, 3.0], "material": "stone"}
        return self.scripted("animated", x - lead, name, [sails, tower, cap],
                             notes=f"the sails start turning as the rider comes within {lead} m")

    def crusher(self, x, name, lead, drop=3.0, period=2.0, width=2.0):
        """A press over the lane at x that drops `drop` metres and rises again
        once per `period`, started when the rider is `lead` metres away; at
        its lowest its underside is 0.8 m over the ground, at rider height."""
        g = self.ground_y(x)
        bottom = g + 0.8 + drop
        press = {"name": name + "Press", "kind": "box", "tag": "Untagged", "position": vec(x, bottom + 0.75, 0),
                 "size": vec(width, 1.5, 4), "material": "hazard",
                 "animation": {"motion": "slide", "offset": vec(0, -drop, 0), "period": period}}
        top = bottom + 2.5
        frame = [
            {"name": name + "Top", "kind": "box", "tag": "Untagged", "position": vec(x, top, 0), "size": vec(width + 1, 0.5, 7.4),
             "material": "metal"},
            {"name": name + "PostNear", "kind": "box", "tag": "Untagged", "position": vec(x, (top + g - 1) / 2, -3.5),
             "size": vec(0.5, top - g + 1, 0.5), "material": "metal"},
            {"name": name + "PostFar", "kind": "box", "tag": "Untagged", "position": vec(x, (top + g - 1) / 2, 3.5),
             "size": vec(0.5, top - g + 1, 0.5), "material": "metal"}]
        return self.scripted("animated", x - lead, name + "Zone", [press, *frame],
                             notes=f"starts pressing as the rider comes within {lead} m")

    def slide_deck(self, x0, x1, y, name, lead, period=4.0, out=7.0):
        """A deck spanning x0..x1 (top at y) that waits `out` metres behind the
        lane and slides across it and back once the rider is `lead` metres
        before x0: it spans the lane for the middle third of its period."""
        deck = {"name": name + "Deck", "kind": "box", "tag": "Ground", "position": vec((x0 + x1) / 2, y - 0.2, out),
                "size": vec(x1 - x0 + 0.6, 0.4, 4), "material": "ramp_wood",
                "animation": {"motion": "slide", "offset": vec(0, 0, -out), "period": period}}
        zx = x0 - lead
        origin = (zx, self.ground_y(zx) + 4, 0.0)
        deck["position"] = vec(deck["position"][0] - origin[0], deck["position"][1] - origin[1], out)
        return self.add({"name": name + "Zone", "kind": "animated", "position": vec(*origin), "size": [2, 8, 4],
                         "notes": f"slides in as the rider comes within {lead} m", "children": [deck]})

    # --- Scenery -------------------------------------------------------------------------

    def tree(self, x, z=6.0, height=3.0, crown=2.6):
        n = self._name("Tree")
        self.scenery(x, (0.5, height, 0.5), n + "Trunk", material="bark", z=z)
        g = self._ground_or_zero(x)
        self.box(x, g + height + crown / 2 - 0.4, (crown, crown, crown), n + "Crown", material="leaves",
                 tag="Untagged", z=z)

    def _ground_or_zero(self, x):
        try:
            return self.ground_y(x)
        except ValueError:
            return 0.0

    def fence(self, x0, x1, z=3.6, material="ramp_wood"):
        n = self._name("Fence")
        g = self._ground_or_zero((x0 + x1) / 2)
        self.box((x0 + x1) / 2, g + 0.8, (x1 - x0, 0.15, 0.1), n + "Rail", material=material, tag="Untagged", z=z)
        posts = max(2, int((x1 - x0) / 3) + 1)
        for i in range(posts):
            px = x0 + (x1 - x0) * i / (posts - 1)
            self.scenery(px, (0.2, 1.1, 0.2), f"{n}Post{i + 1}", material=material, z=z)

    def bales(self, x, z=4.2, count=2):
        n = self._name("HayBale")
        for i in range(count):
            self.scenery(x + (i % 2) * 0.2, (1.6, 1.2, 1.2), f"{n}_{i + 1}", material="crate", z=z,
                         y=self._ground_or_zero(x) + 0.6 + 1.2 * i - 0.05)

    def house(self, x, z=9.0, w=8.0, h=5.0, material="ramp_wood"):
        n = self._name("House")
        self.scenery(x, (w, h, 6), n, material=material, z=z)
        self.box(x, self._ground_or_zero(x) + h + 1.0, (w * 0.7, 2.0, 6.4), n + "Roof", material="stone",
                 tag="Untagged", z=z)

    def container(self, x, z=4.5, material="metal", y=None, rotation=None):
        n = self._name("Container")
        return self.scenery(x, (6, 2.6, 2.4), n, material=material, z=z, y=y, rotation=rotation)

    def crane(self, x, z=10.0, height=16.0):
        n = self._name("Crane")
        self.scenery(x, (1.2, height, 1.2), n + "Mast", material="hazard", z=z)
        self.box(x + 6, self._ground_or_zero(x) + height, (16, 0.8, 0.8), n + "Jib", material="hazard",
                 tag="Untagged", z=z)

    def palm(self, x, z=5.0, height=5.0):
        n = self._name("Palm")
        self.scenery(x, (0.4, height, 0.4), n + "Trunk", material="bark", z=z, rotation=(0, 0, 6))
        self.box(x - 0.4, self._ground_or_zero(x) + height, (3.2, 0.4, 3.2), n + "Leaves", material="leaves",
                 tag="Untagged", z=z, rotation=(0, 45, 0))

    def lighthouse(self, x, name="Lighthouse", z=9.0, height=14.0):
        """A lighthouse behind the track whose lamp starts turning as the
        rider passes."""
        g = self._ground_or_zero(x)
        base = min(g, 0.0) - 6.0
        lamp = {"name": name + "Lamp", "kind": "box", "position": vec(x, base + height + 0.8, z), "size": [7, 0.4, 0.4],
                "material": "metal", "animation": {"motion": "rotate", "axis": [0, 1, 0], "speed": 120}}
        tower = {"name": name + "Tower", "kind": "box", "tag": "Untagged", "position": vec(x, base + height / 2, z),
                 "size": vec(1.8, height, 1.8), "material": "stone"}
        band = {"name": name + "Band", "kind": "box", "tag": "Untagged", "position": vec(x, base + height * 0.6, z),
                "size": vec(1.9, 1.2, 1.9), "material": "bomb"}
        return self.scripted("animated", x - 6, name, [lamp, tower, band])

    def boat(self, x, z=10.0, name=None):
        """A boat riding the swell beside the track."""
        n = name or self._name("Boat")
        self.box(x, -5.5, (7, 1.4, 2.6), n, material="bomb", tag="Untagged", z=z,
                 animation={"motion": "slide", "offset": [0, 0.35, 0], "period": 3.2, "autostart": True})
        self.box(x - 1, -4.3, (2.4, 1.2, 1.8), n + "Cabin", material="metal", tag="Untagged", z=z,
                 animation={"motion": "slide", "offset": [0, 0.35, 0], "period": 3.2, "autostart": True})

    def sea_stack(self, x, z, height, width=4.0, name=None):
        """A rock standing out of the sea away from the track."""
        n = name or self._name("SeaStack")
        self.box(x, (height - 7) / 2, (width, height + 7, width * 0.8), n, material="ground_rock", tag="Untagged", z=z)

    def hut(self, x, z=5.5, stilts=False):
        """A beach hut behind the track; on stilts down into the sea beside a
        pier."""
        n = self._name("Hut")
        self.scenery(x, (3.5, 2.6, 2.5), n, material="ramp_wood", z=z)
        g = self._ground_or_zero(x)
        self.box(x, g + 3.0, (4.2, 0.5, 3.0), n + "Roof", material="bomb", tag="Untagged", z=z)
        if stilts:
            for k, (dx, dz) in enumerate(((-1.5, -1.0), (1.5, -1.0), (-1.5, 1.0), (1.5, 1.0))):
                self.box(x + dx, (g - 7.0) / 2, (0.3, g + 7.0, 0.3), f"{n}Stilt{k + 1}", material="ramp_wood",
                         tag="Untagged", z=z + dz)

    def posts(self, x0, x1, top, z=(-1.7, 1.7), spacing=6.0):
        """Pier posts under a deck from x0 to x1, down into the sea."""
        n = self._name("Posts")
        count = max(2, int((x1 - x0) / spacing) + 1)
        for i in range(count):
            px = x0 + 0.3 + (x1 - x0 - 0.6) * i / (count - 1)
            for k, pz in enumerate(z):
                self.box(px, (top - 0.4 - 6.5) / 2, (0.35, top - 0.4 + 6.5, 0.35), f"{n}_{i + 1}_{k + 1}",
                         material="ramp_wood", tag="Untagged", z=pz)

    def summary(self):
        """One line per piece with its x, for checking a layout by eye."""
        self.close()
        lines = [f"Level{self.number} \"{self.name}\""]
        for o in self.objects:
            if o["kind"] == "ground":
                pts = o["points"]
                lines.append(f"  ground {o['name']}: x {pts[0][0]} .. {pts[-1][0]}")
            elif o["kind"] not in ("box",) or o.get("tag") != "Untagged":
                lines.append(f"  {o['kind']} {o['name']}: x {o['position'][0]}")
        return "\n".join(lines)

    # --- Output ----------------------------------------------------------------------

    def json(self):
        self.close()
        head = {"format": 1, "name": self.name, "notes": self.notes, "look": self.look}
        if self.medals:
            head["medals"] = {"three": num(self.medals[0]), "two": num(self.medals[1]), "one": num(self.medals[2])}
        lines = ["{"]
        for key, value in head.items():
            lines.append(f"  {json.dumps(key)}: {json.dumps(value)},")
        lines.append('  "objects": [')
        body = []
        for o in self.objects:
            body.append(_object_text(o, "    "))
        lines.append(",\n".join(body))
        lines.append("  ]")
        lines.append("}")
        return "\n".join(lines) + "\n"


def _object_text(o, indent):
    flat = {k: v for k, v in o.items() if k != "children"}
    text = json.dumps(flat, separators=(", ", ": "))
    if "children" not in o:
        return indent + text
    inner = ",\n".join(_object_text(c, indent + "  ") for c in o["children"])
    return f'{indent}{text[:-1]}, "children": [\n{inner}\n{indent}]}}'
