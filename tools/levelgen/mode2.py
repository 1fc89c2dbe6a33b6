"""Mode 2, STUNT PARK: stunt yards of containers, ramps and scrap, levels 16
to 30.

Every park has its loops: ride in at full speed and the bike goes round and
out again. The first two ride on the throttle alone and teach with signs;
then mines to hop, table-tops to land by easing off, steep kickers, walls,
and the yard's machines to time: hammers, presses, sliding decks, wrecking
balls with barrel heads and loads dropping from cranes, closer and closer
together. Props: container stacks, cranes, tyre stacks, floodlights and
striped barriers; scrap piles in the scrap yards."""

from course import YARD, Level

SCRAP = {"ground": "ground_rock", "ramp": "metal", "block": "metal"}
CONCRETE = {"ground": "ground_dirt", "ramp": "metal", "block": "hazard"}


def runout(lv, length=50):
    """The flat after the finish line, where the bike stops."""
    lv.flat(length - 15).slope(15, 2)


# --- Sections -------------------------------------------------------------------------
# Each draws its ground from the pen on and sets its pieces on it; the ones
# with a machine start on a flat run-in long enough to be met at full speed.


def loop(lv, radius=5.5, before=25.0, after=35.0, name="Loop"):
    """A loop on the flat; returns the x of its foot."""
    lv.flat(before + 2 * radius + after)
    foot = lv.x - after - radius
    lv.loop(foot, name=lv._name(name), radius=radius)
    return foot


def funbox(lv, up=10, top=20, down=10, height=2.0, before=20, after=30, material="metal", name="Funbox"):
    lv.flat(before + up + top + down + after)
    x = lv.x - after - down - top - up
    lv.funbox(x, up, top, down, height, lv._name(name), material=material)
    return x


def container_jump(lv, kick=2.4, row=12, land=2.8, before=20, after=40, name="Containers"):
    """A kicker over a row of containers onto a landing ramp."""
    lv.flat(before + 8 + 4 + row + 16 + after)
    x = lv.x - after - 16 - row - 4 - 8
    n = lv._name(name)
    lv.wedge(x, 8, kick, name=n + "Kicker")
    lv.block(x + 12, row, 2.6, n, material="hazard")
    lv.wedge(x + 12 + row, 16, land, name=n + "Landing", down=True)
    return x


def table(lv, gap1=9, length=12, gap2=12, lip=(5, 1.5), kick=(3, 1.0), name="Pit"):
    """A table between two pits that full speed overshoots (see mode1)."""
    lv.slope(*lip)
    edge = lv.x
    lv.gap(gap1, dy=-lip[1], name=lv._name(name))
    lv.flat(length - kick[0]).slope(*kick)
    lv.gap(gap2, dy=-kick[1], name=lv._name(name))
    return edge


def gap(lv, width=16, lip=(6, 2.5), name="Pit"):
    lv.slope(*lip)
    edge = lv.x
    lv.gap(width, dy=-lip[1], name=lv._name(name))
    return edge


def steep_kicker(lv, before=30, after=45):
    return lv.kicker("SteepKicker", "metal", before, after)


def hammer(lv, lead=44, bomb=False, before=60, after=40, name="Hammer"):
    """A hammer (or a wrecking ball with a barrel for a head) swinging across
    the lane, started as the rider comes `lead` metres near."""
    lv.flat(before + after)
    x = lv.x - after
    if bomb:
        lv.hammer(x, lv._name(name), lead=lead, angle=70, period=3.0, bomb=True, clear=0.1, head=0.9)
    else:
        lv.hammer(x, lv._name(name), lead=lead, angle=70, period=3.0)
    return x


def press(lv, before=60, after=40, name="Press"):
    lv.flat(before + after)
    x = lv.x - after
    lv.crusher(x, lv._name(name), lead=48, period=3.0)
    return x


def deck(lv, before=50, after=50, name="Deck"):
    """A deck that slides across a pit while the rider comes near."""
    lv.flat(before)
    x = lv.x
    lv.gap(9, name=lv._name(name + "Pit"))
    lv.flat(after)
    lv.slide_deck(x, x + 9, lv.ground_y(x - 1), lv._name(name), lead=26, period=4.0)
    return x


def crane_drop(lv, before=40, after=40):
    lv.flat(before + after)
    x = lv.x - after - 12
    lv.drop_ahead(x, lv._name("CraneDrop"), dx=12, height=8)
    return x


def wall(lv, height=8, steep=60):
    """A wall the bike rides up and flies off, high over the yard, and the
    long ramp down beyond its lip that it lands on."""
    lv.flat(10).wall(height, steep=steep)
    lv.flat(2).ease(6.5 * height, -height).flat(20)


# --- Scenery ---------------------------------------------------------------------------


def containers(lv, xs, z=5.0, stacked=True):
    for i, x in enumerate(xs):
        lv.container(x, z=z, material="hazard" if i % 2 else "metal")
        if stacked and i % 3 == 0:
            lv.container(x + 1, z=z, y=lv._ground_or_zero(x) + 3.9, material="metal" if i % 2 else "hazard")


def tyres(lv, x, z=4.2, count=3):
    n = lv._name("Tyres")
    for k in range(count):
        lv.scenery(x + k * 1.3, (1.2, 0.5, 1.2), f"{n}_{k}", material="stone", z=z,
                   y=lv._ground_or_zero(x) + 0.25 + 0.5 * (k % 2))


def floodlight(lv, x, z=7.0, height=12.0):
    n = lv._name("Floodlight")
    lv.scenery(x, (0.4, height, 0.4), n + "Mast", material="metal", z=z)
    lv.box(x, lv._ground_or_zero(x) + height, (2.2, 0.8, 0.6), n + "Lamp", material="checkpoint_lit",
           tag="Untagged", z=z)


def barrier(lv, x0, x1, z=3.4):
    n = lv._name("Barrier")
    g = lv._ground_or_zero((x0 + x1) / 2)
    lv.box((x0 + x1) / 2, g + 0.5, (x1 - x0, 1.0, 0.3), n, material="hazard", tag="Untagged", z=z)


def scrap(lv, xs, z=8.0):
    for x in xs:
        lv.scenery(x, (8, 3 + (int(x) % 4), 3), lv._name("ScrapPile"), material="metal", z=z, rotation=(0, 0, 6))


# --- Levels ----------------------------------------------------------------------------


def level16():
    lv = Level(16, "Park Gates", "Mode 2, first level: the park's gates and its first loop: signs show "
               "how (keep the gas on round the loop), a funbox, a kicker over a container and a "
               "second loop. The throttle alone rides it.", look=YARD)
    lv.ground("Gates", -20, depth=10).flat(30)
    lv.sign(8, "STUNT PARK\nHOLD THE GAS")
    funbox(lv, 10, 16, 10, 1.4, before=20, after=30)
    cp1 = lv.x - 15
    lv.flat(20)
    lv.sign(lv.x, "LOOP AHEAD:\nKEEP THE GAS ON")
    l1 = loop(lv, 5.0, before=30)
    container_jump(lv, kick=2.0, row=8, land=2.4)
    cp2 = lv.x - 15
    lv.flat(10)
    l2 = loop(lv, 5.5, before=30, after=50)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.finish(end - 25)
    containers(lv, (15, l1 - 25, l1 + 30, l2 - 20, end))
    floodlight(lv, l1)
    floodlight(lv, l2 + 8)
    barrier(lv, 0, 25)
    return lv


def level17():
    lv = Level(17, "Container Park", "Mode 2: up onto rows of shipping containers and down again, a "
               "ditch to hop, two loops, and a hammer swinging high over the lane.", look=YARD)
    lv.ground("Yard", -20, depth=10).flat(40)
    funbox(lv, 14, 30, 14, 2.0, before=10)
    cp1 = lv.x - 15
    loop(lv, 5.5, before=35)
    gap(lv, 6, lip=(6, 0.8), name="Ditch")
    lv.flat(30)
    funbox(lv, 14, 36, 14, 2.0, before=10, material="hazard")
    lv.flat(30)
    cp2 = lv.x
    lv.flat(30)
    ham = lv.x + 20
    lv.flat(50)
    lv.hammer(ham, "Hammer", lead=8, clear=3.2, rod=3.0, angle=50, period=2.4)
    l2 = loop(lv, 6.0, before=30, after=50)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.removable(end - 40, "YardGate", material="hazard")
    lv.finish(end - 20)
    containers(lv, (20, 110, 180, 260, 350, l2 + 20))
    lv.crane(220, z=12)
    tyres(lv, cp2 + 5)
    return lv


def level18():
    lv = Level(18, "Funbox Alley", "Mode 2: an alley of funboxes and a spine, the park's first mines "
               "(hop them: a sign shows how), a loop and a crate that drops from a gantry behind the "
               "rider.", look=YARD)
    lv.ground("Alley", -20, depth=10).flat(30)
    funbox(lv, 10, 16, 10, 1.2, before=10)
    funbox(lv, 12, 24, 12, 1.6, before=10)
    cp1 = lv.x - 10
    lv.flat(30)
    spine = lv.x
    lv.flat(20 + 20 + 30)
    lv.sign(lv.x - 10, "MINES: HOP THEM\nWITH SPACE")
    m = lv.mines(2, 30, before=35)
    cp2 = lv.x - 10
    l1 = loop(lv, 5.5, before=35)
    drop = lv.x
    lv.flat(40)
    funbox(lv, 12, 20, 12, 1.5, before=10)
    lv.mines(1, before=30, after=40)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.wedge(spine, 10, 1.4, name="SpineUp")
    lv.wedge(spine + 10, 10, 1.4, name="SpineDown", down=True)
    lv.checkpoint(cp2, "CheckPoint2")
    lv.scripted("falling", drop + 10, "CrateDrop", [
        {"name": "DropCrate", "kind": "box", "position": [drop + 2, 7, 0], "size": [1.5, 1.5, 1.5],
         "material": "crate", "physics": {"mass": 60}}])
    lv.box(drop + 2, 7.6, (2, 0.3, 7.4), "Gantry", material="metal", tag="Untagged")
    for z in (-3.6, 3.6):
        lv.box(drop + 2, 3.8, (0.3, 7.6, 0.3), f"GantryLeg{'Near' if z < 0 else 'Far'}", material="metal",
               tag="Untagged", z=z)
    lv.removable(end - 40, "AlleyGate", material="hazard")
    lv.finish(end - 20)
    containers(lv, (10, 90, 160, m + 20, l1 + 30, end - 10))
    barrier(lv, m - 20, m + 40)
    floodlight(lv, l1 - 5)
    return lv


def level19():
    lv = Level(19, "Tyre Yard", "Mode 2: a yard of old tyres: tyre whoops, a kicker cut steep that "
               "throws the bike nose-high, the yard's first press (it starts pounding as the rider "
               "comes near), mines among the tyres and two loops.", look=YARD)
    lv.ground("TyreYard", -20, depth=10).flat(50).bumps(6, 0.6, 6).flat(20)
    k1 = steep_kicker(lv)
    cp1 = lv.x - 10
    loop(lv, 5.5, before=35)
    p = press(lv)
    cp2 = lv.x - 5
    lv.flat(20).bumps(5, 0.7, 7)
    m = lv.mines(2, 28, before=30)
    loop(lv, 6.0, before=30)
    gap(lv, 12, lip=(6, 2.0), name="Ditch")
    lv.flat(60)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.removable(end - 40, "TyreGate", material="hazard")
    lv.finish(end - 20)
    for x in (15, 70, k1 + 20, p - 30, m + 10, end - 30):
        tyres(lv, x)
    lv.container(p + 30, z=5)
    lv.crane(m + 40, z=12)
    return lv


def level20():
    lv = Level(20, "Hammer Alley", "Mode 2: hammers swing across the alley: the first starts as the "
               "rider reaches it and swings clear, the next must be met at the right moment; a short "
               "table over the alley's pit (ease off: a sign says so), a loop and a crate that drops "
               "behind the rider.", look=YARD)
    lv.ground("Alley", -20, depth=10).flat(30)
    h1 = hammer(lv, lead=8, before=50)
    cp1 = lv.x - 5
    funbox(lv, 10, 30, 10, 2.2, before=10)
    h2 = hammer(lv, lead=44, before=60)
    lv.flat(30)
    lv.sign(lv.x - 10, "SHORT TABLE:\nEASE OFF THE GAS")
    lv.flat(20)
    t = table(lv, 9, 12, 12, name="AlleyPit")
    lv.flat(40)
    cp2 = lv.x - 15
    loop(lv, 6.0, before=35)
    drop = lv.x
    lv.flat(30)
    lv.mines(1, before=30)
    funbox(lv, 10, 24, 10, 2.0, before=10)
    loop(lv, 5.5, before=30, after=40)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.rockfall(drop + 10, "CrateDrop", dx=-8, height=7, size=1.5, mass=60, material="crate")
    lv.removable(end - 40, "AlleyGate", material="hazard")
    lv.finish(end - 20)
    containers(lv, (20, h1 + 30, h2 - 30, t + 40, end - 20))
    barrier(lv, h2 - 10, h2 + 10)
    return lv


def level21():
    lv = Level(21, "Scrap Heaps", "Mode 2: over the scrap heaps: climbs and drops, a wall of scrap to "
               "ride up, a wrecking ball with a barrel for a head swinging at wheel height, mines in "
               "the scrap, a steep kicker and a long jump from the last heap.", look=SCRAP)
    lv.ground("Heaps", -20, round=0.6, depth=10).flat(50).ease(25, 6).flat(12).to(0.6, -5).slope(20, -1)
    lv.flat(30)
    cp1 = lv.x - 15
    b = hammer(lv, lead=8, bomb=True, before=60, name="Ball")
    wall(lv, 8, steep=60)
    lv.flat(40)
    m = lv.mines(2, 26, before=30)
    cp2 = lv.x - 20
    steep_kicker(lv)
    lv.ease(30, 5).flat(40)
    lv.stairs(5, 0.5, 5, riser=0.6).flat(30)
    cp3 = lv.x - 10
    lv.flat(30)
    table(lv, 9, 12, 12, name="HeapPit")
    lv.flat(30).ease(20, 3).flat(15).slope(5, 2)
    lv.gap(18, dy=-5, name="YardFloor")
    lv.slope(30, -6.5).flat(100)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.rockfall(end - 90, "ScrapFall", dx=-10, height=8, size=1.3, mass=70, material="metal")
    lv.finish(end - 60)
    scrap(lv, (10, 90, b + 20, m, m + 90, cp3, end - 20))
    lv.crane(b + 60, z=13)
    return lv


def level22():
    lv = Level(22, "Crane Works", "Mode 2: under the cranes: a deck that a crane swings in across a "
               "pit (be there when it is), a container that drops from a hook ahead of a slow rider, "
               "a hammer to time, a table, a loop and mines by the crane rails.", look=YARD)
    lv.ground("Works", -20, depth=10).flat(90)
    cp1 = lv.x - 30
    d = deck(lv, before=60)
    c = crane_drop(lv, before=30)
    funbox(lv, 10, 24, 10, 2.0, before=10)
    h = hammer(lv, lead=44, before=60)
    cp2 = lv.x - 10
    lv.flat(30)
    table(lv, 9, 12, 12, name="WorksPit")
    lv.flat(40)
    loop(lv, 6.0, before=30)
    m = lv.mines(2, 26, before=30, pair=True)
    cp3 = lv.x - 10
    lv.flat(30)
    funbox(lv, 10, 20, 10, 1.8, before=10)
    gap(lv, 16, name="WorksFar")
    lv.flat(90)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(end - 50, "WorksGate", material="hazard")
    lv.finish(end - 30)
    lv.crane(d - 10, z=10, height=18)
    lv.crane(c + 10, z=12, height=16)
    lv.crane(m, z=11)
    containers(lv, (20, h - 30, h + 40, end - 20))
    return lv


def level23():
    lv = Level(23, "Ramp Park", "Mode 2: the park's big ramps: kickers that send the rider over rows "
               "of containers onto landing ramps, a stair of boxes, a double loop, short tables and "
               "a last gap.", look=YARD)
    lv.ground("Park", -20, depth=10).flat(30)
    container_jump(lv, 2.2, 10, 2.6, before=30)
    cp1 = lv.x - 15
    container_jump(lv, 2.5, 14, 2.6, before=30)
    lv.flat(20)
    loop(lv, 5.5, before=30, after=20)
    loop(lv, 6.0, before=10)
    lv.seam("BoxStairs", material="metal", round=0.3)
    lv.stairs(4, 0.5, 5, riser=0.6).flat(12).stairs(2, -1.0, 6, riser=0.8)
    lv.seam("ParkMid", material="ground_dirt")
    lv.flat(40)
    cp2 = lv.x - 20
    table(lv, 10, 13, 12, lip=(5, 1.8), name="ParkPit")
    lv.flat(50)
    container_jump(lv, 2.5, 16, 3.0, before=20)
    m = lv.mines(2, 24, before=25, pair=True)
    cp3 = lv.x - 10
    lv.flat(30)
    table(lv, 9, 12, 12, name="ParkPit")
    lv.flat(40)
    gap(lv, 22, lip=(6, 3), name="ParkFar")
    lv.flat(90)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(end - 50, "ParkGate", material="hazard")
    lv.finish(end - 30)
    containers(lv, (20, cp1 + 20, cp2 - 40, m, end - 20))
    for x in (cp1 - 40, cp2, cp3 + 20):
        floodlight(lv, x)
    return lv


def level24():
    lv = Level(24, "Loop Yard", "Mode 2: the yard of loops: loops back to back, the park's biggest "
               "loop, mines between them to hop as the bike comes out, a steep kicker and a table.",
               look=CONCRETE)
    lv.ground("LoopYard", -20, depth=10).flat(40)
    loop(lv, 5.0, before=30, after=15)
    loop(lv, 5.5, before=10, after=40)
    cp1 = lv.x - 20
    m1 = lv.mines(2, 24, before=25)
    loop(lv, 7.0, before=40, after=50)
    steep_kicker(lv)
    cp2 = lv.x - 10
    lv.flat(30)
    table(lv, 10, 13, 12, lip=(5, 1.8), name="YardPit")
    lv.flat(40)
    loop(lv, 6.0, before=30, after=15)
    loop(lv, 6.5, before=10, after=40)
    press(lv, before=60)
    m2 = lv.mines(2, 26, before=20, pair=True)
    cp3 = lv.x - 10
    loop(lv, 6.0, before=35, after=30)
    funbox(lv, 10, 20, 10, 2.0, before=10)
    lv.flat(60)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.finish(end - 30)
    for x in (10, m1, cp2 + 40, m2, end - 30):
        floodlight(lv, x, z=8)
    containers(lv, (50, cp1 + 60, cp3 + 50))
    barrier(lv, m1 - 10, m1 + 40)
    return lv


def level25():
    lv = Level(25, "Press Row", "Mode 2: a row of presses pounding over the lane, mines between them, "
               "short tables over the pits of the press shop, a wall up to the gantry deck and a loop "
               "out of the shop.", look=CONCRETE)
    lv.ground("PressShop", -20, depth=10).flat(30)
    p1 = press(lv, before=60, after=30)
    p2 = press(lv, before=60, after=40)
    cp1 = lv.x - 20
    m1 = lv.mines(2, 26, before=25)
    table(lv, 9, 12, 12, name="ShopPit")
    lv.flat(50)
    cp2 = lv.x - 20
    wall(lv, 8, steep=60)
    lv.flat(40)
    p3 = press(lv, before=60, after=40)
    loop(lv, 6.0, before=30)
    cp3 = lv.x - 10
    lv.flat(30)
    table(lv, 10, 13, 12, lip=(5, 1.8), name="ShopPit")
    lv.flat(40)
    m2 = lv.mines(2, 24, before=25, pair=True)
    steep_kicker(lv)
    loop(lv, 6.0, before=20, after=40)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(end - 40, "ShopGate", material="hazard")
    lv.finish(end - 20)
    for x in (p1 - 20, p2 + 25, p3 - 30, m2 + 20):
        floodlight(lv, x, z=8)
    containers(lv, (10, m1 + 10, cp3 + 20, end - 10), stacked=False)
    return lv


def level26():
    lv = Level(26, "Container Stairs", "Mode 2: stairs built of containers, up and down again, with mines "
               "in the gaps between the stacks, hammers on the way, walls, loops, tables and a last "
               "drop to the yard.", look=YARD)
    lv.ground("Dock", -20, depth=10).flat(60)
    lv.seam("ContainerStairs", material="metal", round=0.3)
    lv.stairs(5, 0.5, 5, riser=0.6).flat(40)
    lv.stairs(4, -0.6, 6, riser=0.5)
    lv.seam("Dock2", material="ground_dirt")
    lv.flat(20)
    cp1 = lv.x - 10
    h1 = hammer(lv, lead=44, before=60)
    lv.flat(10)
    x = lv.x
    lv.flat(10 + 3 * 30 + 8 + 40)
    lv.wedge(x, 10, 2.5, name="StackRamp")
    for k, (length, h) in enumerate(((24, 2.5), (24, 2.0), (24, 1.5))):
        sx = x + 10 + k * 30
        lv.block(sx, length, h, f"Stack{k + 1}", material="metal" if k % 2 else "hazard")
        if k < 2:
            lv.mine(sx + length + 2.2, name=f"GapMine{k + 1}")
    lv.wedge(x + 10 + 2 * 30 + 24, 8, 1.5, name="StackDown", down=True)
    cp2 = lv.x - 20
    loop(lv, 6.0, before=25)
    wall(lv, 9, steep=62)
    lv.flat(30)
    table(lv, 10, 13, 12, lip=(5, 1.8), name="DockPit")
    lv.flat(40)
    cp3 = lv.x - 20
    h2 = hammer(lv, lead=8, before=50)
    table(lv, 9, 12, 12, name="DockPit")
    lv.flat(30)
    m = lv.mines(2, 26, before=25, pair=True)
    steep_kicker(lv)
    loop(lv, 6.5, before=30)
    funbox(lv, 12, 24, 12, 2.0, before=10, material="hazard")
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.removable(end - 40, "DockGate", material="hazard")
    lv.finish(end - 20)
    containers(lv, (20, h1 - 30, x + 40, cp2 + 30, h2 + 30, m + 40, end))
    lv.crane(x + 50, z=13, height=18)
    return lv


def level27():
    lv = Level(27, "Wrecking Yard", "Mode 2: the wrecking yard: wrecking balls with barrels for heads to "
               "meet at the right moment, a press, a container that drops from a crane onto the track "
               "(be under it quickly), scrap walls, mines and tables between the heaps.", look=SCRAP)
    lv.ground("WreckYard", -20, round=0.6, depth=10).flat(40)
    b1 = hammer(lv, lead=44, bomb=True, before=60, name="Ball")
    cp1 = lv.x - 20
    gap(lv, 18, name="WreckPit")
    lv.flat(30)
    p = press(lv, before=50)
    c = crane_drop(lv, before=40)
    cp2 = lv.x - 10
    lv.flat(20)
    table(lv, 9, 12, 12, name="WreckPit")
    lv.flat(40)
    wall(lv, 8, steep=60)
    lv.flat(30)
    m = lv.mines(2, 24, before=25)
    cp3 = lv.x - 10
    b2 = hammer(lv, lead=8, bomb=True, before=60, name="Ball")
    steep_kicker(lv)
    table(lv, 10, 13, 12, lip=(5, 1.8), name="WreckPit")
    lv.flat(40)
    loop(lv, 6.0, before=30)
    cp4 = lv.x - 10
    p2 = press(lv, before=50)
    m2 = lv.mines(2, 24, before=25)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.removable(end - 40, "WreckGate", material="hazard")
    lv.finish(end - 20)
    scrap(lv, (10, b1 + 20, p - 20, c + 30, m, b2 + 30, end - 20))
    lv.crane(c + 12, z=10, height=16)
    return lv


def level28():
    lv = Level(28, "Stack Jumps", "Mode 2: a row of container stacks high over the yard floor: jumps "
               "from stack to stack, short stacks to land on gently, a hammer to time on one, a press "
               "on another, mines on the long stacks and a big loop down on the floor.", look=YARD)
    lv.ground("Yard", -20, depth=10).flat(70).ease(20, 3)
    lv.seam("StackOne", material="metal", round=0.3)
    lv.flat(40)
    cp1 = lv.x - 20
    gap(lv, 20, name="StackGap")
    lv.flat(20)
    h = hammer(lv, lead=44, before=50)
    table(lv, 9, 12, 12, name="StackGap")
    lv.flat(60)
    m1 = lv.mines(2, 24, before=25)
    cp2 = lv.x - 10
    lv.flat(20)
    table(lv, 10, 13, 12, lip=(5, 1.8), name="StackGap")
    lv.flat(30)
    p = press(lv, before=60)
    cp3 = lv.x - 10
    gap(lv, 20, name="StackGap")
    lv.flat(40)
    table(lv, 11, 13, 12, lip=(5, 2.0), name="StackGap")
    lv.flat(30)
    h2 = hammer(lv, lead=8, before=50)
    gap(lv, 20, name="StackGap")
    lv.flat(40)
    table(lv, 9, 12, 12, name="StackGap")
    lv.flat(60)
    m2 = lv.mines(2, 24, before=20, pair=True)
    lv.slope(6, 2.5)
    lv.gap(22, dy=-5.5, name="YardEnd", material="ground_dirt")
    lv.slope(16, -3).flat(40)
    cp4 = lv.x - 30
    loop(lv, 7.0, before=30)
    lv.flat(30)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.finish(end - 20)
    containers(lv, (20, h - 20, m1 + 10, p + 20, m2, end - 10), z=6)
    lv.crane(p, z=14, height=20)
    return lv


def level29():
    lv = Level(29, "Iron Gauntlet", "Mode 2: the yard's machines in quick succession: a hammer, a press, "
               "a deck that slides across a pit, a wrecking ball, a container dropping ahead, mines, "
               "tables, walls and loops, with little time between them.", look=CONCRETE)
    lv.ground("Gauntlet", -20, depth=10).flat(30)
    h1 = hammer(lv, lead=8, before=50, after=30)
    p1 = press(lv, before=50)
    cp1 = lv.x - 5
    d = deck(lv, before=55)
    b = hammer(lv, lead=44, bomb=True, before=50, name="Ball")
    c = crane_drop(lv, before=40)
    cp2 = lv.x - 10
    m1 = lv.mines(2, 24, before=25, pair=True)
    table(lv, 10, 13, 12, lip=(5, 1.8), name="GauntletPit")
    lv.flat(40)
    loop(lv, 6.0, before=30, after=20)
    loop(lv, 6.5, before=10)
    cp3 = lv.x - 10
    wall(lv, 9, steep=62)
    lv.flat(20)
    p2 = press(lv, before=60)
    steep_kicker(lv)
    cp4 = lv.x - 10
    lv.flat(20)
    table(lv, 11, 13, 12, lip=(5, 2.0), name="GauntletPit")
    lv.flat(40)
    m2 = lv.mines(3, 22, before=25)
    gap(lv, 24, lip=(6, 3), name="GauntletEnd")
    lv.flat(80)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.removable(end - 50, "GauntletGate", material="hazard")
    lv.finish(end - 30)
    containers(lv, (10, h1 + 20, d + 30, c + 20, m1, p2 - 20, m2, end - 20))
    lv.crane(c + 12, z=10, height=16)
    for x in (p1, cp3, cp4):
        floodlight(lv, x, z=8)
    return lv


def level30():
    lv = Level(30, "Grand Stunt Park", "Mode 2, the last yard: the park's whole show in one ride: big "
               "kickers over containers, container stairs, hammers and presses to time, a sliding "
               "deck, wrecking balls, stacks with short tables, mines, walls, a run of loops and the "
               "big jump to the finish.", look=YARD)
    lv.ground("Park", -20, depth=10).flat(30)
    container_jump(lv, 2.5, 14, 2.6, before=30)
    lv.seam("ParkStairs", material="metal", round=0.3)
    lv.stairs(4, 0.5, 5, riser=0.6).flat(20).stairs(4, -0.5, 6, riser=0.5)
    lv.seam("ParkMid", material="ground_dirt")
    lv.flat(30)
    cp1 = lv.x - 10
    h1 = hammer(lv, lead=44, before=60)
    d = deck(lv, before=55)
    p1 = press(lv, before=50)
    cp2 = lv.x - 10
    lv.flat(20)
    table(lv, 10, 13, 12, lip=(5, 1.8), name="StackPit")
    lv.flat(40)
    m1 = lv.mines(2, 24, before=25, pair=True)
    loop(lv, 6.0, before=30, after=20)
    loop(lv, 7.0, before=10, after=40)
    cp3 = lv.x - 20
    b = hammer(lv, lead=8, bomb=True, before=60, name="Ball")
    wall(lv, 9, steep=62)
    lv.flat(30)
    steep_kicker(lv)
    cp4 = lv.x - 10
    lv.flat(20)
    table(lv, 11, 13, 12, lip=(5, 2.0), name="StackPit")
    lv.flat(40)
    c = crane_drop(lv, before=40)
    m2 = lv.mines(3, 22, before=25)
    cp5 = lv.x - 10
    lv.flat(20)
    gap(lv, 26, lip=(6, 3), name="ParkEnd")
    lv.flat(55)
    end = lv.x
    runout(lv)
    lv.start()
    lv.checkpoint(cp1, "CheckPoint1")
    lv.checkpoint(cp2, "CheckPoint2")
    lv.checkpoint(cp3, "CheckPoint3")
    lv.checkpoint(cp4, "CheckPoint4")
    lv.checkpoint(cp5, "CheckPoint5")
    lv.finish(end - 30)
    containers(lv, (20, h1 - 30, d + 20, p1 + 30, m1, b + 30, c + 25, m2 + 20, end - 20))
    lv.crane(d, z=12, height=18)
    for x in (cp1, cp3, cp5):
        floodlight(lv, x, z=8)
    return lv


LEVELS = {n: f for n, f in ((16, level16), (17, level17), (18, level18), (19, level19), (20, level20),
                            (21, level21), (22, level22), (23, level23), (24, level24), (25, level25),
                            (26, level26), (27, level27), (28, level28), (29, level29), (30, level30))}
