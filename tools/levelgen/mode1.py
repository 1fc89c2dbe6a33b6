"""Mode 1, CLASSIC: meadows, farms, hills and a quarry, levels 1 to 15.

The first two ride on the throttle alone and teach the controls with signs
by the track; from level 3 on each one asks for a new skill and then for
all of them: hopping fallen logs and kegs, leaning to meet a landing,
easing off for a short table-top, riding the rolling whoops, and at the
end long rides of big jumps, cliff drops and narrow tables in a storm.
Props: trees, fences, hay bales, farmhouses and windmills; stone walls and
boulders in the quarry and on the cliffs."""

from course import MEADOW, Level

ROCK = {"ground": "ground_rock", "ramp": "ramp_wood", "block": "stone"}
FARM = {"ground": "ground_dirt", "ramp": "ramp_wood", "block": "crate"}


def runout(lv, length=80):
    """The flat after the finish line: in this mode the bike rolls on by
    itself while the rider's parachute opens."""
    lv.flat(length - 20).slope(20, 2.5)


# --- Sections -------------------------------------------------------------------------
# Each draws ground from the pen onwards and returns where its pieces are.


def brook(lv, width, lip=(5, 1.0), drop=0.0, name=None):
    """A lip and a brook to jump; the far bank `drop` metres below the lip's
    foot. Returns the x of the brook's near edge."""
    lv.slope(*lip)
    edge = lv.x
    lv.gap(width, dy=-lip[1] - drop, name=name)
    return edge


def upface(lv, width, face=(6, 3.0), lip=(5, 1.5), name=None):
    """A jump onto the face of a bank rising towards the rider: a rider who
    lands nose-down on it goes over the bars. Returns the gap's x."""
    lv.slope(*lip)
    edge = lv.x
    lv.gap(width, dy=-lip[1] - face[1] - 1.0, name=name)
    lv.slope(*face).ease(6, 1.0)
    return edge


def table(lv, gap1, length, gap2, lip=(5, 1.5), kick=(3, 1.0), name="Table"):
    """A table-top between two pits: full speed off the lip carries the bike
    over the table into the far pit, so the rider eases off to land on it;
    a small kicker at its end clears the far pit. Returns (lip x, table x)."""
    lv.slope(*lip)
    edge = lv.x
    lv.gap(gap1, dy=-lip[1], name=name)
    top = lv.x
    lv.flat(length - kick[0]).slope(*kick)
    lv.gap(gap2, dy=-kick[1], name=name + "End")
    return edge, top


def whoops(lv, count, height, spacing=7.0):
    """A run of rolling whoops: big enough ones throw a bike that is not
    held level over the bars."""
    lv.bumps(count, height, spacing, steps=8)


def cliff(lv, drop, land=(25, -3.0)):
    """A drop off a cliff onto a slope below."""
    lv.to(0.8, -drop).slope(*land)


# --- Scenery ---------------------------------------------------------------------------


def orchard(lv, x0, x1, every=9, z=6.0):
    for i, x in enumerate(range(int(x0), int(x1), every)):
        lv.tree(x, z=z + (i % 3) * 1.2, height=2.4 + (i % 2) * 0.6, crown=2.2 + (i % 3) * 0.3)


def farm(lv, x, z=12.0):
    lv.house(x, z=z, w=9, h=5)
    lv.bales(x - 8, z=z - 6, count=3)
    lv.fence(x - 14, x + 10, z=z - 7.5)


def stone_wall(lv, x0, x1, z=4.0):
    n = lv._name("StoneWall")
    lv.scenery((x0 + x1) / 2, (x1 - x0, 0.9, 0.6), n, material="stone", z=z)


# --- Levels ----------------------------------------------------------------------------


def level1():
    lv = Level(1, "First Ride", "Mode 1, first level: a meadow with signs that teach the controls: the "
               "throttle, leaning back and forward over two small hills, the hop and the brake; a "
               "brook to jump and a kicker. The throttle alone rides it.")
    lv.ground("Meadow", -20, depth=10).flat(90).hill(30, 2.0).flat(50).hill(36, 3.0).flat(40)
    cp1 = lv.x - 20
    lv.ease(14, 1.0)
    edge = lv.x
    lv.gap(6, dy=-1.0, name="FarMeadow")
    lv.flat(50)
    kicker = lv.x - 25
    lv.hill(30, 1.5).flat(80)
    end = lv.x
    runout(lv)
    lv.start()
    lv.sign(8, "HOLD THE GAS\nUP ARROW OR W")
    lv.sign(56, "LEAN BACK\nLEFT ARROW OR A")
    lv.sign(128, "LEAN FORWARD\nRIGHT ARROW OR D")
    lv.checkpoint(cp1, "CheckPoint1")
    lv.sign(edge - 12, "JUMP THE BROOK\nAT FULL SPEED")
    lv.checkpoint(edge + 20, "CheckPoint2")
    lv.sign(kicker - 8, "HOP: SPACE")
    lv.wedge(kicker, 6, 1.2, name="Kicker")
    lv.sign(end - 40, "BRAKE\nDOWN ARROW OR S")
    lv.finish(end - 20)
    lv.fence(-10, 30)
    for x in (40, 95, edge + 5, kicker + 30, end + 20):
        lv.tree(x, z=7)
    lv.bales(cp1 - 10, z=4.5)
    farm(lv, end + 10)
    return lv


def level2():
    lv = Level(2, "Rolling Pastures", "Mode 1: long gentle hills, two brooks to jump, a kicker and a "
               "windmill that starts turning as the rider passes; still a ride for the throttle alone.")
    lv.ground("Pasture", -20, depth=10).flat(60).hill(40, 2.5).flat(20).hill(50, 3.5).flat(25)
    cp1 = lv.x - 15
    b1 = brook(lv, 7, lip=(6, 1.2), name="Brookside")
    lv.flat(60).hill(60, 4).flat(50)
    cp2 = lv.x - 35
    mill = lv.x - 10
    b2 = brook(lv, 10, lip=(6, 1.5), drop=0.5, name="Watermeadow")
    lv.flat(70)
    kicker = lv.x - 40
    lv.hill(40, 2).flat(60)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.windmill(mill)
    lv.wedge(kicker, 5, 1.2)
    lv.sign(end - 45, "THE PARACHUTE OPENS\nAT THE FINISH")
    lv.finish(end - 25)
    for x in (15, b1 + 30, b2 + 30):
        lv.bales(x)
    lv.fence(40, 76)
    lv.fence(b1 + 40, b1 + 70)
    farm(lv, end + 10)
    for x in (125, b1 - 20, b2 - 40, b2 + 60, end - 10):
        lv.tree(x, z=7)
    return lv


def level3():
    lv = Level(3, "Orchard Lane", "Mode 1: through an orchard where the storm brought down branches: "
               "logs across the lane to hop (a sign shows how), dips between the rows and an orchard "
               "brook.", look=FARM)
    lv.ground("Orchard", -20, depth=10).flat(90)
    log1 = lv.x - 25
    lv.ease(20, -1.5).flat(50)
    cp1 = lv.x - 30
    lv.ease(20, 1.5).flat(80)
    logs2 = lv.x - 60
    lv.hill(40, 2).flat(60)
    b = brook(lv, 8, lip=(6, 1.2), name="FarOrchard")
    lv.flat(50)
    cp2 = lv.x - 20
    lv.ease(25, -2).flat(80)
    logs3 = lv.x - 60
    lv.ease(25, 2).flat(70)
    end = lv.x
    runout(lv)
    lv.start()
    lv.sign(log1 - 35, "LOG AHEAD\nSPACE TO HOP")
    lv.log(log1, 0.3)
    lv.checkpoint(cp1, "CheckPoint1")
    lv.log(logs2, 0.35)
    lv.log(logs2 + 40, 0.35)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.log(logs3, 0.35)
    lv.log(logs3 + 24, 0.3)
    lv.log(logs3 + 48, 0.35)
    lv.removable(end - 45, "OrchardGate", material="ramp_wood")
    lv.finish(end - 25)
    orchard(lv, -15, int(end) + 60, every=11)
    lv.box(b + 25, 0.8, (3, 0.8, 1.6), "Cart", material="ramp_wood", tag="Untagged", z=3.4)
    return lv


def level4():
    lv = Level(4, "Brook Valley", "Mode 1: down a valley of brooks: steep banks that throw the bike "
               "nose-high (lean forward in the air to come down on both wheels; a sign says so), "
               "brooks to jump and a footbridge whose planks drop into the water behind the rider.")
    lv.ground("ValleyTop", -20, depth=10).flat(70).ease(30, -2).flat(90)
    bank1 = lv.x - 50
    cp1 = lv.x - 15
    lv.flat(30)
    b1 = brook(lv, 8, lip=(6, 1.2), name="Brook1")
    lv.flat(40).ease(30, -2).flat(35)
    bridge = lv.x
    lv.gap(14, name="FarBrook")
    lv.flat(50)
    cp2 = lv.x - 15
    lv.flat(80)
    bank2 = lv.x - 60
    b2 = brook(lv, 12, lip=(6, 1.5), drop=0.5, name="Brook2")
    lv.flat(90)
    bank3 = lv.x - 60
    lv.flat(30)
    end = lv.x
    runout(lv)
    lv.start()
    lv.sign(bank1 - 30, "STEEP BANK: LEAN\nFORWARD IN THE AIR")
    lv.wedge(bank1, 1.2, 2.0, name="SteepBank1", material="ground_dirt")
    lv.checkpoint(cp1, "CheckPoint1")
    lv.bridge(bridge, bridge + 14, lv.ground_y(bridge), 4, name="FootBridge")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.wedge(bank2, 1.2, 2.0, name="SteepBank2", material="ground_dirt")
    lv.wedge(bank3, 1.2, 2.0, name="SteepBank3", material="ground_dirt")
    lv.finish(end - 40)
    for x in (10, b1 + 30, bridge - 10, bridge + 40, b2 + 40, bank3 + 40, end):
        lv.tree(x, z=6.5, height=3.6, crown=3.0)
    for x in (bridge - 2, bridge + 16):
        lv.scenery(x, (0.5, 4, 0.5), f"BridgePost{int(x)}", material="ramp_wood", z=-2.6)
        lv.scenery(x, (0.5, 4, 0.5), f"BridgePostFar{int(x)}", material="ramp_wood", z=2.6)
    stone_wall(lv, 20, 60)
    farm(lv, end + 15)
    return lv


def level5():
    lv = Level(5, "Hilltop Mill", "Mode 1: a long climb to the mill on the hilltop, whose sails sweep "
               "the track; a drop off the hill's far side, the rolling whoops of the downs (keep the "
               "bike level over them) and a brook at the foot.")
    lv.ground("Hillside", -20, depth=10).flat(50).ease(90, 14).flat(40)
    cp1 = lv.x - 30
    mill = lv.x - 5
    lv.flat(30)
    cliff(lv, 6, land=(40, -8))
    lv.flat(40)
    lv.sign(lv.x - 30, "WHOOPS AHEAD:\nKEEP THE BIKE LEVEL")
    whoops(lv, 6, 1.2, 8)
    lv.flat(60)
    kick = lv.x - 40
    cp2 = lv.x - 25
    lv.flat(20)
    foot = brook(lv, 11, lip=(6, 1.5), drop=0.5, name="Brookside")
    lv.flat(40)
    lv.flat(30)
    whoops(lv, 5, 1.3, 8)
    lv.flat(70)
    log = lv.x - 40
    lv.hill(40, 3).flat(60)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.mill_sweep(mill, "HillMill", lead=48)
    lv.wedge(kick, 1.15, 2.0, name="SteepKicker")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.log(log, 0.3)
    lv.log(log + 24, 0.3)
    lv.rockfall(end - 60, "RockFall", dx=-10, height=7)
    lv.finish(end - 30)
    lv.house(mill + 10, z=12, w=6, h=4, material="stone")
    for x in (20, 60, cp2 - 40, foot + 25, end - 80, end):
        lv.tree(x, z=6)
    lv.fence(cp2 - 60, cp2 - 20)
    return lv


def level6():
    lv = Level(6, "Quarry Edge", "Mode 1: down into a rock quarry by its terraces and out up its steep "
               "walls; a kicker cut steep from the rock that throws the bike nose-high, stone kerbs "
               "to hop and rocks that break off the quarry face.", look=ROCK)
    lv.ground("QuarryTop", -20, round=0.6).flat(60).slope(10, 2).flat(30).to(0.6, -3).flat(25)
    lv.stairs(3, -1.5, 7, riser=0.4).flat(40)
    cp1 = lv.x - 15
    lv.flat(10)
    lv.sign(lv.x, "STEEP WALL:\nFULL GAS")
    lv.wall(8, steep=60).flat(2).ease(52, -8)
    lv.flat(40)
    kick = lv.x - 30
    lv.flat(40)
    lv.to(0.6, -4).slope(20, -2).flat(60)
    cp2 = lv.x - 45
    kerbs = lv.x - 25
    lv.flat(40).stairs(3, -1.2, 8, riser=0.4).flat(30)
    lv.wall(10, steep=65, foot=9, lip=7).flat(2).ease(65, -10)
    lv.flat(30)
    rocks = lv.x - 30
    lv.slope(6, 2.5)
    rim = lv.x
    lv.gap(16, dy=-2.5, name="FarRim")
    lv.flat(50).ease(30, -4).flat(80)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.wedge(kick, 1.15, 2.0, name="SteepKicker", material="stone")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.log(kerbs, 0.3, name="Kerb1", material="stone")
    lv.log(kerbs + 26, 0.3, name="Kerb2", material="stone")
    lv.mine(22, name="PowderKeg")
    lv.rockfall(rocks, "WallCrumble", dx=14, height=9, z=3.2, size=1.6)
    lv.checkpoint(rim + 40, "CheckPoint3")
    lv.removable(end - 50, "QuarryGate", material="hazard")
    lv.finish(end - 30)
    for x, w, h in ((20, 10, 6), (110, 14, 9), (170, 12, 14), (300, 16, 10), (420, 10, 8), (520, 14, 6)):
        lv.scenery(x, (w, h, 4), f"QuarryWall{x}", material="stone", z=8)
    lv.scenery(cp1 + 5, (2, 1.5, 1.5), "Boulder1", material="stone", z=4.5)
    lv.scenery(rim + 20, (1.5, 1, 1.2), "Boulder2", material="stone", z=4)
    return lv


def level7():
    lv = Level(7, "Haystack Farm", "Mode 1: across a farm: hay stacks to ride over, kegs in the "
               "farmyard to hop, and the first short table-top between two ditches: at full speed "
               "the bike flies past it into the far ditch, so ease off (a sign says so).", look=FARM)
    lv.ground("Farmyard", -20, depth=10).flat(300)
    lv.sign(lv.x - 40, "SHORT TABLE:\nEASE OFF THE GAS")
    lv.flat(20)
    t1 = table(lv, 8, 12, 12, name="Ditch")
    lv.flat(70)
    cp2 = lv.x - 30
    lv.flat(60)
    lv.hill(40, 2.5).flat(40)
    t2 = table(lv, 9, 12, 12, name="Ditch2")
    lv.flat(180)
    cp3 = lv.x - 40
    lv.hill(40, 2).flat(60)
    end = lv.x
    runout(lv)
    lv.start()
    lv.funbox(50, 10, 30, 8, 2.0, "StackA", material="crate")
    lv.checkpoint(120, "CheckPoint1")
    lv.mine(150, name="Keg1")
    lv.mine(175, name="Keg2")
    lv.funbox(200, 10, 20, 10, 2.5, "StackB", material="crate")
    lv.mine(270, name="Keg3")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.funbox(t2[1] + 40, 10, 24, 10, 2.0, "StackC", material="crate")
    lv.mine(t2[1] + 110, name="Keg4")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(end - 50, "BarnDoor", material="ramp_wood")
    lv.finish(end - 30)
    farm(lv, 100, z=12)
    farm(lv, t1[1] + 60, z=13)
    lv.bales(30, count=3)
    lv.bales(t2[0] - 30)
    lv.fence(t2[1] + 100, t2[1] + 140)
    return lv


def level8():
    lv = Level(8, "Terrace Valley", "Mode 1: down the terraces of a vineyard into a valley: steps to ride "
               "down, rolling whoops on the valley floor, a table-top over the stream to land gently, "
               "fallen vine posts to hop and a steep bank up the far side.", look=FARM)
    lv.ground("Terraces", -20, round=0.5, depth=10).flat(50).ease(20, 1).stairs(5, -1.2, 8, riser=0.5)
    lv.flat(40)
    cp1 = lv.x - 20
    whoops(lv, 5, 1.0, 8)
    lv.flat(50)
    t1 = table(lv, 8, 13, 11, name="Stream")
    lv.flat(80)
    posts = lv.x - 55
    lv.flat(20)
    cp2 = lv.x - 10
    lv.flat(40)
    lv.stairs(6, 0.5, 6, riser=0.4).flat(60)
    bank = lv.x - 35
    lv.flat(40).hill(40, 3).flat(40)
    cp3 = lv.x - 20
    lv.flat(20)
    t2 = table(lv, 9, 12, 12, name="Ditch")
    lv.flat(50)
    whoops(lv, 4, 1.0, 8)
    lv.flat(80)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.log(posts, 0.3, name="VinePost1")
    lv.log(posts + 28, 0.3, name="VinePost2")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.wedge(bank, 1.15, 2.0, name="SteepBank")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.mine(posts + 50, name="Keg1")
    lv.mine(bank + 40, name="Keg2")
    lv.removable(end - 50, "ValleyGate", material="ramp_wood")
    lv.finish(end - 30)
    for i, x in enumerate(range(-10, 140, 8)):
        lv.scenery(x, (0.15, 1.4, 0.15), f"Vine{i}", material="ramp_wood", z=4.5 + (i % 2))
    for x in (t1[1] + 40, posts + 60, t2[1] + 50, end):
        lv.tree(x, z=6.5)
    lv.house(t1[0] - 30, z=13, w=10)
    lv.bales(cp3 - 20)
    return lv


def level9():
    lv = Level(9, "Haystacks", "Mode 1: over the hay of a big farm: ramps up onto the stacks, a "
               "leap from stack to stack over a ditch, kegs hidden between the stacks to hop, two "
               "short tables at the pond and a steep ramp off the last stack.", look=FARM)
    lv.ground("Farmyard", -20, depth=10).flat(480)
    yard = lv.x
    t1 = table(lv, 8, 12, 12, name="Pond")
    lv.flat(60)
    t2 = table(lv, 10, 13, 12, lip=(5, 1.8), name="Pond2")
    lv.flat(420)
    end = lv.x
    runout(lv)
    lv.start()
    lv.funbox(50, 10, 40, 8, 2.0, "StackA", material="crate")
    lv.checkpoint(125, "CheckPoint1")
    lv.wedge(160, 10, 2.5, name="StackBUp", material="crate")
    lv.block(170, 30, 2.5, "StackB", material="crate")
    lv.block(209, 34, 1.5, "StackC", material="crate")
    lv.mine(204, name="Keg1")
    lv.mine(205.2, name="Keg2")
    lv.wedge(243, 8, 1.5, name="StackCDown", down=True, material="crate")
    lv.mine(300, name="Keg3")
    lv.checkpoint(330, "CheckPoint2")
    lv.mine(370, name="Keg4")
    lv.log(400, 0.3, name="Cartwheel")
    lv.checkpoint(t2[1] + 40, "CheckPoint3")
    lv.funbox(t2[1] + 80, 10, 30, 8, 3.0, "StackD", material="crate")
    lv.wedge(t2[1] + 128 + 20, 1.15, 2.0, name="SteepRamp", material="crate")
    lv.mine(t2[1] + 200, name="Keg5")
    lv.funbox(t2[1] + 250, 10, 20, 10, 2.0, "StackE", material="crate")
    lv.mine(t2[1] + 330, name="Keg6")
    lv.removable(end - 50, "BarnDoor", material="ramp_wood")
    lv.finish(end - 30)
    lv.house(100, z=12, w=12, h=7)
    farm(lv, t1[1] + 30, z=13)
    lv.bales(30, count=3)
    lv.bales(260)
    lv.bales(yard - 30, count=3)
    lv.fence(t2[1] + 240, t2[1] + 280)
    return lv


def level10():
    lv = Level(10, "Broken Bridge", "Mode 1: a gorge crossed on an old bridge whose planks fall one by "
               "one behind the rider; a run of whoops, a step-up to the high bank, fallen beams to hop, "
               "a table over the creek and a second, shorter bridge.")
    lv.ground("WestBank", -20, depth=10).flat(60).hill(40, 2).flat(70)
    gorge = lv.x
    lv.gap(24, name="EastBank")
    lv.flat(40)
    whoops(lv, 4, 1.0, 8)
    lv.flat(40)
    cp2 = lv.x - 20
    lv.flat(20).slope(6, 2.5)
    lv.gap(14, dy=0.5, name="HighBank")
    lv.flat(90)
    beams = lv.x - 60
    lv.ease(25, -3).flat(40)
    lv.hill(50, 3).flat(50)
    whoops(lv, 5, 1.1, 8)
    lv.flat(50)
    mid = table(lv, 10, 13, 12, lip=(5, 1.8), name="Mill")
    lv.flat(80)
    beam3 = lv.x - 50
    lv.flat(40)
    cp3 = lv.x - 10
    lv.flat(10)
    t = table(lv, 9, 12, 12, name="Creek")
    lv.flat(60)
    creek = lv.x
    lv.gap(12, name="Meadow")
    lv.flat(70)
    kick = lv.x - 40
    lv.hill(40, 2.5).flat(100)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(100, "CheckPoint1")
    lv.bridge(gorge, gorge + 24, 0, 6, name="GorgeBridge")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.log(beams, 0.3, name="Beam1")
    lv.log(beams + 25, 0.3, name="Beam2")
    lv.log(beam3, 0.3, name="Beam3")
    lv.mine(beam3 + 24, name="Keg1")
    lv.mine(beam3 + 25.2, name="Keg2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.bridge(creek, creek + 12, lv.ground_y(creek), 3, name="CreekBridge")
    lv.wedge(kick, 1.15, 2.0, name="SteepKicker")
    lv.rockfall(end - 70, "RockFall", dx=-9, height=7)
    lv.finish(end - 40)
    for x in (20, 120, gorge + 60, cp2 + 40, beams + 50, t[1] + 30, end):
        lv.tree(x, z=6.5)
    for x in (gorge - 4, gorge + 28):
        lv.scenery(x, (0.5, 4, 0.5), f"BridgePost{int(x)}", material="ramp_wood", z=-2.6)
        lv.scenery(x, (0.5, 4, 0.5), f"BridgePostFar{int(x)}", material="ramp_wood", z=2.6)
    lv.windmill(end - 10, z=8)
    return lv


def level11():
    lv = Level(11, "Ridge Line", "Mode 1: a chain of table-tops along a ridge with deep pits between "
               "them, each short enough that full speed overshoots it; kegs on the longer tables, "
               "windmill sails that sweep the track and a steep kicker at the ridge's end.")
    lv.ground("RidgeStart", -20, depth=10).flat(100)
    tables = []
    for i, (gap1, length) in enumerate(((8, 12), (9, 13), (8, 12))):
        tables.append(table(lv, gap1, length, 12, name=f"RidgePit{i + 1}"))
        lv.flat(70 if i == 1 else 40)
    cp1 = lv.x - 20
    lv.flat(60)
    mill = lv.x - 10
    lv.flat(60)
    cp2 = lv.x - 20
    lv.flat(20)
    for i, (gap1, length) in enumerate(((10, 13), (8, 12))):
        tables.append(table(lv, gap1, length, 12, lip=(5, 1.8) if i == 0 else (5, 1.5), name=f"HighPit{i + 1}"))
        lv.flat(50)
    lv.flat(30)
    kick = lv.x - 40
    lv.flat(30).hill(40, 3).flat(40)
    whoops(lv, 5, 1.1, 8)
    lv.flat(50)
    cp4 = lv.x - 20
    lv.flat(20)
    tables.append(table(lv, 9, 12, 12, name="LastPit"))
    lv.flat(60)
    keg2 = lv.x - 35
    lv.ease(30, -4).flat(100)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.mine(tables[1][1] + 75, name="Keg1")
    lv.mill_sweep(mill, "Mill", lead=48)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.wedge(kick, 1.15, 2.0, name="SteepKicker")
    lv.checkpoint(kick + 60, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.mine(keg2, name="Keg2")
    lv.removable(end - 60, "RidgeGate", material="hazard")
    lv.finish(end - 40)
    lv.windmill(60, z=9)
    for edge, top in tables:
        lv.tree(top + 6, z=5)
    lv.fence(cp1 - 30, cp1 + 10)
    return lv


def level12():
    lv = Level(12, "Thunder Downs", "Mode 1: the open downs under a storm: fields of whoops, a climb and "
               "a staircase down, windmill sails that sweep the track, a long gap, a table, fallen "
               "fence rails to hop and a rock that drops onto the track ahead of a slow rider.")
    lv.ground("Downs", -20, depth=10).flat(60)
    whoops(lv, 6, 0.9, 8)
    lv.flat(40)
    cp1 = lv.x - 20
    lv.flat(10).ease(30, 6).flat(25)
    lv.stairs(4, -1.5, 7, riser=0.4).flat(60)
    mill = lv.x - 20
    lv.flat(10).slope(6, 2.5)
    far = lv.x
    lv.gap(24, dy=-2.5, name="FarDowns")
    lv.flat(50)
    cp2 = lv.x - 15
    lv.flat(20)
    whoops(lv, 7, 1.1, 9)
    lv.flat(60)
    rails = lv.x - 45
    lv.flat(30)
    t = table(lv, 9, 12, 12, name="Dyke")
    lv.flat(40).hill(50, 5).flat(60)
    rock = lv.x - 50
    cp3 = lv.x - 20
    lv.flat(40)
    kick = lv.x - 20
    lv.flat(50)
    whoops(lv, 6, 1.2, 8)
    lv.flat(50)
    cp4 = lv.x - 20
    lv.flat(20)
    t2 = table(lv, 10, 13, 12, lip=(5, 1.8), name="Dyke2")
    lv.flat(70)
    rails2 = lv.x - 50
    lv.ease(30, 4).flat(40).stairs(3, -1.3, 7, riser=0.4).flat(50).slope(6, 2)
    last = lv.x
    lv.gap(16, dy=-2, name="LastDown")
    lv.flat(120)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.mill_sweep(mill, "Mill", lead=48)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.log(rails, 0.3, name="Rail1")
    lv.log(rails + 22, 0.3, name="Rail2")
    lv.drop_ahead(rock - 16, "RockFall", dx=16, height=8, size=(2.0, 1.6, 2.0), mass=150, material="stone")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.wedge(kick, 1.15, 2.0, name="SteepKicker")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.log(rails2, 0.3, name="Rail3")
    lv.mine(rails2 + 25, name="Keg1")
    lv.mine(last + 60, name="Keg2")
    lv.removable(end - 60, "StormGate", material="hazard")
    lv.finish(end - 40)
    for x in (20, cp1 + 30, far + 40, rails + 60, t[1] + 40, end):
        lv.tree(x, z=7, height=3.4, crown=2.8)
    lv.house(cp3 + 20, z=13, w=10)
    lv.fence(rails - 10, rails + 40, z=4.2)
    return lv


def level13():
    lv = Level(13, "Cliffside", "Mode 1: along the sea cliffs: a drop off the clifftop onto the slope "
               "below, a steep climb to a ledge where rocks come down ahead of the rider, narrow ledges "
               "to land on gently, stone kerbs to hop, a steep kicker and a last long jump off the "
               "headland.", look=ROCK)
    lv.ground("Clifftop", -20, round=0.7, depth=10).flat(70).ease(40, 8).flat(20)
    cliff(lv, 6, land=(25, -2))
    lv.flat(40)
    cp1 = lv.x - 15
    lv.wall(10, steep=55, foot=10, lip=8).flat(2).ease(65, -10)
    lv.flat(45)
    slide = lv.x - 40
    lv.flat(20)
    t1 = table(lv, 9, 12, 12, name="Ledge")
    lv.flat(60)
    cp2 = lv.x - 25
    kerbs = lv.x - 5
    lv.flat(40)
    cliff(lv, 6, land=(20, -2))
    lv.flat(40).stairs(5, 0.5, 5, riser=0.6).flat(50)
    kick = lv.x - 35
    lv.flat(30)
    t2 = table(lv, 10, 12, 12, lip=(5, 1.8), name="Ledge2")
    lv.flat(50)
    cp3 = lv.x - 15
    lv.flat(20)
    lv.wall(9, steep=55, foot=9, lip=7).flat(2).ease(58, -9)
    lv.flat(50)
    kerb3 = lv.x - 25
    lv.flat(20)
    t3 = table(lv, 9, 12, 12, name="Ledge3")
    lv.flat(50)
    cp4 = lv.x - 20
    cliff(lv, 7, land=(25, -2))
    lv.flat(60)
    kick2 = lv.x - 35
    lv.flat(30)
    lv.ease(40, 6).flat(30).slope(6, 2)
    head = lv.x
    lv.gap(22, dy=-4, name="Headland")
    lv.slope(20, -4.5).flat(110)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.rockfall(slide, "RockSlide", dx=14, height=9, size=1.4)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.log(kerbs + 10, 0.3, name="Kerb1", material="stone")
    lv.log(kerbs + 35, 0.3, name="Kerb2", material="stone")
    lv.mine(kerbs + 60, name="Keg1")
    lv.mine(kerbs + 61.2, name="Keg2")
    lv.wedge(kick, 1.15, 2.0, name="SteepKicker", material="stone")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.log(kerb3, 0.3, name="Kerb3", material="stone")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.wedge(kick2, 1.15, 2.0, name="SteepKicker2", material="stone")
    lv.finish(end - 40)
    for x, w, h in ((0, 12, 10), (95, 16, 16), (170, 14, 20), (260, 20, 14), (380, 16, 16), (480, 12, 12),
                    (600, 18, 10), (720, 14, 8)):
        lv.scenery(x, (w, h, 4), f"CliffWall{x}", material="stone", z=9)
    lv.scenery(cp1 - 6, (2, 1.2, 1.5), "Boulder1", material="stone", z=4)
    lv.windmill(head + 60, z=8)
    return lv


def level14():
    lv = Level(14, "Long Jump Meadow", "Mode 1: the longest jumps of the meadows one after another, "
               "tables that ask for just the right speed, kegs on the landings and a steep kicker "
               "over the hedge; sails sweep the last run-in.")
    lv.ground("RunIn", -20, depth=10).flat(90).slope(6, 3)
    landings = []
    for i, (width, length, lip) in enumerate(((22, 50, (7, 3.5)), (24, 55, (8, 4)), (26, 50, (6, 2.5)))):
        lv.gap(width, dy=-(3, 3.5, 4)[i], name=f"Landing{i + 1}")
        landings.append(lv.x)
        lv.flat(length).slope(*lip)
    lv.gap(20, dy=-2.5, name="Meadow")
    meadow = lv.x
    lv.flat(60)
    cp2 = lv.x - 20
    lv.flat(20)
    tables = []
    for i, (gap1, length, lip) in enumerate(((10, 13, (5, 1.8)), (8, 12, (5, 1.5)), (11, 13, (5, 2.0)))):
        tables.append(table(lv, gap1, length, 12, lip=lip, name=f"Hedge{i + 1}"))
        lv.flat(50)
    cp3 = lv.x - 20
    lv.flat(40)
    kick = lv.x - 20
    lv.flat(40).slope(7, 3.5)
    lv.gap(24, dy=-3.5, name="Landing4")
    lv.flat(50)
    kegs = lv.x - 20
    lv.flat(50)
    cp4 = lv.x - 20
    lv.flat(20)
    for i, (gap1, length, lip) in enumerate(((10, 13, (5, 1.8)), (9, 12, (5, 1.5)))):
        tables.append(table(lv, gap1, length, 12, lip=lip, name=f"Hedge{i + 4}"))
        lv.flat(50)
    lv.flat(20)
    mill = lv.x - 10
    lv.flat(50).ease(30, 3).flat(30).slope(6, 2)
    home = lv.x
    lv.gap(18, dy=-5, name="Home")
    lv.flat(130)
    end = lv.x
    runout(lv)
    lv.start()
    lv.mine(landings[0] + 40, name="Keg1")
    lv.checkpoint(landings[1] + 10, "CheckPoint1")
    lv.mine(landings[2] + 42, name="Keg2")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.wedge(kick, 1.15, 2.0, name="SteepKicker")
    lv.mine(kegs, name="Keg3")
    lv.mine(kegs + 1.2, name="Keg4")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.mill_sweep(mill, "Mill", lead=48)
    lv.checkpoint(home + 40, "CheckPoint5")
    lv.rockfall(home + 70, "RockFall", dx=-9, height=7)
    lv.finish(end - 40)
    for x in landings:
        lv.tree(x + 30, z=6)
    lv.house(meadow + 30, z=13)
    lv.fence(meadow + 10, meadow + 50)
    return lv


def level15():
    lv = Level(15, "Storm Ridge", "Mode 1, the last meadow: everything the meadows have taught, in one "
               "long ride through a storm: a staircase, a gorge bridge that falls away, table-tops to "
               "land just right, kegs and fallen trees to hop, steep banks, a drop off the ridge, sails "
               "to time, whoops and the longest jump home.")
    lv.ground("Foothills", -20, depth=10).flat(50).ease(35, 7).flat(15).stairs(4, -1.5, 6, riser=0.4).flat(40)
    cp1 = lv.x - 20
    gorge = lv.x
    lv.gap(20, name="GorgeEnd")
    lv.flat(60)
    tree1 = lv.x - 35
    lv.flat(20)
    tables = []
    for i, (gap1, length) in enumerate(((9, 12), (10, 13))):
        tables.append(table(lv, gap1, length, 12, lip=(5, 1.5) if i == 0 else (5, 1.8), name=f"Table{i + 1}"))
        lv.flat(50)
    cp2 = lv.x - 25
    lv.flat(20).ease(40, 8).flat(30)
    cliff(lv, 6, land=(25, -2))
    lv.flat(60)
    mill = lv.x - 20
    lv.flat(40)
    cp3 = lv.x - 15
    kick = lv.x + 25
    lv.flat(60)
    whoops(lv, 5, 1.1, 9)
    lv.flat(60)
    kegs = lv.x - 45
    lv.flat(30)
    tables.append(table(lv, 9, 12, 12, name="Table3"))
    lv.flat(60)
    cp4 = lv.x - 30
    lv.flat(30)
    tables.append(table(lv, 11, 13, 12, lip=(5, 2.0), name="Table4"))
    lv.flat(60)
    tree2 = lv.x - 40
    lv.flat(40)
    whoops(lv, 6, 1.2, 8)
    lv.flat(50)
    cp5 = lv.x - 20
    lv.flat(20)
    tables.append(table(lv, 10, 13, 12, lip=(5, 1.8), name="Table5"))
    lv.flat(60)
    tree3 = lv.x - 40
    lv.flat(5)
    kick2 = lv.x - 20
    lv.flat(50).slope(6, 3)
    home = lv.x
    lv.gap(26, dy=-3, name="Home")
    lv.flat(100)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.bridge(gorge, gorge + 20, lv.ground_y(gorge), 5, name="GorgeBridge")
    lv.log(tree1, 0.3, name="FallenTree1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.mill_sweep(mill, "Mill", lead=48)
    lv.checkpoint(cp3, "CheckPoint3")
    lv.wedge(kick, 1.15, 2.0, name="SteepBank")
    lv.mine(kegs, name="Keg1")
    lv.mine(kegs + 24, name="Keg2")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.log(tree2, 0.3, name="FallenTree2")
    lv.checkpoint(cp5, "CheckPoint5")
    lv.log(tree3, 0.3, name="FallenTree3")
    lv.mine(tree3 + 20, name="Keg3")
    lv.wedge(kick2, 1.15, 2.0, name="SteepBank2")
    lv.removable(end - 55, "StormGate", material="hazard")
    lv.finish(end - 35)
    for x in (20, 130, gorge + 40, cp2 + 40, mill + 60, kegs + 60, tree2 + 30, end):
        lv.tree(x, z=7, height=3.8, crown=3.0)
    lv.windmill(cp3 + 10, z=9)
    lv.house(home + 40, z=13, w=9)
    return lv


LEVELS = {n: f for n, f in ((1, level1), (2, level2), (3, level3), (4, level4), (5, level5), (6, level6),
                            (7, level7), (8, level8), (9, level9), (10, level10), (11, level11),
                            (12, level12), (13, level13), (14, level14), (15, level15))}
