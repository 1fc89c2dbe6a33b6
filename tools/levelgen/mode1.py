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
    lv.bridge(170, 186, 0, 4, lead=4.5, name="FootBridge")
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


LEVELS = {n: f for n, f in ((2, level2), (3, level3), (4, level4), (5, level5))}
