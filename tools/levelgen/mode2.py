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
    lv.checkpoint(60, "CheckPoint1")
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
               "rows of containers onto landing ramps, a stair of boxes and a last gap.", look=YARD)
    lv.ground("Park", -20).flat(500).slope(6, 3)
    gap = lv.x
    lv.gap(22, dy=-3, name="ParkEnd")
    lv.flat(110)
    runout(lv)
    lv.start()
    x = 60
    for i, (kick, row, land) in enumerate(((2.2, 10, 2.6), (2.5, 14, 2.6), (2.5, 16, 3.0))):
        lv.wedge(x, 8, kick, name=f"Kicker{i + 1}")
        lv.block(x + 12, row, 2.6, f"Containers{i + 1}", material="hazard" if i % 2 else "metal")
        lv.wedge(x + 12 + row, 10, land, name=f"Landing{i + 1}", down=True)
        if i == 0:
            lv.checkpoint(x + 12 + row + 30, "CheckPoint1")
        x += 12 + row + 10 + 60
    lv.checkpoint(x - 20, "CheckPoint2")
    # Box stairs up and a drop back down.
    for k in range(4):
        lv.block(x + 6 * k, 6, 0.5 * (k + 1), f"Step{k + 1}", material="metal")
    lv.wedge(x + 24, 8, 2.0, name="StepsDown", down=True)
    lv.checkpoint(gap - 60, "CheckPoint3")
    lv.finish(gap + 60)
    for xx in (30, 150, 270, 380):
        lv.container(xx, z=5)
    lv.crane(220, z=13)
    return lv


def vec3(x, y, z):
    return [x, y, z]


LEVELS = {n: f for n, f in ((17, level17), (18, level18), (19, level19), (20, level20), (21, level21),
                            (22, level22), (23, level23))}
