"""Mode 1, CLASSIC: meadows and hills, levels 2 to 15 (level 1 is written by
hand). The first ones roll gently with small ramps; the last ones ask for
big jumps, drops onto narrow ledges, stairs, bumps and a collapsing bridge
crossed at speed."""

from course import MEADOW, Level

ROCK = {"ground": "ground_rock", "ramp": "ramp_wood", "block": "stone"}


def runout(lv, length=80):
    """The flat after the finish line: in this mode the bike rolls on by
    itself while the rider's parachute opens."""
    lv.flat(length - 20).slope(20, 2.5)


def level2():
    lv = Level(2, "Rolling Pastures", "Mode 1: long gentle hills, one small brook to hop, a kicker, "
               "a windmill that starts turning as the rider passes and a hay gate that gives way.")
    lv.ground("Pasture", -20).flat(60).hill(40, 2.5).flat(20).hill(50, 3.5).flat(25).slope(8, 1.2)
    lv.gap(7, dy=-1.2, name="Brookside")
    lv.flat(55).hill(60, 4).flat(75)
    runout(lv)
    lv.start()
    lv.checkpoint(90, "CheckPoint1")
    lv.wedge(212, 5, 1.2)
    lv.checkpoint(240, "CheckPoint2")
    lv.windmill(280)
    lv.removable(330, "HayGate", material="crate")
    lv.finish(372)
    for x in (15, 95, 205):
        lv.bales(x)
    lv.fence(40, 76)
    lv.fence(150, 178)
    lv.house(360, z=11)
    for x in (125, 255, 310, 395):
        lv.tree(x, z=7)
    return lv


def level3():
    lv = Level(3, "Brook Crossing", "Mode 1: three brooks: one to hop from a lip, one crossed on a "
               "footbridge whose planks drop behind the rider, one jumped from a kicker; a rock rolls "
               "off the bank behind the rider.")
    lv.ground("Meadow", -20).flat(50).ease(30, 2).flat(20).slope(6, 1)
    lv.gap(8, dy=-2, name="Bank")
    lv.slope(10, -1).flat(66)
    lv.gap(16, name="FarBank")
    lv.flat(40).ease(40, 3).flat(36)
    lv.gap(10, dy=-3, name="Lowland")
    lv.flat(80)
    runout(lv)
    lv.start()
    lv.checkpoint(125, "CheckPoint1")
    lv.bridge(170, 186, 0, 4, name="FootBridge")
    lv.rockfall(212, "RockFall", dx=-9, height=6)
    lv.checkpoint(272, "CheckPoint2")
    lv.wedge(296, 6, 1.5)
    lv.finish(390)
    lv.fence(20, 44)
    lv.tree(70, z=6)
    lv.tree(140, z=8)
    lv.tree(232, z=6)
    lv.bales(350, z=4.5, count=3)
    lv.house(330, z=12)
    return lv


def level4():
    lv = Level(4, "Orchard Lane", "Mode 1: through an orchard: a dip, a table-top, two kickers in a "
               "row, a crate that tumbles off a cart ahead of the rider and an orchard gate.")
    lv.ground("Orchard", -20).flat(50).ease(25, -2).flat(15).ease(25, 2)
    lv.slope(8, 2.5).flat(14).slope(10, -2.5).flat(105).ease(30, 3).flat(35).slope(6, 1.4)
    lv.gap(9, dy=-1.4, name="FarOrchard")
    lv.flat(50).hill(30, 1.5).flat(40)
    runout(lv)
    lv.start()
    lv.checkpoint(148, "CheckPoint1")
    lv.wedge(170, 5, 1.4)
    lv.wedge(212, 5, 1.4)
    lv.rockfall(240, "CartDrop", dx=14, height=5, z=3.0, size=1.0, mass=30, material="crate")
    lv.checkpoint(275, "CheckPoint2")
    lv.removable(385, "OrchardGate", material="ramp_wood")
    lv.finish(420)
    for x in (10, 30, 60, 80, 135, 160, 190, 230, 260, 330, 350, 370):
        lv.tree(x, z=5.5 + (x % 3))
    lv.box(254, 1.0, (3, 1, 1.6), "Cart", material="ramp_wood", tag="Untagged", z=3.2)
    return lv


def level5():
    lv = Level(5, "Hilltop Mill", "Mode 1: a long climb to the mill on the hilltop, a drop onto the "
               "far slope, a run of small bumps, a brook and a rock that falls behind the rider.")
    lv.ground("Hillside", -20).flat(40).ease(80, 12).flat(30).slope(6, -1).to(1, -4).slope(40, -7)
    lv.flat(40).bumps(4, 0.5, 6).flat(40).slope(6, 1.5)
    lv.gap(12, dy=-1.5, name="Brookside")
    lv.flat(50).hill(40, 3).flat(50)
    runout(lv)
    lv.start()
    lv.windmill(112, z=6)
    lv.checkpoint(120, "CheckPoint1")
    lv.checkpoint(245, "CheckPoint2")
    lv.rockfall(380, "RockFall", dx=-10, height=7)
    lv.finish(445)
    lv.house(125, z=12, w=6, h=4, material="stone")
    for x in (20, 60, 180, 215, 300, 330, 410):
        lv.tree(x, z=6)
    lv.fence(190, 230)
    return lv


def level6():
    lv = Level(6, "Quarry Edge", "Mode 1: down through a rock quarry: a ledge, three terraces, a "
               "climb out to the rim, a wide gap from a lip, and rocks that break off the quarry wall "
               "as the rider passes.", look=ROCK)
    lv.ground("QuarryTop", -20, round=0.6).flat(60).slope(10, 2).flat(30).to(1, -3).flat(25)
    lv.stairs(3, -1.5, 6, riser=0.4).flat(45).ease(30, 5.5).flat(25).slope(6, 2.5)
    lv.gap(16, dy=-2.5, name="FarRim")
    lv.flat(40).ease(40, 6).flat(20).to(1, -5).slope(30, -1).flat(75)
    runout(lv)
    lv.start()
    lv.checkpoint(150, "CheckPoint1")
    lv.rockfall(268, "WallCrumble", dx=14, height=9, z=3.2, size=1.6)
    lv.checkpoint(262, "CheckPoint2")
    lv.rockfall(405, "RockFall", dx=-10, height=7)
    lv.removable(420, "QuarryGate", material="hazard")
    lv.finish(452)
    for x, w, h in ((20, 10, 6), (110, 14, 9), (160, 12, 12), (300, 16, 8), (390, 10, 5)):
        lv.scenery(x, (w, h, 4), f"QuarryWall{x}", material="stone", z=8)
    lv.scenery(230, (2, 1.5, 1.5), "Boulder1", material="stone", z=4.5)
    lv.scenery(415, (1.5, 1, 1.2), "Boulder2", material="stone", z=4)
    return lv


def level7():
    lv = Level(7, "Fence Hopper", "Mode 1: a rhythm of four kickers, each with a fence behind it to "
               "clear; a footbridge that drops into the brook behind the rider; a "
               "windmill and a paper gate.")
    lv.ground("Paddock", -20).flat(285)
    lv.gap(16, name="FarPaddock")
    lv.flat(40).hill(40, 3).flat(30).ease(30, 2).flat(40).ease(20, -2).flat(75)
    runout(lv)
    lv.start()
    for i, x in enumerate((60, 105, 150, 195)):
        lv.wedge(x, 6, 1.8, name=f"Kicker{i + 1}")
        lv.box(x + 16, 0.45, (0.3, 1.0, 4), f"Fence{i + 1}", material="ramp_wood", tag="Untagged")
    lv.checkpoint(238, "CheckPoint1")
    lv.bridge(265, 281, 0, 4, name="FootBridge")
    lv.windmill(340, z=7)
    lv.checkpoint(385, "CheckPoint2")
    lv.removable(455, "PaperGate", material="hazard")
    lv.finish(490)
    lv.fence(0, 40)
    lv.fence(250, 300)
    for x in (90, 180, 280, 400, 460):
        lv.tree(x, z=7)
    lv.house(350, z=13)
    return lv


def level8():
    lv = Level(8, "Terrace Valley", "Mode 1: down the terraces into a valley, over a run of bumps and "
               "a brook, up a flight of low steps and over a table-top; a windmill on the far slope.")
    lv.ground("Terraces", -20, round=0.5).flat(50).ease(20, 1).stairs(5, -1.2, 7, riser=0.5).flat(30)
    lv.bumps(5, 0.6, 7).flat(20).slope(6, 1.5)
    lv.gap(10, dy=-1.5, name="Valley")
    lv.flat(30).stairs(6, 0.5, 5, riser=0.4).flat(25).ease(25, 2).flat(15)
    lv.slope(8, 3).flat(16).slope(10, -3).flat(40).hill(40, 3).flat(85)
    runout(lv)
    lv.start()
    lv.checkpoint(105, "CheckPoint1")
    lv.rockfall(135, "RockFall", dx=-9, height=7)
    lv.checkpoint(262, "CheckPoint2")
    lv.windmill(300, z=7)
    lv.checkpoint(395, "CheckPoint3")
    lv.removable(470, "ValleyGate", material="ramp_wood")
    lv.finish(500)
    for x in (10, 120, 200, 280, 420, 480):
        lv.tree(x, z=6.5)
    lv.bales(230)
    lv.house(440, z=12)
    return lv


def level9():
    lv = Level(9, "Haystacks", "Mode 1: over stacks of hay: ramps up onto the stacks, a leap from "
               "one stack to the next over barrels hidden between them, a bale that tumbles down "
               "behind the rider, and a dip with a barrel that only a short jump finds.")
    lv.ground("Farmyard", -20).flat(490)
    runout(lv)
    lv.start()
    # Stack A: up, along, down.
    lv.wedge(60, 10, 2)
    lv.block(70, 40, 2, "StackA", material="crate")
    lv.wedge(110, 8, 2, name="StackADown", down=True)
    lv.checkpoint(135, "CheckPoint1")
    # Stacks B and C with barrels between them.
    lv.wedge(165, 10, 2.5)
    lv.block(175, 32, 2.5, "StackB", material="crate")
    lv.bomb(209.5)
    lv.bomb(211.8)
    lv.block(214, 34, 1.5, "StackC", material="crate")
    lv.wedge(248, 8, 1.5, name="StackCDown", down=True)
    lv.scripted("falling", 262, "BaleDrop", [
        {"name": "FallingBale", "kind": "box", "position": [252, 6, 3.2], "size": [1.6, 1.2, 1.2],
         "material": "crate", "physics": {"mass": 40}}])
    lv.checkpoint(285, "CheckPoint2")
    # A kicker over two barrels, then a last stack.
    lv.wedge(320, 6, 1.8)
    lv.bomb(338)
    lv.bomb(342)
    lv.wedge(375, 10, 3)
    lv.block(385, 30, 3, "StackD", material="crate")
    lv.wedge(415, 10, 3, name="StackDDown", down=True)
    lv.removable(450, "BarnDoor", material="ramp_wood")
    lv.finish(480)
    lv.house(100, z=12, w=12, h=7)
    lv.bales(30, count=3)
    lv.bales(240)
    lv.bales(345, count=3)
    lv.fence(400, 450)
    return lv


def level10():
    lv = Level(10, "Broken Bridge", "Mode 1: a gorge crossed on an old bridge whose planks fall "
               "into the gorge one by one behind the rider, a run of bumps, a step-up jump to the "
               "high bank and a second, shorter bridge over a creek.")
    lv.ground("WestBank", -20).flat(60).hill(40, 2).flat(70)
    lv.gap(24, name="EastBank")
    lv.flat(40).bumps(4, 0.7, 7).flat(30).slope(6, 2.5)
    lv.gap(14, dy=0.5, name="HighBank")
    lv.flat(30).ease(25, -3).flat(40)
    lv.gap(12, name="Meadow")
    lv.flat(50).hill(40, 2.5).flat(95)
    runout(lv)
    lv.start()
    lv.checkpoint(100, "CheckPoint1")
    lv.bridge(150, 174, 0, 6, name="GorgeBridge")
    lv.checkpoint(300, "CheckPoint2")
    lv.bridge(387, 399, 0, 3, name="CreekBridge")
    lv.rockfall(440, "RockFall", dx=-9, height=7)
    lv.checkpoint(475, "CheckPoint3")
    lv.windmill(500, z=8)
    lv.finish(530)
    for x in (20, 120, 200, 260, 360, 420, 510):
        lv.tree(x, z=6.5)
    for x in (146, 178):
        lv.scenery(x, (0.5, 4, 0.5), f"BridgePost{x}", material="ramp_wood", z=-2.6)
        lv.scenery(x, (0.5, 4, 0.5), f"BridgePostFar{x}", material="ramp_wood", z=2.6)
    return lv


def level11():
    lv = Level(11, "Ridge Line", "Mode 1: a chain of table-tops along a ridge with deep pits between "
               "them; a barrel waits at the near edge of each table for a jump that falls short, and "
               "windmill sails sweep the last table.")
    lv.ground("RidgeStart", -20).flat(80).slope(6, 2.5)
    x = lv.x
    tables = []
    for i, length in enumerate((22, 60, 22, 22)):
        lv.gap(20, dy=-2.5, name=f"Table{i + 1}")
        tables.append(lv.x)
        lv.flat(length).slope(6, 2.5)
    lv.gap(20, dy=-2.5, name="RidgeEnd")
    end = lv.x
    lv.flat(60).hill(40, 3).flat(40).ease(30, -4).flat(85)
    runout(lv)
    lv.start()
    for i, t in enumerate(tables):
        lv.bomb(t + 1.5, name=f"EdgeBarrel{i + 1}")
    lv.checkpoint(tables[1] + 14, "CheckPoint1")
    lv.checkpoint(end + 30, "CheckPoint2")
    lv.mill_sweep(end + 100, "Mill", lead=50)
    lv.checkpoint(end + 140, "CheckPoint3")
    lv.removable(end + 200, "RidgeGate", material="hazard")
    lv.finish(end + 225)
    lv.windmill(x - 40, z=9)
    for t in tables:
        lv.tree(t + 11, z=5)
    return lv


def level12():
    lv = Level(12, "Thunder Downs", "Mode 1: open downs: a field of bumps, a climb and a staircase "
               "down, windmill sails that sweep the track, a long gap, big bumps and a rock that "
               "drops onto the track ahead of a slow rider.")
    lv.ground("Downs", -20).flat(60).bumps(6, 0.8, 8).flat(30).ease(30, 6).flat(15)
    lv.stairs(4, -1.5, 6, riser=0.4).flat(40).slope(6, 2.5)
    lv.gap(24, dy=-2.5, name="FarDowns")
    lv.flat(40).bumps(8, 1.0, 9).flat(30).hill(50, 5).flat(30).slope(6, 2)
    lv.gap(16, dy=-2, name="LastDown")
    lv.flat(95)
    runout(lv)
    lv.start()
    lv.checkpoint(108, "CheckPoint1")
    lv.mill_sweep(215, "Mill", lead=48)
    lv.checkpoint(285, "CheckPoint2")
    lv.rockfall(380, "RockFall", dx=14, height=8)
    lv.checkpoint(465, "CheckPoint3")
    lv.removable(560, "StormGate", material="hazard")
    lv.finish(585)
    for x in (20, 140, 250, 330, 420, 520):
        lv.tree(x, z=7)
    lv.house(470, z=13, w=10)
    return lv


def level13():
    lv = Level(13, "Cliffside", "Mode 1: along the cliffs: a drop off the clifftop onto the slope "
               "below, a steep climb to a ledge where rocks come down ahead of the rider, a leap "
               "down to a lower ledge, steps and a last long jump off the headland.", look=ROCK)
    lv.ground("Clifftop", -20, round=0.7).flat(70).ease(40, 8).flat(20).to(1, -6).slope(25, -2)
    lv.flat(30)
    cp1 = lv.x - 15
    lv.ease(30, 10).flat(10)
    slide = lv.x
    lv.flat(20).slope(6, 1.5)
    lv.gap(18, dy=-5.5, name="LowerLedge")
    cp2 = lv.x + 20
    lv.flat(30).to(1, -6).slope(20, -2).flat(30).stairs(5, 0.5, 4).flat(20).ease(40, 6).flat(25)
    cp3 = lv.x - 10
    lv.slope(6, 2)
    lv.gap(22, dy=-4, name="Headland")
    home = lv.x
    lv.slope(20, -4.5).flat(90)
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.rockfall(slide, "RockSlide", dx=14, height=9, size=1.4)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.finish(home + 85)
    for x, w, h in ((0, 12, 10), (95, 16, 16), (170, 14, 20), (240, 20, 14), (380, 16, 16), (470, 12, 8)):
        lv.scenery(x, (w, h, 4), f"CliffWall{x}", material="stone", z=9)
    lv.scenery(cp1 - 6, (2, 1.2, 1.5), "Boulder1", material="stone", z=4)
    lv.windmill(home + 40, z=8)
    return lv


def level14():
    lv = Level(14, "Long Jump Meadow", "Mode 1: the longest jumps of the meadows, one after another, "
               "each onto a landing with a barrel at its near edge for a jump that comes up short and "
               "a kicker at its far end; sails sweep the last run-in.")
    # Each lip is steeper than the one before, for a longer gap.
    lv.ground("RunIn", -20).flat(90).slope(6, 3)
    landings = []
    for i, (width, length, lip) in enumerate(((22, 40, (7, 3.5)), (24, 45, (8, 4)), (26, 40, (6, 2.5)))):
        lv.gap(width, dy=-(3, 3.5, 4)[i], name=f"Landing{i + 1}")
        landings.append(lv.x)
        lv.flat(length).slope(*lip)
    lv.gap(20, dy=-2.5, name="Meadow")
    meadow = lv.x
    lv.flat(50).hill(40, 2).flat(50).ease(30, 3).flat(30).slope(6, 2)
    lv.gap(18, dy=-5, name="Home")
    home = lv.x
    lv.flat(95)
    runout(lv)
    lv.start()
    for i, x in enumerate(landings):
        lv.bomb(x + 1.5, name=f"ShortBarrel{i + 1}")
    lv.checkpoint(landings[1] + 8, "CheckPoint1")
    lv.checkpoint(meadow + 25, "CheckPoint2")
    lv.mill_sweep(meadow + 160, "Mill", lead=50)
    lv.checkpoint(home + 20, "CheckPoint3")
    lv.rockfall(home + 45, "RockFall", dx=-9, height=7)
    lv.finish(home + 85)
    for x in landings:
        lv.tree(x + 20, z=6)
    lv.house(meadow + 60, z=13)
    lv.fence(meadow + 90, meadow + 130)
    return lv


def level15():
    lv = Level(15, "Storm Ridge", "Mode 1, the last meadow: everything the meadows have taught, in "
               "one long ride: a staircase, a gorge bridge that falls away, table-tops with barrels, "
               "a drop off the ridge, sails to time, big bumps and the longest jump home.")
    lv.ground("Foothills", -20).flat(50).ease(35, 7).flat(15).stairs(4, -1.5, 6, riser=0.4).flat(40)
    cp1 = lv.x - 20
    gorge = lv.x
    lv.gap(20, name="GorgeEnd")
    lv.flat(40).slope(6, 2.5)
    tables = []
    for i in range(2):
        lv.gap(20, dy=-2.5, name=f"Table{i + 1}")
        tables.append(lv.x)
        lv.flat(26).slope(6, 2.5)
    lv.gap(20, dy=-2.5, name="Ridge")
    ridge = lv.x
    lv.flat(55)
    cp2 = lv.x - 20
    lv.ease(40, 8).flat(20).to(1, -6).slope(25, -2).flat(30)
    mill = lv.x - 5
    lv.flat(45)
    cp3 = lv.x - 10
    lv.bumps(5, 1.0, 9).flat(25).slope(6, 3)
    lv.gap(26, dy=-3, name="Home")
    home = lv.x
    lv.flat(75)
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.bridge(gorge, gorge + 20, lv.ground_y(gorge), 5, name="GorgeBridge")
    for i, x in enumerate(tables):
        lv.bomb(x + 1.5, name=f"EdgeBarrel{i + 1}")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.mill_sweep(mill, "Mill", lead=48)
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(home + 25, "StormGate", material="hazard")
    lv.finish(home + 45)
    for x in (20, 130, 200, 300, 420, 520, 600):
        lv.tree(x, z=7)
    lv.windmill(ridge + 40, z=9)
    return lv


LEVELS = {n: f for n, f in ((2, level2), (3, level3), (4, level4), (5, level5), (6, level6), (7, level7),
                            (8, level8), (9, level9), (10, level10), (11, level11), (12, level12),
                            (13, level13), (14, level14), (15, level15))}
