"""Mode 3, COASTLINE: piers, islands and gaps over the sea, levels 32 to 40
(level 31 is written by hand). The Game scene draws the sea at y = -6; every
profile reaches down into it and every gap has a crash zone at the water.
Harbour piers and low islands first; cliffs, narrow jetties with mines,
ferries to time and the widest reef gaps last."""

from course import SHORE, Level

ROCKS = {"ground": "ground_rock", "ramp": "ramp_wood", "block": "stone"}


def runout(lv, length=50):
    """The flat after the finish line, where the bike stops."""
    lv.flat(length - 15).slope(15, 2)


def level32():
    lv = Level(32, "Harbour Piers", "Mode 3: along the harbour piers: short hops between the piers, "
               "a gangway whose planks drop into the harbour behind the rider, a low kicker and a "
               "net across the last pier.", look=SHORE, sea=True)
    lv.ground("Beach", -20).flat(50)
    lv.close()
    lv.ground("PierA", 30, pier=True).flat(56).slope(4, 0.5)
    lv.gap(5, dy=-0.5, name="PierB", pier=True)
    lv.flat(80)
    gangway = lv.x
    lv.gap(12, name="PierC", pier=True)
    lv.flat(76).slope(4, 0.5)
    lv.gap(5, dy=-0.5, name="Harbour", pier=False, material="ground_sand")
    lv.flat(120)
    runout(lv)
    lv.start()
    lv.checkpoint(130, "CheckPoint1")
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway), 3, name="Gangway")
    lv.wedge(gangway + 40, 5, 1.0)
    lv.checkpoint(gangway + 100, "CheckPoint2")
    lv.removable(gangway + 140, "FishingNet", material="ramp_wood")
    lv.finish(gangway + 165)
    lv.lighthouse(gangway + 120, z=12)
    for x, z in ((20, 12), (110, 9), (200, 11), (300, 10)):
        lv.boat(x, z=z)
    lv.hut(0)
    lv.hut(gangway + 150)
    return lv


def level33():
    lv = Level(33, "Lagoon Hop", "Mode 3: a string of low islands across a lagoon: small hops "
               "from sandy lips, a kicker, a palm that falls behind the rider and driftwood to ride "
               "through.", look=SHORE, sea=True)
    lv.ground("Shore", -20).flat(70).slope(6, 0.8)
    hops = []
    for i, (width, length) in enumerate(((6, 60), (7, 70), (6, 80))):
        lv.gap(width, dy=-0.8, name=f"Islet{i + 1}")
        hops.append(lv.x)
        lv.flat(length).hill(20, 1.2).flat(10).slope(6, 0.8)
    lv.gap(7, dy=-0.8, name="FarShore")
    far = lv.x
    lv.flat(120)
    runout(lv)
    lv.start()
    lv.checkpoint(hops[0] + 30, "CheckPoint1")
    lv.wedge(hops[1] + 30, 5, 1.0)
    lv.scripted("falling", hops[1] + 75, "PalmFall", [
        {"name": "FallingPalm", "kind": "box", "position": [hops[1] + 66, 4.5, 3.4], "size": [0.5, 6, 0.5],
         "material": "ramp_wood", "rotation": [0, 0, 12], "physics": {"mass": 40}}])
    lv.checkpoint(hops[2] + 40, "CheckPoint2")
    lv.removable(far + 40, "Driftwood", material="ramp_wood")
    lv.finish(far + 70)
    lv.lighthouse(far + 20, z=14)
    for x in (10, hops[0] + 15, hops[1] + 50, hops[2] + 20, far + 90):
        lv.palm(x, z=5)
    lv.boat(hops[0] - 5, z=12)
    lv.boat(hops[2] - 10, z=9)
    return lv


def level34():
    lv = Level(34, "Boardwalk", "Mode 3: the seaside boardwalk: its boards buckled into bumps, beach "
               "huts, a sign that swings overhead, the boardwalk's end that drops into the sea behind "
               "the rider and a jump to the island beyond.", look=SHORE, sea=True)
    lv.ground("Promenade", -20).flat(50)
    lv.close()
    lv.ground("Boardwalk", 30, pier=True).flat(40).bumps(8, 0.3, 4).flat(60)
    end1 = lv.x
    lv.gap(16, name="BoardwalkEnd", pier=True)
    lv.flat(50).bumps(5, 0.4, 5).flat(40).slope(6, 2.5)
    jump = lv.x
    lv.gap(16, dy=-2.5, name="Island", pier=False, material="ground_sand")
    lv.flat(40).hill(30, 1.5).flat(95)
    runout(lv)
    lv.start()
    lv.checkpoint(end1 - 25, "CheckPoint1")
    lv.bridge(end1, end1 + 16, lv.ground_y(end1), 4, name="BrokenBoards")
    lv.hammer(end1 + 60, "Sign", lead=8, clear=3.0, rod=2.5, angle=50, period=2.4)
    lv.checkpoint(jump + 40, "CheckPoint2")
    lv.removable(jump + 120, "BeachFence", material="ramp_wood")
    lv.finish(jump + 150)
    for x in (40, 80, 120, 150, end1 + 30, end1 + 80):
        lv.hut(x, z=5.0, stilts=True)
    for x in (jump + 20, jump + 70, jump + 130):
        lv.palm(x, z=5.5)
    lv.boat(end1 + 8, z=11)
    return lv


def level35():
    lv = Level(35, "Sea Stacks", "Mode 3: rocky islets among sea stacks: a drop off a rock onto the "
               "beach below, a step-up jump, a dock crane's cargo swinging across the track (meet it "
               "at the right moment) and mines behind a kicker.", look=ROCKS, sea=True)
    lv.ground("RockA", -20, round=0.6).flat(60).ease(25, 4).flat(20).to(1, -4).slope(20, -1.5).flat(40)
    cp1 = lv.x - 20
    lv.slope(6, 2.5)
    lv.gap(12, dy=1.0, name="RockB", round=0.6)
    lv.flat(30)
    lv.seam("Dock", material="ramp_wood", round=0.3)
    lv.flat(90)
    crane = lv.x - 50
    lv.seam("RockC", material="ground_rock", round=0.6)
    lv.flat(60).ease(20, -3.5).flat(60)
    kicker = lv.x - 55
    lv.slope(6, 2.5)
    lv.gap(18, dy=-3, name="Beach", material="ground_sand")
    beach = lv.x
    lv.flat(120)
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.hammer(crane, "Cargo", lead=44, angle=70, period=3.0)
    lv.checkpoint(crane + 70, "CheckPoint2")
    lv.wedge(kicker, 6, 1.8)
    lv.bomb(kicker + 18, size=(0.9, 0.5, 0.9))
    lv.bomb(kicker + 20.5, size=(0.9, 0.5, 0.9))
    lv.checkpoint(beach + 30, "CheckPoint3")
    lv.finish(beach + 85)
    for x, z, h in ((20, 16, 14), (90, 22, 20), (170, 14, 10), (260, 20, 18), (350, 15, 12), (440, 24, 22)):
        lv.sea_stack(x, z, h)
    lv.crane(crane, z=8, height=14)
    lv.lighthouse(beach + 60, z=12)
    return lv


def level36():
    lv = Level(36, "Ferry Crossing", "Mode 3: two channels crossed on ferry decks that swing in across "
               "the water only for a moment; between them a pier with mines behind its kickers and a "
               "gangway that drops behind the rider.", look=SHORE, sea=True)
    lv.ground("Quay", -20).flat(150)
    ferry1 = lv.x
    lv.gap(9, name="Pier", pier=True)
    lv.flat(170)
    gangway = lv.x
    lv.gap(12, name="PierEnd", pier=True)
    lv.flat(70)
    ferry2 = lv.x
    lv.gap(10, name="FarQuay", pier=False, material="ground_sand")
    lv.flat(130)
    runout(lv)
    lv.start()
    lv.checkpoint(ferry1 - 60, "CheckPoint1")
    lv.slide_deck(ferry1, ferry1 + 9, lv.ground_y(ferry1), "FerryA", lead=26, period=4.0)
    for i, x in enumerate((ferry1 + 40, ferry1 + 95)):
        lv.wedge(x, 6, 1.6, name=f"PierKicker{i + 1}")
        lv.bomb(x + 16, size=(0.9, 0.5, 0.9), name=f"Mine{2 * i + 1}")
        lv.bomb(x + 18.5, size=(0.9, 0.5, 0.9), name=f"Mine{2 * i + 2}")
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway), 3, name="Gangway")
    lv.checkpoint(ferry2 - 55, "CheckPoint2")
    lv.slide_deck(ferry2, ferry2 + 10, lv.ground_y(ferry2), "FerryB", lead=32, period=5.0)
    lv.removable(ferry2 + 70, "QuayGate", material="hazard")
    lv.finish(ferry2 + 100)
    for x, z in ((40, 12), (ferry1 + 4, 13), (ferry1 + 130, 10), (ferry2 + 5, 14)):
        lv.boat(x, z=z)
    lv.crane(60, z=10)
    lv.hut(ferry2 + 40)
    return lv


def level37():
    lv = Level(37, "Cliff Coast", "Mode 3: a coast of high cliffs: a drop off the cliff onto a landing "
               "slope, a pier at the cliff foot, a climb back up where rocks come down onto the path "
               "(be past before they land) and a long jump across a cove.", look=ROCKS, sea=True)
    lv.ground("CliffTop", -20, y=4, round=0.7).flat(70).slope(6, 1).to(1, -4).slope(25, -3).flat(20)
    lv.seam("CliffPier", material="ramp_wood", round=0.3)
    lv.flat(60)
    cp1 = lv.x - 30
    lv.seam("CliffFoot", material="ground_rock", round=0.7)
    lv.flat(20).ease(40, 9).flat(60)
    rocks = lv.x - 55
    lv.slope(6, 3)
    cove = lv.x
    lv.gap(22, dy=-6, name="CoveSide")
    lv.slope(25, -3).flat(50)
    cp3 = lv.x - 15
    lv.ease(30, -3).flat(20).slope(6, 2)
    lv.gap(16, dy=-2, name="Headland")
    last = lv.x
    lv.flat(100)
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.drop_ahead(rocks, "RockSlide", dx=12, height=8, size=(2.0, 1.6, 2.0), mass=150, material="stone")
    lv.checkpoint(cove - 30, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(last + 40, "Wreckage", material="ramp_wood")
    lv.finish(last + 65)
    for x, w, h in ((10, 14, 12), (120, 16, 18), (230, 12, 20), (330, 18, 14), (430, 14, 10)):
        lv.scenery(x, (w, h + 6, 4), f"CliffFace{x}", material="stone", z=9, y=(h + 6) / 2 - 6)
    lv.sea_stack(cove + 10, 14, 12)
    lv.lighthouse(last + 20, z=12)
    lv.boat(cp1 + 20, z=10)
    return lv


def level38():
    lv = Level(38, "Stormy Jetty", "Mode 3: narrow jetties in a storm: jump from jetty to jetty with a "
               "mine at the near end of each for a short landing, a gangway that drops away, a cargo "
               "hammer and a dock press to time.", look=SHORE, sea=True)
    lv.ground("Harbour", -20).flat(90).slope(6, 2.5)
    jetties = []
    for i, length in enumerate((36, 70, 36)):
        lv.gap(18, dy=-2.5, name=f"Jetty{i + 1}", pier=True)
        jetties.append(lv.x)
        lv.flat(length).slope(6, 2.5)
    lv.gap(18, dy=-2.5, name="Breakwater", pier=True)
    bw = lv.x
    lv.flat(110)
    gangway = lv.x
    lv.gap(12, name="Quay", pier=False, material="ground_sand")
    lv.flat(140)
    runout(lv)
    lv.start()
    for i, x in enumerate(jetties):
        lv.bomb(x + 1.5, size=(0.9, 0.5, 0.9), name=f"JettyMine{i + 1}")
    lv.checkpoint(jetties[1] + 14, "CheckPoint1")
    lv.hammer(jetties[1] + 60, "Cargo", lead=44, angle=70, period=3.0)
    lv.checkpoint(bw + 25, "CheckPoint2")
    lv.crusher(bw + 90, "DockPress", lead=48, period=3.0)
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway), 3, name="Gangway")
    lv.checkpoint(gangway + 45, "CheckPoint3")
    lv.finish(gangway + 110)
    for x, z in ((30, 12), (jetties[0] + 10, 9), (jetties[2] - 10, 13), (bw + 40, 10)):
        lv.boat(x, z=z)
    lv.lighthouse(gangway + 80, z=13)
    return lv


def level39():
    lv = Level(39, "Reef Run", "Mode 3: across the reef from islet to islet: the widest gaps of the "
               "coast from steep lips, narrow landings with mines for a short jump, a ferry deck to "
               "catch and a last drop to the beach.", look=SHORE, sea=True)
    lv.ground("ReefStart", -20).flat(90).slope(7, 3.5)
    islets = []
    for i, (width, length, lip, drop) in enumerate(((24, 40, (8, 4), 3.5), (26, 60, (6, 3), 4),
                                                   (22, 40, (7, 3.5), 3))):
        lv.gap(width, dy=-drop, name=f"Islet{i + 1}")
        islets.append(lv.x)
        lv.flat(length).slope(*lip)
    lv.gap(22, dy=-3.5, name="Lagoon")
    lagoon = lv.x
    lv.flat(90)
    ferry = lv.x
    lv.gap(9, name="Sandbar")
    lv.flat(50).slope(6, 2.5)
    last = lv.x
    lv.gap(18, dy=-5.5, name="Beach")
    lv.slope(18, -2).flat(90)
    runout(lv)
    lv.start()
    for i, x in enumerate(islets):
        lv.bomb(x + 1.5, size=(0.9, 0.5, 0.9), name=f"ReefMine{i + 1}")
    lv.checkpoint(islets[1] + 14, "CheckPoint1")
    lv.checkpoint(lagoon + 25, "CheckPoint2")
    lv.slide_deck(ferry, ferry + 9, lv.ground_y(ferry), "Ferry", lead=26, period=4.0)
    lv.checkpoint(last + 40, "CheckPoint3")
    lv.removable(last + 70, "Driftwood", material="ramp_wood")
    lv.finish(last + 95)
    for x, z, h in ((30, 18, 8), (islets[0] + 20, 20, 12), (islets[2] + 10, 16, 9), (lagoon + 50, 22, 14)):
        lv.sea_stack(x, z, h)
    for x in (islets[0] + 25, islets[1] + 40, lagoon + 60, last + 50):
        lv.palm(x, z=4.5)
    return lv


def level40():
    lv = Level(40, "Lighthouse Point", "Mode 3, the last ride of the coast: harbour piers and a falling "
               "gangway, a cliff drop, a ferry deck, jetties with mines, the cargo hammer and the "
               "press, the reef's wide gaps and the finish under the lighthouse on the point.",
               look=SHORE, sea=True)
    lv.ground("Harbour", -20).flat(50)
    lv.close()
    lv.ground("PierA", 30, pier=True).flat(60)
    gangway = lv.x
    lv.gap(12, name="PierB", pier=True)
    lv.flat(50)
    ferry = lv.x
    lv.gap(9, name="Point", pier=False, material="ground_rock", round=0.7)
    lv.flat(40).ease(30, 6).flat(20).to(1, -4).slope(20, -2).flat(30)
    cp2 = lv.x - 15
    lv.slope(6, 2.5)
    jetties = []
    for i, length in enumerate((36, 36)):
        lv.gap(18, dy=-2.5, name=f"Jetty{i + 1}", pier=True)
        jetties.append(lv.x)
        lv.flat(length).slope(6, 2.5)
    lv.gap(18, dy=-2.5, name="Breakwater", pier=True)
    bw = lv.x
    lv.flat(120).slope(7, 3.5)
    reef = lv.x
    lv.gap(24, dy=-3.5, name="LighthousePoint", material="ground_sand")
    lv.flat(90)
    runout(lv)
    lv.start()
    lv.bridge(gangway, gangway + 12, lv.ground_y(gangway), 3, name="Gangway")
    lv.checkpoint(ferry - 35, "CheckPoint1")
    lv.slide_deck(ferry, ferry + 9, lv.ground_y(ferry), "Ferry", lead=26, period=4.0)
    lv.checkpoint(cp2, "CheckPoint2")
    for i, x in enumerate(jetties):
        lv.bomb(x + 1.5, size=(0.9, 0.5, 0.9), name=f"JettyMine{i + 1}")
    lv.hammer(bw + 25, "Cargo", lead=8, angle=70, period=3.0)
    lv.crusher(bw + 95, "DockPress", lead=48, period=3.0)
    lv.checkpoint(bw + 45, "CheckPoint3")
    lv.finish(reef + 50)
    lv.lighthouse(reef + 55, z=10, height=18)
    for x, z in ((10, 12), (gangway + 6, 10), (ferry + 4, 13), (bw + 30, 11)):
        lv.boat(x, z=z)
    for x, z, h in ((jetties[0] + 15, 18, 10), (reef + 10, 16, 8)):
        lv.sea_stack(x, z, h)
    return lv


LEVELS = {n: f for n, f in ((32, level32), (33, level33), (34, level34), (35, level35), (36, level36),
                            (37, level37), (38, level38), (39, level39), (40, level40))}
