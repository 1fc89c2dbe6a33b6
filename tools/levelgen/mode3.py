"""Mode 3, COASTLINE: harbours, piers, islands and cliffs over the sea,
levels 31 to 40.

The Game scene draws the sea at y = -6; every profile reaches down into it
and every gap has a crash zone at the water. The first two ride on the
throttle alone along the harbour and across low islands, with signs; then
mines on the jetties, short islets to land by easing off, ferry decks that
swing across the channels only for a moment, the dock's cargo hammer and
press, boat ramps cut steep, cliff drops and the widest reef gaps last.
Props: beach huts, palms, boats riding the swell, lighthouses, sea stacks
and harbour cranes."""

from course import SHORE, Level

ROCKS = {"ground": "ground_rock", "ramp": "ramp_wood", "block": "stone"}


def runout(lv, length=50):
    """The flat after the finish line, where the bike stops."""
    lv.flat(length - 15).slope(15, 2)


# --- Sections -------------------------------------------------------------------------


def hop(lv, width=6, lip=(6, 0.8), pier=None, name="Water", **ground):
    """A hop over open water from a lip; `pier` makes the far side a pier
    (True) or land (False), else as this side."""
    lv.slope(*lip)
    edge = lv.x
    options = dict(ground)
    if pier is not None:
        options["pier"] = pier
    lv.gap(width, dy=-lip[1], name=lv._name(name), **options)
    return edge


def islet(lv, gap1=9, length=12, gap2=12, lip=(5, 1.5), kick=(3, 1.0), name="Islet"):
    """A small islet between two channels that full speed overshoots: ease
    off to land on it, then its kicker clears the next channel."""
    lv.slope(*lip)
    edge = lv.x
    lv.gap(gap1, dy=-lip[1], name=lv._name(name))
    lv.flat(length - kick[0]).slope(*kick)
    lv.gap(gap2, dy=-kick[1], name=lv._name(name))
    return edge


def ferry(lv, before=55, after=60, width=9, name="Ferry", **ground):
    """A channel crossed on a ferry deck that slides in across it as the
    rider comes near, and out again."""
    lv.flat(before)
    x = lv.x
    lv.gap(width, name=lv._name(name + "Channel"), **ground)
    lv.flat(after)
    lv.slide_deck(x, x + width, lv.ground_y(x - 1), lv._name(name), lead=26, period=4.0)
    return x


def boat_ramp(lv, before=30, after=45):
    """A slipway cut steep that throws the bike nose-high."""
    return lv.kicker("Slipway", "ramp_wood", before, after)


def cargo(lv, lead=44, before=60, after=40):
    lv.flat(before + after)
    x = lv.x - after
    lv.hammer(x, lv._name("Cargo"), lead=lead, angle=70, period=3.0)
    return x


def dock_press(lv, before=60, after=40):
    lv.flat(before + after)
    x = lv.x - after
    lv.crusher(x, lv._name("DockPress"), lead=48, period=3.0)
    return x


# --- Scenery ---------------------------------------------------------------------------


def harbour(lv, xs, z=11.0):
    for i, x in enumerate(xs):
        lv.boat(x, z=z + (i % 3))


def beach(lv, xs):
    for i, x in enumerate(xs):
        if i % 2:
            lv.hut(x, z=5.5)
        else:
            lv.palm(x, z=5.0)


def stacks(lv, xs):
    for i, x in enumerate(xs):
        lv.sea_stack(x, 14 + (i % 3) * 4, 8 + (i % 4) * 3)


# --- Levels ----------------------------------------------------------------------------


def level31():
    lv = Level(31, "Sand Islands", "Mode 3, first level: from the beach over low sandy islands: signs "
               "for the sea (the gaps are open water), short hops, a plank bridge that collapses "
               "behind the rider and a lighthouse whose lamp starts turning as the rider passes. The "
               "throttle alone rides it.", look=SHORE, sea=True)
    lv.ground("Beach", -20, depth=10).flat(60)
    h1 = hop(lv, 6, name="Water")
    lv.flat(60)
    cp1 = lv.x - 25
    bridge = lv.x
    lv.gap(14, name="Island2")
    lv.flat(60).hill(20, 1.0).flat(20)
    light = lv.x - 20
    h2 = hop(lv, 7, name="Water")
    lv.flat(50)
    cp2 = lv.x - 20
    lv.flat(20)
    h3 = hop(lv, 6, name="Water")
    lv.flat(110)
    end = lv.x
    runout(lv)
    lv.start()
    lv.sign(10, "THE SEA:\nJUMP THE GAPS")
    lv.sign(h1 + 20, "FULL SPEED OFF\nEVERY LIP")
    lv.checkpoint(cp1, "CheckPoint1")
    lv.bridge(bridge, bridge + 14, lv.ground_y(bridge - 1), 4, name="PlankBridge")
    lv.lighthouse(light, z=12)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.removable(end - 45, "Driftwood", material="ramp_wood")
    lv.finish(end - 25)
    beach(lv, (-10, 30, h1 + 30, h2 + 20, h3 + 30, end))
    harbour(lv, (40, bridge + 5, h3 - 10))
    return lv


def level32():
    lv = Level(32, "Harbour Piers", "Mode 3: along the harbour piers: short hops between the piers, a "
               "gangway whose planks drop into the harbour behind the rider, a low kicker, a ferry "
               "that swings in across the last channel and a net across the last pier; still a ride "
               "for the throttle alone.", look=SHORE, sea=True)
    lv.ground("Beach", -20, depth=10).flat(50)
    lv.close()
    lv.ground("PierA", 30, pier=True).flat(56)
    hop(lv, 5, lip=(4, 0.5), name="PierB")
    lv.flat(60)
    hop(lv, 6, lip=(4, 0.6), name="PierB")
    lv.flat(70)
    cp1 = lv.x - 50
    gangway = lv.x
    lv.gap(12, name="PierC", pier=True)
    lv.flat(60)
    kick = lv.x - 35
    lv.flat(16)
    hop(lv, 5, lip=(4, 0.5), pier=False, name="Harbour", material="ground_sand")
    lv.flat(50)
    cp2 = lv.x - 30
    f = ferry(lv, before=40, after=60)
    lv.flat(40)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway - 1), 3, name="Gangway")
    lv.wedge(kick, 5, 1.0)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.sign(f - 20, "THE FERRY SWINGS IN\nAS YOU COME")
    lv.removable(end - 45, "FishingNet", material="ramp_wood")
    lv.finish(end - 25)
    lv.lighthouse(gangway + 120, z=12)
    harbour(lv, (20, 110, 200, f + 5, end))
    lv.hut(0)
    lv.hut(end - 10)
    return lv


def level33():
    lv = Level(33, "Lagoon Hop", "Mode 3: a string of low islands across a lagoon: hops from sandy lips, "
               "the coast's first mines washed up on the sand (hop them: a sign shows how), a palm that "
               "falls behind the rider and driftwood to ride through.", look=SHORE, sea=True)
    lv.ground("Shore", -20, depth=10).flat(70)
    islets = []
    for i, (width, length) in enumerate(((6, 70), (7, 80), (6, 90), (7, 100))):
        hop(lv, width, name="Lagoon")
        islets.append(lv.x)
        lv.flat(length).hill(20, 1.2).flat(10)
    hop(lv, 7, name="Lagoon")
    far = lv.x
    lv.flat(130)
    end = lv.x
    runout(lv)
    lv.start()
    lv.sign(islets[0] + 5, "MINES: HOP THEM\nWITH SPACE")
    lv.mine(islets[0] + 35, name="Mine1")
    lv.checkpoint(islets[0] + 55, "CheckPoint1")
    lv.mine(islets[1] + 40, name="Mine2")
    lv.scripted("falling", islets[1] + 75, "PalmFall", [
        {"name": "FallingPalm", "kind": "box", "position": [islets[1] + 66, 4.5, 3.4], "size": [0.5, 6, 0.5],
         "material": "ramp_wood", "rotation": [0, 0, 12], "physics": {"mass": 40}}])
    lv.checkpoint(islets[2] + 20, "CheckPoint2")
    lv.mine(islets[2] + 45, name="Mine3")
    lv.mine(islets[2] + 70, name="Mine4")
    lv.mine(islets[3] + 50, name="Mine6")
    lv.mine(far + 50, name="Mine5")
    lv.removable(far + 90, "Driftwood", material="ramp_wood")
    lv.finish(far + 110)
    lv.lighthouse(far + 20, z=14)
    beach(lv, (10, islets[0] + 15, islets[1] + 50, islets[2] + 20, far + 60, end))
    harbour(lv, (islets[0] - 5, islets[2] - 10))
    return lv


def level34():
    lv = Level(34, "Boardwalk", "Mode 3: the seaside boardwalk: its boards buckled into bumps, beach "
               "huts on stilts, a sign that swings overhead, the boardwalk's end that drops into the "
               "sea behind the rider, a short islet to land on gently and a jump to the island beyond.",
               look=SHORE, sea=True)
    lv.ground("Promenade", -20, depth=10).flat(50)
    lv.close()
    lv.ground("Boardwalk", 30, pier=True).flat(40).bumps(8, 0.3, 4).flat(60)
    end1 = lv.x
    lv.gap(16, name="BoardwalkEnd", pier=True)
    lv.flat(40)
    swing = lv.x
    lv.flat(40).bumps(5, 0.4, 5).flat(40)
    cp2 = lv.x - 30
    m = lv.mines(2, 26, before=25)
    lv.sign(lv.x - 5, "SHORT ISLET:\nEASE OFF THE GAS")
    islet(lv, 8, 12, 12, name="Islet")
    lv.flat(60)
    hop(lv, 6, lip=(4, 0.6), pier=True, name="PierWalk")
    lv.flat(40).bumps(6, 0.35, 5).flat(50)
    hop(lv, 6, lip=(4, 0.6), pier=False, name="Water", material="ground_sand")
    lv.flat(60)
    cp3 = lv.x - 30
    lv.flat(20)
    hop(lv, 16, lip=(6, 2.5), pier=False, name="Island", material="ground_sand")
    lv.flat(40).hill(30, 1.5).flat(80)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(end1 - 25, "CheckPoint1")
    lv.bridge(end1, end1 + 16, lv.ground_y(end1 - 1), 4, name="BrokenBoards")
    lv.hammer(swing + 20, "Sign", lead=8, clear=3.0, rod=2.5, angle=50, period=2.4)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(end - 50, "BeachFence", material="ramp_wood")
    lv.finish(end - 30)
    for x in (40, 80, 120, 150, end1 + 30, end1 + 80):
        lv.hut(x, z=5.0, stilts=True)
    beach(lv, (m + 30, cp3 + 40, end - 20))
    lv.boat(end1 + 8, z=11)
    return lv


def level35():
    lv = Level(35, "Sea Stacks", "Mode 3: rocky islets among sea stacks: a drop off a rock onto the beach "
               "below, a step-up jump, a dock crane's cargo swinging across the track (meet it at the "
               "right moment), mines behind a slipway cut steep and an islet to land on gently.",
               look=ROCKS, sea=True)
    lv.ground("RockA", -20, round=0.6, depth=10).flat(60).ease(25, 4).flat(20).to(0.6, -4).slope(20, -1.5)
    lv.flat(40)
    cp1 = lv.x - 20
    lv.slope(6, 2.5)
    lv.gap(12, dy=1.0, name="RockB", round=0.6)
    lv.flat(30)
    lv.seam("Dock", material="ramp_wood", round=0.3)
    c = cargo(lv, lead=44, before=70, after=40)
    lv.seam("RockC", material="ground_rock", round=0.6)
    lv.flat(30)
    cp2 = lv.x - 20
    k = boat_ramp(lv, before=30, after=25)
    m = lv.mines(2, 26, before=10)
    lv.flat(20)
    islet(lv, 9, 12, 12, name="StackIslet")
    lv.flat(50)
    hop(lv, 14, lip=(6, 2.0), name="Gully")
    lv.flat(50)
    m2 = lv.mines(2, 26, before=20)
    lv.flat(30)
    cp3 = lv.x - 25
    lv.ease(20, -3.5).flat(40).slope(6, 2.5)
    lv.gap(18, dy=-3, name="Beach", material="ground_sand")
    beach_x = lv.x
    lv.flat(110)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.finish(end - 30)
    stacks(lv, (20, 90, 170, 260, 350, 440, 540, 640))
    lv.crane(c, z=8, height=14)
    lv.lighthouse(beach_x + 60, z=12)
    beach(lv, (beach_x + 20, end))
    return lv


def level36():
    lv = Level(36, "Ferry Crossing", "Mode 3: channels crossed on ferry decks that swing in across the "
               "water only for a moment; between them a pier with mines behind its kickers, a gangway "
               "that drops behind the rider and islets to land on gently.", look=SHORE, sea=True)
    lv.ground("Quay", -20, depth=10).flat(85)
    cp1 = lv.x - 30
    f1 = ferry(lv, before=70, after=40, name="FerryA", pier=True)
    kicks = []
    for i in range(2):
        lv.flat(30)
        kicks.append(lv.x)
        lv.flat(6 + 10)
        lv.flat(30)
    gangway = lv.x
    lv.gap(12, name="PierEnd", pier=True)
    lv.flat(50)
    cp2 = lv.x - 30
    islet(lv, 9, 12, 12, name="Channel")
    lv.flat(40)
    f2 = ferry(lv, before=60, after=50, name="FerryB", pier=False, material="ground_sand")
    lv.flat(30)
    m0 = lv.mines(2, 26, before=25)
    hop(lv, 12, lip=(6, 2.0), name="Channel")
    lv.flat(60)
    f3 = ferry(lv, before=50, after=60, name="FerryC")
    lv.flat(40)
    cp3 = lv.x - 20
    m = lv.mines(2, 24, before=25, pair=True)
    islet(lv, 10, 13, 12, lip=(5, 1.8), name="Channel")
    lv.flat(80)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    for i, x in enumerate(kicks):
        lv.wedge(x, 6, 1.6, name=f"PierKicker{i + 1}")
        lv.mine(x + 14, name=f"PierMine{2 * i + 1}")
        lv.mine(x + 15.2, name=f"PierMine{2 * i + 2}")
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway - 1), 3, name="Gangway")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(end - 50, "QuayGate", material="hazard")
    lv.finish(end - 30)
    harbour(lv, (40, f1 + 4, gangway + 20, f2 + 5, end))
    lv.crane(60, z=10)
    lv.hut(f2 + 40)
    return lv


def level37():
    lv = Level(37, "Cliff Coast", "Mode 3: a coast of high cliffs: a drop off the cliff onto a landing "
               "slope, a pier at the cliff foot with mines, a climb back up where rocks come down onto "
               "the path (be past before they land), islets below the cliffs and a long jump across a "
               "cove.", look=ROCKS, sea=True)
    lv.ground("CliffTop", -20, y=4, round=0.7, depth=10).flat(70).slope(6, 1).to(0.6, -4).slope(25, -3).flat(20)
    lv.seam("CliffPier", material="ramp_wood", round=0.3)
    lv.flat(30)
    cp1 = lv.x - 20
    m1 = lv.mines(2, 24, before=20, after=20)
    lv.seam("CliffFoot", material="ground_rock", round=0.7)
    lv.flat(20).ease(40, 9).flat(60)
    rocks = lv.x - 55
    lv.flat(20)
    cp2 = lv.x - 10
    lv.flat(20)
    islet(lv, 9, 12, 12, name="CliffIslet")
    lv.flat(40)
    m0 = lv.mines(2, 24, before=20, pair=True)
    k = boat_ramp(lv, before=20, after=50)
    lv.slope(6, 3)
    cove = lv.x
    lv.gap(22, dy=-6, name="CoveSide")
    lv.slope(25, -3).flat(50)
    cp3 = lv.x - 15
    lv.flat(20)
    islet(lv, 10, 13, 12, lip=(5, 1.8), name="CoveIslet")
    lv.flat(40)
    m2 = lv.mines(2, 24, before=25, pair=True)
    lv.flat(20).ease(40, 7).flat(40)
    rocks2 = lv.x - 45
    lv.flat(20)
    islet(lv, 9, 12, 12, name="CoveIslet")
    lv.flat(50)
    cp4 = lv.x - 20
    lv.ease(30, -3).flat(20).slope(6, 2)
    lv.gap(16, dy=-2, name="Headland")
    last = lv.x
    lv.flat(100)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.drop_ahead(rocks, "RockSlide", dx=12, height=8, size=(2.0, 1.6, 2.0), mass=150, material="stone")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.drop_ahead(rocks2, "RockSlide", dx=12, height=8, size=(2.0, 1.6, 2.0), mass=150, material="stone")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.removable(last + 40, "Wreckage", material="ramp_wood")
    lv.finish(last + 65)
    for x, w, h in ((10, 14, 12), (120, 16, 18), (230, 12, 20), (330, 18, 14), (430, 14, 10), (560, 16, 16),
                    (680, 14, 12)):
        lv.scenery(x, (w, h + 6, 4), f"CliffFace{x}", material="stone", z=9, y=(h + 6) / 2 - 6)
    lv.sea_stack(cove + 10, 14, 12)
    lv.lighthouse(last + 20, z=12)
    lv.boat(cp1 + 20, z=10)
    return lv


def level38():
    lv = Level(38, "Stormy Jetty", "Mode 3: narrow jetties in a storm: jumps from jetty to jetty, short "
               "jetties to land on gently, mines on the long ones, a gangway that drops away, a cargo "
               "hammer and a dock press to time, and a slipway cut steep.", look=SHORE, sea=True)
    lv.ground("Harbour", -20, depth=10).flat(90)
    jetties = []
    for i, length in enumerate((40, 70)):
        hop(lv, 18, lip=(6, 2.5), pier=True, name="Jetty")
        jetties.append(lv.x)
        lv.flat(length)
    cp1 = lv.x - 30
    islet(lv, 9, 12, 12, name="Jetty")
    lv.flat(30)
    c = cargo(lv, lead=44, before=60)
    cp2 = lv.x - 20
    m = lv.mines(2, 24, before=25, pair=True)
    islet(lv, 10, 13, 12, lip=(5, 1.8), name="Jetty")
    lv.flat(40)
    p = dock_press(lv, before=60)
    gangway = lv.x
    lv.gap(12, name="Quay", pier=False, material="ground_sand")
    lv.flat(40)
    cp3 = lv.x - 10
    k = boat_ramp(lv, before=30)
    m2 = lv.mines(3, 22, before=20)
    lv.flat(20)
    for i in range(2):
        hop(lv, 18, lip=(6, 2.5), pier=True, name="Jetty")
        lv.flat(50)
    cp4 = lv.x - 20
    lv.flat(20)
    islet(lv, 11, 13, 12, lip=(5, 2.0), name="Jetty")
    lv.flat(40)
    c2 = cargo(lv, lead=8, before=50)
    lv.flat(60)
    end = lv.x
    runout(lv)
    lv.start()
    lv.mine(jetties[1] + 20, name="JettyMine")
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway - 1), 3, name="Gangway")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.finish(end - 30)
    harbour(lv, (30, jetties[0] + 10, c, p + 20, c2, end))
    lv.lighthouse(gangway + 80, z=13)
    return lv


def level39():
    lv = Level(39, "Reef Run", "Mode 3: across the reef from islet to islet: the widest gaps of the coast "
               "from steep lips, islets so short that only the right speed lands them, mines on the "
               "sand, a ferry deck to catch and a last drop to the beach.", look=SHORE, sea=True)
    lv.ground("ReefStart", -20, depth=10).flat(90).slope(7, 3.5)
    reefs = []
    for i, (width, length, lip, drop) in enumerate(((24, 50, (8, 4), 3.5), (26, 60, (6, 3), 4))):
        lv.gap(width, dy=-drop, name=f"Reef{i + 1}")
        reefs.append(lv.x)
        lv.flat(length).slope(*lip)
    lv.gap(22, dy=-3.5, name="Lagoon")
    lagoon = lv.x
    lv.flat(50)
    cp2 = lv.x - 20
    islet(lv, 10, 13, 12, lip=(5, 1.8), name="ReefIslet")
    lv.flat(40)
    m = lv.mines(2, 24, before=25, pair=True)
    f = ferry(lv, before=40, after=50)
    cp3 = lv.x - 10
    lv.flat(20)
    islet(lv, 11, 13, 12, lip=(5, 2.0), name="ReefIslet")
    lv.flat(40)
    k = boat_ramp(lv, before=20)
    islet(lv, 9, 12, 12, name="ReefIslet")
    lv.flat(40).slope(7, 3.5)
    lv.gap(24, dy=-3.5, name="OuterReef")
    lv.flat(50)
    cp4 = lv.x - 20
    m3 = lv.mines(3, 22, before=20, pair=True)
    islet(lv, 10, 13, 12, lip=(5, 1.8), name="ReefIslet")
    lv.flat(40)
    f2 = ferry(lv, before=40, after=50, name="FerryB")
    lv.flat(30)
    islet(lv, 11, 13, 12, lip=(5, 2.0), name="ReefIslet")
    lv.flat(40).slope(6, 2.5)
    last = lv.x
    lv.gap(18, dy=-5.5, name="Beach")
    lv.slope(18, -2).flat(100)
    end = lv.x
    runout(lv)
    lv.start()
    lv.mine(reefs[0] + 30, name="ReefMine1")
    lv.checkpoint(reefs[1] + 14, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.removable(end - 60, "Driftwood", material="ramp_wood")
    lv.finish(end - 40)
    stacks(lv, (30, reefs[0] + 20, reefs[1] + 10, lagoon + 50, f + 30, last))
    beach(lv, (reefs[0] + 25, reefs[1] + 40, lagoon + 60, last + 50, end))
    return lv


def level40():
    lv = Level(40, "Lighthouse Point", "Mode 3, the last ride of the coast: harbour piers and a falling "
               "gangway, a cliff drop, ferry decks, jetties with mines, the cargo hammer and the press, "
               "islets to land just right, the reef's wide gaps and the finish under the lighthouse "
               "on the point.", look=SHORE, sea=True)
    lv.ground("Harbour", -20, depth=10).flat(50)
    lv.close()
    lv.ground("PierA", 30, pier=True).flat(60)
    gangway = lv.x
    lv.gap(12, name="PierB", pier=True)
    lv.flat(20)
    cp1 = lv.x - 10
    f1 = ferry(lv, before=60, after=40, name="FerryA", pier=False, material="ground_rock", round=0.7)
    lv.flat(20).ease(30, 6).flat(20).to(0.6, -4).slope(20, -2).flat(30)
    cp2 = lv.x - 15
    lv.slope(6, 2.5)
    jetties = []
    for i, length in enumerate((50, 40)):
        lv.gap(18, dy=-2.5, name=f"Jetty{i + 1}", pier=True)
        jetties.append(lv.x)
        lv.flat(length).slope(6, 2.5)
    lv.gap(18, dy=-2.5, name="Breakwater", pier=True)
    lv.flat(40)
    islet(lv, 10, 13, 12, lip=(5, 1.8), name="JettyEnd")
    lv.flat(30)
    c = cargo(lv, lead=8, before=50)
    p = dock_press(lv, before=60)
    cp3 = lv.x - 10
    m = lv.mines(3, 22, before=25, pair=True)
    islet(lv, 11, 13, 12, lip=(5, 2.0), name="Breakwater")
    lv.flat(40)
    k = boat_ramp(lv, before=20)
    f2 = ferry(lv, before=40, after=50, name="FerryB")
    cp4 = lv.x - 10
    lv.flat(20)
    islet(lv, 9, 12, 12, name="Reef")
    lv.flat(40)
    m2 = lv.mines(2, 24, before=20, pair=True)
    lv.slope(7, 3.5)
    lv.gap(24, dy=-3.5, name="OuterReef")
    lv.flat(50)
    cp5 = lv.x - 20
    lv.flat(20)
    islet(lv, 10, 13, 12, lip=(5, 1.8), name="Reef")
    lv.flat(40).slope(7, 3.5)
    reef = lv.x
    lv.gap(24, dy=-3.5, name="LighthousePoint", material="ground_sand")
    lv.flat(90)
    end = lv.x
    runout(lv)
    lv.start()
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway - 1), 3, name="Gangway")
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.mine(jetties[0] + 30, name="JettyMine")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.checkpoint(cp5, "CheckPoint5")
    lv.finish(reef + 50)
    lv.lighthouse(reef + 55, z=10, height=18)
    harbour(lv, (10, gangway + 6, f1 + 4, c + 30, f2 + 5))
    stacks(lv, (jetties[0] + 15, reef + 10))
    return lv


LEVELS = {n: f for n, f in ((31, level31), (32, level32), (33, level33), (34, level34), (35, level35),
                            (36, level36), (37, level37), (38, level38), (39, level39), (40, level40))}
