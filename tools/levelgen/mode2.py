"""Mode 2, STUNT PARK: parks and scrap yards, levels 17 to 30 (level 16 is
written by hand). Ramps, funboxes and containers to ride over first; then
hammers, presses and sliding decks to time, barrels to clear and scrap
heaps to climb, all at once in the last yards."""

from course import YARD, Level

SCRAP = {"ground": "ground_rock", "ramp": "metal", "block": "metal"}


def runout(lv, length=50):
    """The flat after the finish line, where the bike stops."""
    lv.flat(length - 15).slope(15, 2)


def level17():
    lv = Level(17, "Container Park", "Mode 2: ride up onto rows of shipping containers and down "
               "again, hop a ditch, pass under a hammer that swings high overhead, and break "
               "through the yard gate.", look=YARD)
    lv.ground("Yard", -20).flat(290).slope(6, 0.8)
    lv.gap(6, dy=-0.8, name="BackYard")
    lv.flat(140)
    runout(lv)
    lv.start()
    end = lv.funbox(50, 14, 36, 14, 2.0, "StackA", material="metal")
    lv.checkpoint(end + 25, "CheckPoint1")
    end = lv.funbox(end + 55, 14, 40, 14, 2.0, "StackB", material="hazard")
    lv.hammer(end + 35, "Hammer", lead=8, clear=3.2, rod=3.0, angle=50, period=2.4)
    lv.checkpoint(320, "CheckPoint2")
    lv.removable(370, "YardGate", material="hazard")
    lv.finish(400)
    for x in (20, 110, 180, 260, 350):
        lv.container(x, z=4.6, material="metal" if x % 20 else "hazard")
    lv.container(180, z=4.6, y=3.9, material="hazard")
    lv.crane(220, z=12)
    return lv


def level18():
    lv = Level(18, "Funbox Alley", "Mode 2: a skate-park alley of funboxes, a spine ramp, a step "
               "over a ditch and a crate that drops from a gantry behind the rider.", look=YARD)
    lv.ground("Alley", -20).flat(260).slope(6, 1)
    lv.gap(6, dy=-1, name="FarAlley")
    lv.flat(160)
    runout(lv)
    lv.start()
    end = lv.funbox(40, 10, 16, 10, 1.2, "Funbox1")
    end = lv.funbox(end + 30, 12, 24, 12, 1.6, "Funbox2")
    lv.checkpoint(end + 20, "CheckPoint1")
    # A spine: up and straight down again.
    lv.wedge(end + 45, 10, 1.4, name="SpineUp")
    lv.wedge(end + 55, 10, 1.4, name="SpineDown", down=True)
    lv.scripted("falling", 300, "CrateDrop", [
        {"name": "DropCrate", "kind": "box", "position": [292, 7, 0], "size": [1.5, 1.5, 1.5],
         "material": "crate", "physics": {"mass": 60}}])
    lv.checkpoint(330, "CheckPoint2")
    lv.funbox(360, 12, 20, 12, 1.5, "Funbox3")
    lv.removable(425, "AlleyGate", material="hazard")
    lv.finish(450)
    for x in (10, 90, 160, 250, 320, 400):
        lv.container(x, z=4.8, material="hazard" if x % 3 else "metal")
    lv.box(292, 7.6, (2, 0.3, 7.4), "Gantry", material="metal", tag="Untagged")
    for z in (-3.6, 3.6):
        lv.box(292, 3.8, (0.3, 7.6, 0.3), f"GantryLeg{'Near' if z < 0 else 'Far'}", material="metal",
               tag="Untagged", z=z)
    return lv


def level19():
    lv = Level(19, "Tyre Yard", "Mode 2: a yard of old tyres: a field of tyre bumps, a kicker over two "
               "barrels, the yard's first press (it starts pounding as the rider comes near), a ditch "
               "and a second bump field.", look=YARD)
    lv.ground("TyreYard", -20).flat(60).bumps(6, 0.6, 6).flat(165).slope(6, 2)
    ditch = lv.x
    lv.gap(12, dy=-2, name="FarYard")
    lv.flat(40).bumps(5, 0.7, 7).flat(40).hill(40, 2.5).flat(90)
    runout(lv)
    lv.start()
    lv.wedge(100, 6, 1.8)
    lv.bomb(117)
    lv.bomb(119.5)
    lv.checkpoint(145, "CheckPoint1")
    lv.crusher(200, "Press", lead=48, period=3.0)
    lv.checkpoint(ditch + 40, "CheckPoint2")
    lv.removable(lv.x - 55, "TyreGate", material="hazard")
    lv.finish(lv.x - 35)
    for x in (15, 70, 160, 230, 310, 380):
        for k in range(3):
            lv.scenery(x + k * 1.3, (1.2, 0.5, 1.2), f"Tyres{x}_{k}", material="stone", z=4.2,
                       y=lv._ground_or_zero(x) + 0.25 + 0.5 * (k % 2))
    lv.container(120, z=5)
    lv.crane(260, z=12)
    return lv


def level20():
    lv = Level(20, "Hammer Alley", "Mode 2: two hammers swing across the lane: the first starts as "
               "the rider reaches it and swings clear, the second must be met at the right moment; "
               "a container funbox, a pit with a lip and a crate that drops behind the rider.", look=YARD)
    lv.ground("Alley", -20).flat(330).slope(6, 2.5)
    pit = lv.x
    lv.gap(18, dy=-2.5, name="FarAlley")
    lv.flat(150)
    runout(lv)
    lv.start()
    lv.hammer(90, "HammerA", lead=8, angle=70, period=3.0)
    lv.checkpoint(120, "CheckPoint1")
    end = lv.funbox(150, 10, 30, 10, 2.2, "Boxes", material="metal")
    lv.hammer(end + 70, "HammerB", lead=44, angle=70, period=3.0)
    lv.checkpoint(pit + 40, "CheckPoint2")
    lv.rockfall(pit + 70, "CrateDrop", dx=-8, height=7, size=1.5, mass=60, material="crate")
    lv.removable(pit + 110, "AlleyGate", material="hazard")
    lv.finish(pit + 135)
    for x in (30, 130, 260, 300, 400):
        lv.container(x, z=4.6, material="hazard" if x % 20 else "metal")
    return lv


def level21():
    lv = Level(21, "Scrap Heaps", "Mode 2: over the scrap heaps: climbs and drops, a wrecking ball "
               "with a barrel for a head that swings at wheel height, a flight of steps and a long "
               "jump from the top of the last heap.", look=SCRAP)
    lv.ground("Heaps", -20, round=0.6).flat(50).ease(25, 6).flat(12).to(1, -5).slope(20, -1).flat(50)
    ball = lv.x - 10
    lv.flat(40).ease(30, 5).flat(10).slope(15, -5).flat(40).stairs(5, 0.5, 5).flat(30)
    cp2 = lv.x - 20
    lv.ease(30, 5).flat(15).slope(5, 2)
    lv.gap(18, dy=-4, name="YardFloor")
    lv.slope(30, -6.5).flat(80)
    runout(lv)
    lv.start()
    lv.checkpoint(ball - 30, "CheckPoint1")
    lv.hammer(ball, "Ball", lead=8, angle=70, period=3.0, bomb=True, clear=0.1, head=0.9)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.rockfall(lv.x - 90, "ScrapFall", dx=-10, height=8, size=1.3, mass=70, material="metal")
    lv.finish(lv.x - 70)
    for x in (10, 90, 170, 250, 330):
        lv.scenery(x, (8, 4 + (x % 3), 3), f"ScrapPile{x}", material="metal", z=8, rotation=(0, 0, 8))
    lv.crane(200, z=13)
    return lv


def level22():
    lv = Level(22, "Crane Works", "Mode 2: under the cranes: a deck that a crane swings in across a "
               "pit (be there when it is), a container that drops from a hook behind the rider, a "
               "hammer to time and a funbox.", look=YARD)
    lv.ground("Works", -20).flat(160)
    deck = lv.x
    lv.gap(9, name="WorksEast")
    lv.flat(160).slope(6, 2.5)
    pit = lv.x
    lv.gap(16, dy=-2.5, name="WorksFar")
    lv.flat(150)
    runout(lv)
    lv.start()
    lv.checkpoint(deck - 60, "CheckPoint1")
    lv.slide_deck(deck, deck + 9, lv.ground_y(deck), "CraneDeck", lead=26, period=4.0)
    lv.scripted("falling", deck + 45, "ContainerDrop", [
        {"name": "DropContainer", "kind": "box", "position": vec3(deck + 33, 9, 0), "size": [5, 2.4, 2.4],
         "material": "hazard", "physics": {"mass": 200}}])
    end = lv.funbox(deck + 70, 10, 24, 10, 2.0, "Funbox", material="metal")
    lv.hammer(end + 60, "Hammer", lead=44, angle=70, period=3.0)
    lv.checkpoint(pit + 35, "CheckPoint2")
    lv.removable(pit + 110, "WorksGate", material="hazard")
    lv.finish(pit + 135)
    lv.crane(deck - 10, z=10, height=18)
    lv.crane(deck + 30, z=12, height=16)
    lv.crane(pit + 60, z=11)
    for x in (20, 100, 240, 320):
        lv.container(x, z=4.8)
    return lv


def level23():
    lv = Level(23, "Ramp Park", "Mode 2: the park's big ramps: kickers that send the rider over "
               "rows of containers onto landing ramps, a crate dropped from a gantry, a stair of "
               "boxes and a last gap.", look=YARD)
    lv.ground("Park", -20).flat(345)
    lv.seam("BoxStairs", material="metal", round=0.3)
    lv.stairs(4, 0.5, 5, riser=0.6).flat(12).stairs(2, -1.0, 6, riser=0.8)
    lv.seam("ParkEnd", material="ground_dirt")
    lv.flat(50).slope(6, 3)
    gap = lv.x
    lv.gap(22, dy=-3, name="ParkFar")
    lv.flat(100)
    runout(lv)
    lv.start()
    x = 60
    for i, (kick, row, land) in enumerate(((2.2, 10, 2.6), (2.5, 14, 2.6), (2.5, 16, 3.0))):
        lv.wedge(x, 8, kick, name=f"Kicker{i + 1}")
        lv.block(x + 12, row, 2.6, f"Containers{i + 1}", material="hazard" if i % 2 else "metal")
        lv.wedge(x + 12 + row, 16, land, name=f"Landing{i + 1}", down=True)
        if i == 0:
            lv.checkpoint(x + 12 + row + 30, "CheckPoint1")
        if i == 1:
            lv.rockfall(x + 12 + row + 40, "CrateDrop", dx=-8, height=7, size=1.5, mass=60, material="crate")
        x += 12 + row + 16 + 55
    lv.checkpoint(x - 10, "CheckPoint2")
    lv.removable(gap - 30, "ParkGate", material="hazard")
    lv.finish(gap + 60)
    for xx in (30, 150, 270, 380):
        lv.container(xx, z=5)
    lv.crane(220, z=13)
    return lv


def level24():
    lv = Level(24, "Crusher Lane", "Mode 2: the press shop: three presses that start pounding as the "
               "rider comes near, each with its own beat; a jump between the first two and a pit "
               "before the last.", look=YARD)
    lv.ground("ShopFloor", -20).flat(170).slope(6, 2.5)
    jump = lv.x
    lv.gap(18, dy=-2.5, name="ShopEast")
    lv.flat(150).bumps(4, 0.6, 7).flat(60).slope(6, 2)
    pit = lv.x
    lv.gap(14, dy=-2, name="ShopEnd")
    lv.flat(130)
    runout(lv)
    lv.start()
    lv.crusher(110, "PressA", lead=48, period=3.0)
    lv.checkpoint(130, "CheckPoint1")
    lv.crusher(jump + 110, "PressB", lead=40, period=2.5, width=3.0)
    lv.checkpoint(jump + 130, "CheckPoint2")
    lv.crusher(pit + 70, "PressC", lead=30, period=2.0)
    lv.checkpoint(pit + 15, "CheckPoint3")
    lv.finish(pit + 100)
    for x in (20, 60, 200, 260, 340, 420, 480):
        lv.container(x, z=5, material="metal" if x % 40 else "hazard")
    return lv


def level25():
    lv = Level(25, "Pipe Works", "Mode 2: through the pipe works: two decks that slide across the "
               "pits only for a moment, pipes across the track, and a tunnel of containers with a low "
               "roof (no jumping in there).", look=YARD)
    lv.ground("Works", -20).flat(70).bumps(4, 0.3, 6).flat(40).bumps(3, 0.5, 7).flat(60)
    deck1 = lv.x
    lv.gap(8, name="WorksMid")
    lv.flat(205)
    deck2 = lv.x
    lv.gap(10, name="WorksEast")
    lv.flat(150)
    runout(lv)
    lv.start()
    lv.checkpoint(deck1 - 45, "CheckPoint1")
    lv.slide_deck(deck1, deck1 + 8, lv.ground_y(deck1), "DeckA", lead=26, period=4.0)
    for k, dx in enumerate((35, 55, 75)):
        lv.box(deck1 + dx, 3.2, (0.8, 0.8, 9), f"Pipe{k + 1}", material="metal", tag="Untagged")
    # The tunnel: a roof 3 m over the track.
    for k in range(6):
        lv.box(deck1 + 95 + 8 * k, 3.6, (8, 1.2, 5), f"TunnelRoof{k + 1}",
               material="metal" if k % 2 else "hazard", tag="Untagged")
    lv.checkpoint(deck2 - 55, "CheckPoint2")
    lv.slide_deck(deck2, deck2 + 10, lv.ground_y(deck2), "DeckB", lead=32, period=5.0)
    lv.removable(deck2 + 80, "WorksGate", material="hazard")
    lv.finish(deck2 + 110)
    for x in (10, 150, 250, 330, 420):
        lv.container(x, z=5)
    return lv


def level26():
    lv = Level(26, "Container Stairs", "Mode 2: stairs built of containers, up and down again, barrels "
               "in the gaps between the stacks, hammers on the way and a last drop to the yard.",
               look=YARD)
    lv.ground("Dock", -20).flat(80)
    lv.seam("ContainerStairs", material="metal", round=0.3)
    lv.stairs(5, 0.5, 5, riser=0.6).flat(35)
    hammer = lv.x - 12
    lv.flat(10).stairs(4, -0.6, 6, riser=0.5)
    lv.seam("Dock2", material="ground_dirt")
    lv.flat(480)
    runout(lv)
    lv.start()
    lv.hammer(hammer, "Hammer", lead=8, angle=70, period=3.0, clear=1.0)
    x = hammer + 90
    lv.checkpoint(x - 40, "CheckPoint1")
    # Stacks with barrels between them: the top of each is a little lower
    # than the one before.
    lv.wedge(x, 10, 2.5, name="StackRamp")
    for k, (length, h) in enumerate(((24, 2.5), (24, 2.0), (24, 1.5))):
        sx = x + 10 + k * 30
        lv.block(sx, length, h, f"Stack{k + 1}", material="metal" if k % 2 else "hazard")
        if k < 2:
            lv.bomb(sx + length + 2.2, name=f"GapBarrel{k + 1}")
    end = x + 10 + 2 * 30 + 24
    lv.wedge(end, 8, 1.5, name="StackDown", down=True)
    lv.checkpoint(end + 40, "CheckPoint2")
    lv.hammer(end + 100, "HammerB", lead=44, angle=70, period=3.0)
    lv.checkpoint(end + 130, "CheckPoint3")
    lv.removable(end + 170, "DockGate", material="hazard")
    lv.finish(end + 200)
    for xx in (20, 160, 300, 420, 520):
        lv.container(xx, z=5)
        lv.container(xx + 1, z=5, y=lv._ground_or_zero(xx) + 3.9, material="hazard")
    lv.crane(250, z=13, height=18)
    return lv


def level27():
    lv = Level(27, "Wrecking Yard", "Mode 2: the wrecking yard: a wrecking ball with a barrel for a "
               "head to meet at the right moment, a press, a container that drops from a crane onto "
               "the track (be under it quickly), a second ball and a pit.", look=SCRAP)
    lv.ground("WreckYard", -20, round=0.6).flat(170).slope(6, 2.5)
    jump = lv.x
    lv.gap(18, dy=-2.5, name="WreckEast")
    lv.flat(120).bumps(4, 0.7, 8).flat(90).slope(6, 2.5)
    pit = lv.x
    lv.gap(16, dy=-2.5, name="WreckEnd")
    lv.flat(130)
    runout(lv)
    lv.start()
    lv.hammer(110, "BallA", lead=44, angle=70, period=3.0, bomb=True, clear=0.1, head=0.9)
    lv.checkpoint(130, "CheckPoint1")
    lv.crusher(jump + 75, "Press", lead=48, period=3.0)
    lv.drop_ahead(jump + 100, "CraneDrop", dx=12, height=8)
    lv.checkpoint(jump + 150, "CheckPoint2")
    lv.hammer(pit - 40, "BallB", lead=8, angle=70, period=3.0, bomb=True, clear=0.1, head=0.9)
    lv.checkpoint(pit + 30, "CheckPoint3")
    lv.removable(pit + 80, "WreckGate", material="hazard")
    lv.finish(pit + 105)
    for x in (10, 90, 200, 290, 380, 470):
        lv.scenery(x, (8, 3 + (x % 4), 3), f"ScrapPile{x}", material="metal", z=8, rotation=(0, 0, 6))
    lv.crane(jump + 100, z=10, height=16)
    return lv


def level28():
    lv = Level(28, "Stack Jumps", "Mode 2: a row of container stacks high over the yard floor: jump "
               "from stack to stack, a hammer to time on one, a press on another, barrels waiting "
               "for short landings.", look=YARD)
    lv.ground("Yard", -20).flat(70).ease(20, 3)
    lv.seam("StackOne", material="metal", round=0.3)
    lv.flat(30).slope(6, 2.5)
    stacks = []
    for i, length in enumerate((70, 40, 70, 40)):
        lv.gap(20, dy=-2.5, name=f"Stack{i + 2}", material="metal" if i % 2 else "ramp_wood")
        stacks.append(lv.x)
        lv.flat(length).slope(6, 2.5)
    lv.gap(22, dy=-5.5, name="YardEnd", material="ground_dirt")
    end = lv.x
    lv.slope(16, -3).flat(100)
    runout(lv)
    lv.start()
    for i, x in enumerate(stacks):
        if i % 2:
            lv.bomb(x + 1.5, name=f"ShortBarrel{i}")
    lv.checkpoint(stacks[0] + 15, "CheckPoint1")
    lv.hammer(stacks[0] + 60, "Hammer", lead=44, angle=70, period=3.0)
    lv.checkpoint(stacks[2] + 12, "CheckPoint2")
    lv.crusher(stacks[2] + 60, "Press", lead=48, period=3.0)
    lv.checkpoint(end + 35, "CheckPoint3")
    lv.finish(end + 70)
    for x in (20, 160, 300, 440):
        lv.container(x, z=6)
    lv.crane(230, z=14, height=20)
    return lv


def level29():
    lv = Level(29, "Iron Gauntlet", "Mode 2: hazards in quick succession: a hammer, a press, a deck "
               "that slides across a pit, a wrecking ball, a container dropping ahead, barrels behind "
               "a kicker and a last jump.", look=YARD)
    lv.ground("Gauntlet", -20).flat(230)
    deck = lv.x
    lv.gap(9, name="GauntletMid")
    lv.flat(250).slope(6, 3)
    last = lv.x
    lv.gap(24, dy=-3, name="GauntletEnd")
    lv.flat(110)
    runout(lv)
    lv.start()
    lv.hammer(80, "Hammer", lead=8, angle=70, period=3.0)
    lv.crusher(160, "Press", lead=30, period=2.0)
    lv.checkpoint(deck - 50, "CheckPoint1")
    lv.slide_deck(deck, deck + 9, lv.ground_y(deck), "SlideDeck", lead=26, period=4.0)
    lv.hammer(deck + 70, "Ball", lead=44, angle=70, period=3.0, bomb=True, clear=0.1, head=0.9)
    lv.drop_ahead(deck + 100, "CraneDrop", dx=12, height=8)
    lv.checkpoint(deck + 140, "CheckPoint2")
    lv.wedge(deck + 170, 6, 1.8)
    lv.bomb(deck + 188)
    lv.bomb(deck + 191)
    lv.checkpoint(last - 50, "CheckPoint3")
    lv.removable(last + 60, "GauntletGate", material="hazard")
    lv.finish(last + 85)
    for x in (30, 120, 200, 300, 380, 460, 560):
        lv.container(x, z=5, material="hazard" if x % 20 else "metal")
    lv.crane(deck + 100, z=10, height=16)
    return lv


def level30():
    lv = Level(30, "Grand Stunt Park", "Mode 2, the last yard: the park's whole show in one ride: a "
               "kicker over containers, container stairs, hammers and a press to time, a sliding "
               "deck, stacks with barrels and the big jump to the finish.", look=YARD)
    lv.ground("Park", -20).flat(145)
    lv.seam("ParkStairs", material="metal", round=0.3)
    lv.stairs(4, 0.5, 5, riser=0.6).flat(20).stairs(4, -0.5, 6, riser=0.5)
    lv.seam("ParkMid", material="ground_dirt")
    lv.flat(75)
    deck = lv.x
    lv.gap(9, name="ParkEast")
    lv.flat(125).slope(6, 2.5)
    stacks = []
    for i, length in enumerate((40, 40)):
        lv.gap(20, dy=-2.5, name=f"Stack{i + 1}", material="metal")
        stacks.append(lv.x)
        lv.flat(length).slope(6, 2.5)
    lv.gap(20, dy=-2.5, name="ParkFar", material="ground_dirt")
    far = lv.x
    lv.flat(50).slope(6, 3)
    last = lv.x
    lv.gap(26, dy=-3, name="ParkEnd")
    lv.flat(80)
    runout(lv)
    lv.start()
    lv.wedge(50, 8, 2.5, name="BigKicker")
    lv.block(62, 14, 2.6, "ContainerRow", material="hazard")
    lv.wedge(76, 18, 3.0, name="BigLanding", down=True)
    lv.checkpoint(110, "CheckPoint1")
    lv.hammer(deck - 20, "HammerA", lead=44, angle=70, period=3.0)
    lv.slide_deck(deck, deck + 9, lv.ground_y(deck), "SlideDeck", lead=26, period=4.0)
    lv.crusher(deck + 60, "Press", lead=48, period=3.0)
    lv.checkpoint(deck + 85, "CheckPoint2")
    for i, x in enumerate(stacks):
        lv.bomb(x + 1.5, name=f"ShortBarrel{i + 1}")
    lv.hammer(far + 30, "HammerB", lead=8, angle=70, period=3.0)
    lv.checkpoint(far + 10, "CheckPoint3")
    lv.finish(last + 50)
    for x in (20, 120, 250, 400, 520, 640):
        lv.container(x, z=5)
        lv.container(x + 1, z=5, y=lv._ground_or_zero(x) + 3.9, material="hazard")
    lv.crane(deck, z=12, height=18)
    return lv


def vec3(x, y, z):
    return [x, y, z]


LEVELS = {n: f for n, f in ((17, level17), (18, level18), (19, level19), (20, level20), (21, level21),
                            (22, level22), (23, level23), (24, level24), (25, level25), (26, level26),
                            (27, level27), (28, level28), (29, level29), (30, level30))}
