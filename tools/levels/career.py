#!/usr/bin/env python3
"""Builds the career levels 1..20 from the design table below.

    python3 tools/levels/career.py           write the levels, the hazard
                                             templates and the career entries
                                             of the gameplay scene
    python3 tools/levels/career.py --check   exit 1 if any of them differs
                                             from what this tool makes

Every career level is a course: laid out unrolled, one deck along +z,
section by section from its row of LEVELS (the cursor starts at the spawn
point, z = 0, and each section takes its length of deck and leaves its
pieces, volumes, pickups, hazards and the automated driver's path points
behind), then bent by its bends, crests and dips into a chain of track
pieces (kit.Course), which carries everything else along. The kit is the one Level 1 ships
with (straight deck, rails and kerbs, kickers, ramps, loops, the hazard and
prop templates), so a row reads as a designer's plan of the level.

The level's finish is not part of its template: the scene places Others/Finish1
at LevelPlacements/CareerFinish<i>; this tool writes that placement from the
level's length.

The "Hammer" and "WrongWay" hazard templates and their two sprites are made
here as well (pure code, so they reproduce byte for byte).

What each level brings that the ones before did not (the course, then what
stands on it):

    level  new
      1    gas and steering on a wide railed deck, one gentle bend, one small kicker
      2    changes of lane both ways, bends both ways
      3    kickers with coins in their arc, a nitro top-up
      4    the refill pad and the boost, a crest, the speed ring
      5    checkpoints and the revive point, a spin, a ramp
      6    the loop with ground grip, a dip
      7    pendulums (and the drone that follows one), the first laser barrier across the line
      8    laser gates beside the line, a banked bend, an open bend, a pitch flip
      9    fire balls down a lane, a roll, a barrier after a banked bend
     10    turntables, a banked S-bend and a right angle, a faster barrier
     11    hammers that crack the shoulder, an open S-bend, the half pipe
     12    the fork with its wrong-way half, an open S-bend, a barrier lit longer
     13    cinematic views, a narrow open banked hairpin, two barriers out of step
     14    pendulum and laser gate together, an open right angle, a crest
     15    crest into dip, the split into two lanes, two barriers about a split
     16    the climbing spiral, the banner burst at its top ("CarStop"), the long roll
           ("CarHoriSetBehaviour")
     17    fork then pendulums, a narrow open banked bend, barriers lit longer
     18    loop, lasers and a spin with a side view, a narrow hairpin and a dip
     19    everything on a long run: fire, a ball across the line, hammer, turntable, two barriers
     20    the final: fork, gates, hammer, a ball across the line, turntable, hairpins and a U-turn
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

ROOT = kit.ROOT
CONTENT = kit.CONTENT

ASPHALT = "materials/track_asphalt.json"
RAMP = "materials/track_ramp.json"
MEGA = "materials/track_mega.json"

DECK_WIDTH = 30
RAIL_X = 14.6
KERB_X = 11.6
FINISH_RUNOUT = 60      # deck past the finish line, metres (the finish brakes in slow motion)
LOOP_X = -5             # the line into a loop; it leaves 10 m to the right
HALF_X = 5.5            # the middle of a fork's half, between the median and the kerb
HAMMER_X = 11           # a hammer stands at the edge and strikes the shoulder
FIRE_X = 11             # fire balls roll down the outer lane, from the launcher all the way back
LANE_PER_METRE = 7      # ... and at least this many metres on per metre across
LANE_MIN = 70           # metres for a change of lane
BARRIER_HALF = 13.6     # a laser barrier's posts stand just inside the rails
START_OPEN = 30         # the start straight stays open (no rails) for this many metres
PATH_COMMENT = ("The automated driver's line, in driving order; the finish volume ends it. 'Slow' caps the "
                "speed on the way to a point, 'NoNitro' keeps the nitro off, 'NoSteer' keeps the wheel "
                "straight (loops).")


# ---------------------------------------------------------------- kit pieces

def piece(name, pos, comps, rot=None, comment=None, children=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o["position"] = [r(v) for v in pos]
    if rot:
        o["rotation"] = rot
    if comps:
        o["components"] = comps
    if comment:
        o["comment"] = comment
    if children:
        o["children"] = children
    return o


def r(v):
    """Round a coordinate the way a designer would write it."""
    return kit.num(v, 2)


def track(kind, material, **fields):
    c = {"type": "TrackPiece", "kind": kind}
    c.update(fields)
    return [c, {"type": "MeshRenderer", "material": material}]


def volume(name, tag, pos, size, comment=None):
    return piece(name, pos, [{"type": "BoxCollider", "isTrigger": True, "size": size}], tag=tag, comment=comment)


def template(path, name, pos, **extra):
    o = {"template": path, "name": name, "position": [r(v) for v in pos]}
    o.update(extra)
    return o


# ---------------------------------------------------------------- the builder

class Level:
    """A level under construction: the cursor along z, the driver's line x."""

    def __init__(self, index, row):
        self.index = index
        self.row = row
        self.z = 0.0
        self.x = 0.0
        self.objects = []       # pieces and volumes, in build order
        self.props = []         # coins, pickups, hazards, props, scenery
        self.path = []          # (name, x, z)
        self.no_rails = []      # (z0, z1) stretches with no rails or kerbs (loops)
        self.names = {}
        self.coins = 0
        self.checkpoints = 0
        self.hazards = []
        self.stunts = []
        self.start_x = 0.0
        self.origin_x = 0.0            # where the scene places the level across (the spawn is at world x = 0)
        self.open_until = row.get("open", START_OPEN)  # no rails before this (the start, an opening loop)
        self.course = kit.Course()
        self.new = []                  # course pieces this level uses, for the table
        self.barriers = []             # where the laser barriers stand, unrolled z
        self.swings = []               # where the wrecking balls across the line hang, unrolled z

    def name(self, base):
        """base1, base2, ... in build order."""
        n = self.names.get(base, 0) + 1
        self.names[base] = n
        return "%s%d" % (base, n)

    def names_of(self, base):
        """The names given so far to objects named after `base`."""
        return ["%s%d" % (base, i) for i in range(1, self.names.get(base, 0) + 1)]

    def point(self, flags="", x=None, z=None):
        x = self.x if x is None else x
        z = self.z if z is None else z
        if self.path and abs(self.path[-1][1] - x) < 0.5 and abs(self.path[-1][2] - z) < 0.5:
            # A point on top of the last one would leave the driver no line
            # to judge "passed" by: the later section's flags win.
            self.path.pop()
        n = "P%d%s" % (len(self.path), flags)
        self.path.append((n, x, z))

    def coin_row(self, z0, n, x=None, step=4.0, y=1.2):
        base = "Coin" + chr(ord("A") + sum(1 for o in self.props if o.get("name", "").endswith("_0")))
        for i in range(n):
            self.props.append(template("Props/Coin", "%s_%d" % (base, i), [self.x if x is None else x, y, z0 + i * step]))
        self.coins += n

    def coin_line(self, z0, z1, x0, x1, n, y=1.2):
        """Coins along a straight stretch of the driver's line from (x0, z0) to (x1, z1)."""
        base = "Coin" + chr(ord("A") + sum(1 for o in self.props if o.get("name", "").endswith("_0")))
        for i in range(n):
            t = (i + 0.5) / n
            self.props.append(template("Props/Coin", "%s_%d" % (base, i), [x0 + (x1 - x0) * t, y, z0 + (z1 - z0) * t]))
        self.coins += n


# Each section takes the level and its arguments, adds what it holds and
# moves the cursor past itself.

def s_run(L, length, coins=0, flags="", at=0.3):
    """A plain stretch of deck; coins on the line a little way in."""
    if coins:
        L.coin_row(L.z + length * at, coins)
    L.z += length
    L.point(flags)


def s_lane(L, x, length=70, coins=0, flags="SlowNoNitro"):
    """Move the line sideways to x over at least LANE_MIN metres (a gentle S
    on a wide deck, taken slowly and without nitro: at speed the car runs
    wide onto the kerb)."""
    length = max(length, LANE_MIN, LANE_PER_METRE * abs(x - L.x))
    x0, z0 = L.x, L.z
    if coins:
        L.coin_line(z0 + 10, z0 + length, x0 + (x - x0) * 0.2, x, coins)
    L.z += length
    L.x = x
    L.point(flags)


def lead_in(L):
    """Straight for a stretch after a change of lane or a bend, so a jump is
    taken lined up and at speed."""
    if L.path and "NoNitro" in L.path[-1][0] and L.path[-1][2] > L.z - 25:
        bent = L.course.segments and L.course.segments[-1].kind == "turn" and \
            L.course.segments[-1].s0 + L.course.segments[-1].length > L.z - 1
        L.z += 70 if bent else 30
        L.point()


def s_kicker(L, stunt=None, angle=20, runout=45, coins=0):
    """A kicker across the deck; a stunt (spin or roll) armed at the lip."""
    lead_in(L)
    L.point("", z=L.z - 6)
    z = L.z
    if stunt == "roll":
        # A roll needs the air to finish before the wheels are down: a car
        # that lands mid-roll ends on its side or its roof on a solid deck.
        angle = max(angle, 22)
    L.objects.append(piece(L.name("Kicker"), [0, 0, z], track("kicker", RAMP, length=8, width=28, angle=angle, segments=16)))
    lip = z + 8
    if stunt == "spin":
        L.objects.append(volume(L.name("SpinArm"), "CarFlip", [0, 4.0, lip + 3], [30, 8, 2]))
        L.objects.append(volume(L.name("SpinOut"), "CarFlipOut", [0, 5.5, lip + 6.5], [30, 10, 2]))
        L.stunts.append("spin")
    elif stunt == "roll":
        L.objects.append(volume(L.name("RollArm"), "CarHorizRotate", [0, 4.0, lip + 3], [30, 8, 2]))
        L.objects.append(volume(L.name("RollOut"), "CarHorizRotateStop", [0, 5.5, lip + 6.5], [30, 10, 2]))
        L.stunts.append("roll")
    else:
        L.stunts.append("jump")
    if coins:
        L.coin_row(lip + 4, coins, y=3.2, step=3)
    L.z = lip + runout
    L.point()


def s_ramp(L, stunt=None, height=3, runout=50, coins=0):
    """A 14 m ramp across the deck; a pitch flip armed off its top."""
    lead_in(L)
    L.point("", z=L.z - 6)
    z = L.z
    L.objects.append(piece(L.name("Ramp"), [0, 0, z], track("ramp", RAMP, length=14, width=28, height=height)))
    top = z + 14
    if stunt == "flip":
        L.objects.append(volume(L.name("FlipArm"), "CarVerticleRotate", [0, height + 2.5, top + 3], [30, 8, 2]))
        L.objects.append(volume(L.name("FlipOut"), "CarVerticleRotateStop", [0, height + 3.5, top + 6], [30, 10, 2]))
        L.stunts.append("flip")
    else:
        L.stunts.append("jump")
    if coins:
        L.coin_row(top + 4, coins, y=height + 1.5, step=3)
    L.z = top + runout
    L.point()


def s_loop(L):
    """A loop straight off the start, the lane leaving it 10 m to the car's
    right: the car comes to it on a calm run without nitro, lined up from the
    grid, and grip holds it to the band all the way round. It opens a level
    (from the start the entry speed is the same every run)."""
    assert not L.objects[1:] and L.z == 0, "a loop opens its level"
    x = LOOP_X
    lz = 130.0
    L.path[:] = []
    L.x = x
    L.start_x = x
    L.path.append(("P0NoNitro", x, 50))
    L.path.append(("LoopEntryNoNitro", x, lz - 7))
    L.path.append(("ThroughLoopNoSteerNoNitro", x, lz + 18))
    L.objects.append(piece(L.name("Loop"), [x, 0, lz],
                           track("loop", RAMP, radius=10.0, width=8.0, offset=10.0, thickness=0.4, segments=24)))
    L.objects.append(volume(L.name("LoopGripOn"), "GroundGripOn", [0, 1.5, lz - 2], [30, 3, 2],
                            comment="Grip through the loop: it holds the car to the band all the way round."))
    L.objects.append(volume(L.name("LoopGripOff"), "GroundGripOFF", [0, 1.5, lz + 15], [30, 3, 2]))
    L.coin_row(60, 5, x=x)
    # Rails from the start as on every level: a car that leaves the band wide is turned back.
    # The scene places the level so that the loop's lane runs through the
    # spawn point: the car drives straight into it from the grid.
    L.origin_x = -x
    L.stunts.append("loop")
    L.x = x + 10
    L.z = lz + 60
    L.point()


def s_checkpoint(L, revive=False):
    L.checkpoints += 1
    L.objects.append(volume("Checkpoint%d" % L.checkpoints, "Checkpoint", [0, 1.5, L.z], [30, 3, 2]))
    if revive:
        L.objects.append(volume(L.name("Revive"), "watchVideo", [0, 1.5, L.z + 10], [30, 3, 2],
                                comment="The revive point for the rewarded video."))


def s_cinematic(L, tag="CinematicCameraSwitch", y=2.5, h=5):
    L.objects.append(volume(L.name("Cinematic"), tag, [0, y, L.z], [30, h, 2]))
    if tag not in L.stunts:
        L.stunts.append({"CinematicCameraSwitch": "cine", "CinematicCameraSwitchTop": "cine-top",
                         "MissonCompleteCenaCam": "cine-finish"}[tag])


def s_grip(L, length=40):
    """A ground-grip stretch: the car is held to the deck (and slowed by half on entry)."""
    L.objects.append(volume(L.name("GripOn"), "GroundGripOn", [0, 1.5, L.z], [30, 3, 2]))
    L.objects.append(volume(L.name("GripOff"), "GroundGripOFF", [0, 1.5, L.z + length], [30, 3, 2]))


def s_nitro_pad(L, x=None, ahead=10):
    """A full refill on the line: it also fires the boost for a moment."""
    L.props.append(template("Props/NosRefill", L.name("NosRefill"), [L.x if x is None else x, 1.5, L.z + ahead]))


def s_nos_plus(L, x=None, ahead=10):
    L.props.append(template("Props/NosPlus", L.name("NosPlus"), [L.x if x is None else x, 1.2, L.z + ahead]))


def s_pendulum(L, x, ahead=20):
    z = L.z + ahead
    L.props.append(template("Hazards/PendulumFrame", L.name("PendulumFrame"), [x, 0, z]))
    L.props.append(template("Hazards/Pendulum", L.name("Pendulum"), [x, 9, z]))
    L.hazards.append("pendulum")


SWING_OFFSET = 4.0      # the pivot of a swing across the line stands this far to the line's +x side
SWING_WARN = 2.2        # seconds its lamp flashes before the ball is furthest over the line


def s_swing(L, phase=0.0, ahead=20):
    """A wrecking ball across the line: it hangs 4 m to the side and swings
    out over the line, furthest over it (the strike) once a turn, and is
    off it for the other half of the turn. A lamp on the gantry flashes
    before each strike: the ball is timed, never dodged."""
    x, z = L.x + SWING_OFFSET, L.z + ahead
    assert x + 0.5 < BARRIER_HALF, "career %d: no room on the deck for a swing's gantry beside x=%s" % (L.index, r(L.x))
    name = L.name("Pendulum")
    L.props.append(template("Hazards/PendulumFrame", L.name("PendulumFrame"), [x, 0, z]))
    if phase:
        # Its swing starts `phase` s into the turn: the wrecking ball written
        # out with its clock set, as a template's fields cannot be changed.
        with open(os.path.join(CONTENT, "resources", "Hazards", "Pendulum.json"), encoding="utf-8") as f:
            ball = json.load(f)["object"]
        for c in ball["components"]:
            if c["type"] == "Pendulum":
                c["startTime"] = phase
        ball["name"], ball["position"] = name, [r(x), 9, r(z)]
        L.props.append(ball)
    else:
        L.props.append(template("Hazards/Pendulum", name, [x, 9, z]))
    L.props.append({"name": L.name("SwingLamp"), "position": [r(x), 10.2, r(z)],
                    "comment": "Flashes before the wrecking ball swings out over the driving line.",
                    "components": [{"type": "MeshRenderer", "mesh": "meshes/warning_lamp.glb",
                                    "material": "materials/warning_lamp.json", "castShadows": False},
                                   {"type": "HazardTell", "hazard": "Level%d/%s" % (L.index, name),
                                    "warnSeconds": SWING_WARN}]})
    L.swings.append(z)
    L.hazards.append("pendulum across")


def s_drone(L):
    """A camera drone that keeps beside the last wrecking ball placed, to the
    side of it and above (a follow camera on the ball: drawn only)."""
    ball = "Level%d/%s/Ball" % (L.index, L.names_of("Pendulum")[-1])
    L.props.append({"name": L.name("Drone"), "position": [0, 12, r(L.z)],
                    "comment": "Follows the wrecking ball: 6 m to its side and 2 m above, wherever it swings.",
                    "components": [{"type": "LookAt", "target": ball}],
                    "children": [{"name": "Body", "scale": [1.2, 0.35, 1.2],
                                  "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/props.json"}]},
                                 {"name": "Eye", "position": [0.5, -0.2, 0], "scale": 0.4,
                                  "components": [{"type": "MeshRenderer", "mesh": "sphere",
                                                  "material": "materials/warning_lamp.json", "castShadows": False}]}]})


def s_laser(L, x, ahead=20):
    L.props.append(template("Hazards/LaserGate", L.name("LaserGate"), [x, 0, L.z + ahead]))
    L.hazards.append("laser")


def s_fire(L, x, length=80):
    """A fire-ball lane at x: the launcher at the far end rolls fire balls back
    down the lane towards the car; leaving the stretch puts it out."""
    name = L.name("FireLauncher")
    x = math.copysign(FIRE_X, x)
    L.props.append(template("Hazards/FireBallLauncher", name, [x, 0, L.z + length]))
    L.props.append({"name": L.name("FireZone"), "position": [0, 3, r(L.z + length / 2)],
                    "comment": "Leaving this stretch switches its fire balls off for good.",
                    "components": [{"type": "BoxCollider", "isTrigger": True, "size": [30, 6, length]},
                                   {"type": "FireBallTrigger", "fireBalls": [name]}]})
    L.hazards.append("fireball")


def laser_barrier(name, on, off, phase):
    """A laser across the whole deck between posts at the rails: the laser
    gate's beam, lamps and sound, widened. Its rhythm (`on` s lit, `off` s
    dark, `phase` s into the cycle at the start) is the level's to set, so
    two barriers of one level need not light together."""
    return kit.laser_barrier(name, BARRIER_HALF, on, off, phase, places=2)


def s_barrier(L, on=1.0, off=4.0, phase=0.0, ahead=20):
    """A laser barrier across the deck and the line: timed, never dodged."""
    o = laser_barrier(L.name("LaserBarrier"), on, off, phase)
    o["position"] = [0, 0, r(L.z + ahead)]
    L.props.append(o)
    L.barriers.append(L.z + ahead)
    L.hazards.append("laser across")


def s_turntable(L, x, ahead=25):
    """A rotating ramp on the deck beside the line: a moving obstacle to pass."""
    L.props.append(template("Hazards/Turntable", L.name("Turntable"), [x, 0, L.z + ahead]))
    L.hazards.append("turntable")


def s_hammer(L, x, ahead=20):
    """A hammer beside the line that strikes the shoulder and cracks it."""
    extra = {"rotation": [0, 180, 0]} if x < 0 else {}
    L.props.append(template("Hazards/Hammer", L.name("Hammer"), [math.copysign(HAMMER_X, x), 0, L.z + ahead], **extra))
    L.hazards.append("crack")


def s_fork(L, good, length=90, coins=0):
    """The deck splits round a median: the half the line takes is marked with
    way-marks, the other is a dead end behind a 'wrong way' board."""
    bad = -good
    # The line moves into its half before the split.
    L.z += 40
    L.x = good * HALF_X
    L.point()
    zs = L.z
    L.objects.append(piece(L.name("Median"), [0, 0, zs], track("platform", RAMP, length=length, width=1.0, height=2.0),
                           comment="The median of the fork."))
    L.objects.append(piece(L.name("DeadEnd"), [bad * 7.5, 0, zs + length - 20],
                           track("wall", RAMP, width=14, height=2.5, thickness=1),
                           comment="The wrong half ends at this wall."))
    L.props.append(template("Hazards/WrongWay", L.name("WrongWay"), [bad * HALF_X, 0, zs + 4],
                            comment="Wrong half: a car that drives in is shown the no-entry board."))
    L.props.append(template("Hazards/WayMark", L.name("WayMark"), [good * HALF_X, 0, zs + 4],
                            comment="Right half: a plain way-mark."))
    if coins:
        L.coin_row(zs + 15, coins, step=5)
    L.z = zs + length
    L.point()
    L.hazards.append("wrong-way")


def s_bend(L, angle, radius=70, bank=0, coins=0, flags=None, open=False, width=None, rise=0):
    """A bend of the deck: `angle` degrees (positive right) on `radius` to the
    deck's middle, leaning `bank` degrees into it. The line keeps its side of
    the deck through it; the driver takes it slowly (or, on a wide sweeper,
    just off the nitro). An open bend has no rails: a car that runs wide
    drops off the edge, so it wants braking and a steady hand; a narrow one
    (`width` metres of deck, the line on its middle) more so."""
    if flags is None:
        flags = "NoNitro" if radius >= 120 else "SlowNoNitro"
    if width and abs(L.x) + 3 > width / 2:
        s_lane(L, 0, 40)  # onto the middle before the deck narrows
    z0 = L.z
    L.point(flags)
    if width:
        assert open, "a narrow bend is open"
    length = L.course.turn(z0, radius, angle, bank=bank, width=width, rise=rise)
    if open:
        L.no_rails.append((z0, z0 + length))
    steps = max(2, int(math.ceil(length / 9.0)))
    if coins:
        L.coin_line(z0 + 2, z0 + length - 2, L.x, L.x, coins)
    for i in range(1, steps + 1):
        L.z = z0 + length * i / steps
        L.point(flags)
    L.z = z0 + length
    kind = "banked bend" if bank else ("hairpin" if abs(angle) >= 120 else "bend")
    if abs(angle) > 360:
        kind = "climbing spiral" if rise > 0 else "spiral"
    L.new.append(("open " if open else "") + kind)


def s_spiral(L, angle=450, radius=45, rise=14, bank=6, coins=0):
    """A climbing spiral: more than a full turn, rising so that the deck
    passes over itself, railed all the way; the course carries on at the top."""
    assert abs(angle) > 360 and rise * (1 - math.cos(math.pi * 360 / abs(angle))) / 2 > 9, \
        "a spiral clears its own deck where it passes over it"
    s_bend(L, angle, radius, bank, coins, rise=rise)


def s_banner(L, ahead=10):
    """A paper banner across the deck at bumper height: the car bursts
    through it and it is gone (a "CarStop" volume takes itself away)."""
    z = L.z + ahead
    L.props.append({"name": L.name("Banner"), "tag": "CarStop", "position": [0, 0, r(z)],
                    "comment": "Burst through: touching it takes the banner away, and nothing else.",
                    "components": [{"type": "BoxCollider", "isTrigger": True, "size": [28, 3, 1], "center": [0, 1.5, 0]}],
                    "children": [{"name": "Paper", "position": [0, 1.1, 0], "scale": [27.2, 1.4, 0.06],
                                  "components": [{"type": "MeshRenderer", "mesh": "cube",
                                                  "material": "materials/finish_gold.json", "castShadows": False}]}]})
    L.stunts.append("banner")


def s_speed_ring(L, ahead=0):
    """A speed ring: an arch over the deck that lights when the car passes
    its volume above 100 km/h (a slower pass shows nothing)."""
    z = L.z + ahead
    arch = []
    n = 11
    for i in range(n):
        a = math.pi * i / (n - 1)
        arch.append({"name": "Link%d" % i, "position": [r(-12 * math.cos(a)), r(12 * math.sin(a)), 0],
                     "rotation": [0, 0, r(math.degrees(a) - 90)], "scale": [0.6, 3.6, 0.6],
                     "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/finish_gold.json",
                                     "castShadows": False}]})
    L.props.append({"name": L.name("SpeedRing"), "position": [0, 0, r(z)],
                    "comment": "Pass above 100 km/h and the ring lights over the deck.",
                    "components": [{"type": "BoxCollider", "isTrigger": True, "size": [28, 4, 2], "center": [0, 2, 0]},
                                   {"type": "CinimaticCamTrigger", "ringObject": "./Ring"}],
                    "children": [{"name": "Ring", "active": False, "children": arch}]})
    L.stunts.append("speed ring")


def s_long_roll(L):
    """The next roll is a long one: the car keeps its normal drag through it
    ("CarHoriSetBehaviour"), so it carries its speed over the jump."""
    L.objects.append(volume(L.name("LongJump"), "CarHoriSetBehaviour", [0, 1.5, L.z + 2], [30, 3, 2],
                            comment="The roll off the next kicker keeps the car's speed."))
    L.stunts.append("long roll")


def s_sbend(L, angle, radius=70, bank=0, coins=0, open=False, width=None):
    """An S: a bend one way straight into the same bend the other way."""
    s_bend(L, angle, radius, bank, coins, open=open, width=width)
    s_bend(L, -angle, radius, bank, coins, open=open, width=width)
    L.new[-2:] = [("open " if open else "") + "S-bend"]


def s_hill(L, kind, length=60, height=2.0, coins=0):
    """A crest or a dip across the deck, the line straight over it."""
    z0 = L.z
    L.point("NoNitro" if kind == "crest" else "")
    L.course.hill(z0, kind, length, height)
    if coins:
        L.coin_line(z0 + 4, z0 + length - 4, L.x, L.x, coins)
    for i in (1, 2, 3):
        L.z = z0 + length * i / 4
        L.point("NoNitro" if kind == "crest" else "")
    L.z = z0 + length
    L.point()
    L.new.append(kind)


def s_split(L, side, length=100, gap=8, coins=0):
    """The deck parts in two round a gap of open air and joins again: the
    line keeps to the middle of the `side` lane (+1 right, -1 left), and the
    lanes are open at their edges."""
    half = DECK_WIDTH / 2
    z0 = L.z
    L.point("SlowNoNitro")
    L.course.straight_piece(z0, "split", length, offset=gap, segments=24)
    L.no_rails.append((z0, z0 + length))
    def lane(t):
        return side * (half / 2 + gap / 2 * kit.plateau(t, 1 / 3.0))
    L.x = lane(0)
    if coins:
        for i in range(coins):
            t = 0.3 + 0.4 * i / max(coins - 1, 1)
            L.props.append(template("Props/Coin", L.name("SplitCoin"), [lane(t), 1.2, z0 + length * t]))
        L.coins += coins
    for i in range(1, 11):
        L.z = z0 + length * i / 10
        L.x = lane(i / 10)
        L.point("SlowNoNitro")
    L.x = lane(1)
    L.z = z0 + length
    L.new.append("split")


def s_halfpipe(L, length=80, radius=5, angle=70, coins=0):
    """A channel: the deck's floor narrows between walls that curve up, so a
    car that runs wide rides up the wall and back down."""
    z0 = L.z
    floor = DECK_WIDTH - 2 * radius
    L.point("NoNitro")
    L.course.straight_piece(z0, "halfPipe", length, width=floor, radius=radius, angle=angle, segments=16)
    L.no_rails.append((z0, z0 + length))
    if coins:
        L.coin_line(z0 + 6, z0 + length - 6, L.x, L.x, coins)
    for i in (1, 2, 3):
        L.z = z0 + length * i / 4
        L.point("NoNitro")
    L.z = z0 + length
    L.point()
    L.new.append("half pipe")


def s_crest(L, length=60, height=2.0, coins=0):
    s_hill(L, "crest", length, height, coins)


def s_dip(L, length=60, height=2.0, coins=0):
    s_hill(L, "dip", length, height, coins)


# Sections by name, for the table.
SECTIONS = {
    "run": s_run, "lane": s_lane, "kicker": s_kicker, "ramp": s_ramp, "loop": s_loop,
    "checkpoint": s_checkpoint, "cinematic": s_cinematic, "grip": s_grip, "pad": s_nitro_pad,
    "nos": s_nos_plus, "pendulum": s_pendulum, "swing": s_swing, "laser": s_laser, "fire": s_fire,
    "turntable": s_turntable, "hammer": s_hammer, "fork": s_fork, "barrier": s_barrier,
    "spiral": s_spiral, "banner": s_banner, "ring": s_speed_ring, "longroll": s_long_roll, "drone": s_drone,
    "bend": s_bend, "sbend": s_sbend, "crest": s_crest, "dip": s_dip, "split": s_split, "halfpipe": s_halfpipe,
}


# ---------------------------------------------------------------- scenery

def scenery(L):
    """The ambient motion every level shows: a windmill, a balloon, a sign,
    a display turntable, set out along the level by its length."""
    n = L.index
    side = 1 if n % 2 == 0 else -1
    length = L.z
    out = []
    out.append({"name": "AmbWindmill", "position": [22 * side, 0, r(length * 0.2)],
                "comment": "Ambient: a windmill whose blades turn 300 degrees a second.",
                "children": [
                    piece("Mast", [0, 0, 0], track("pillar", RAMP, radius=0.6, height=14)),
                    {"name": "Hub", "position": [0, 14, -0.9], "components": [{"type": "FansRotate1"}],
                     "children": [{"name": "Blade%d" % i, "rotation": [0, 0, 120 * i],
                                   "children": [{"name": "Vane", "position": [0, 3.2, 0], "scale": [0.7, 6, 0.12],
                                                 "components": [{"type": "MeshRenderer", "mesh": "cube",
                                                                 "material": MEGA}]}]} for i in range(3)]}]})
    for o in out[0]["children"]:
        if o["name"] == "Mast":
            del o["position"]
    out.append({"name": "AmbBalloon", "position": [-22 * side, 14, r(length * 0.45)],
                "comment": "Ambient: a balloon that bobs and sways on the game clock.",
                "components": [{"type": "TrignometricMovement", "CheckForSin_Y_Move": True,
                                "MovementDistance": [0, 1.5, 0], "MovementFrequency": [0, 0.8, 0],
                                "CheckForSin_Z_Rotate": True, "RoationAngle": [0, 0, 8],
                                "RotationFrequency": [0, 0, 0.5]}],
                "children": [{"name": "Envelope", "scale": [4, 5, 4],
                              "components": [{"type": "MeshRenderer", "mesh": "sphere",
                                              "material": ["materials/car_blue.json", "materials/car_red.json"][n % 2]}]},
                             {"name": "Basket", "position": [0, -3.4, 0], "scale": [1.2, 0.8, 1.2],
                              "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/tyre.json"}]}]})
    out.append({"name": "AmbSign", "position": [17.6 * side, 6, r(length * 0.6)],
                "comment": "Ambient: a turning sign (100 degrees a second about the vertical).",
                "components": [{"type": "Rotate"}],
                "children": [{"name": "Board", "scale": [5, 2, 0.2],
                              "components": [{"type": "MeshRenderer", "mesh": "cube",
                                              "material": "materials/finish_gold.json"}]}]})
    out.append({"name": "AmbPlatform", "position": [-22 * side, 0, r(length * 0.75)],
                "comment": "Ambient: a display turntable; drag it with the mouse to turn it by hand.",
                "components": [{"type": "PlatformRotation", "speed": 12}, {"type": "mousedrag", "rotationSpeed": 2},
                               {"type": "BoxCollider", "size": [8, 1, 8], "center": [0, 0.5, 0]}],
                "children": [{"name": "Top", "position": [0, 0.5, 0], "scale": [8, 1, 8],
                              "components": [{"type": "MeshRenderer", "mesh": "cylinder", "material": MEGA}]},
                             {"name": "Statue", "position": [0, 2.5, 0], "scale": [1, 3, 1],
                              "components": [{"type": "MeshRenderer", "mesh": "cube",
                                              "material": "materials/finish_gold.json"}]}]})
    return out


def props_row(L, kind, x, z):
    """Knock-over props off the line: a crate stack, balls or a set of pins."""
    if kind == "crates":
        for i, (dx, dz) in enumerate([(0, 0), (1.8, 0), (0, 1.8), (1.8, 1.8)]):
            L.props.append(template("Props/Crate", L.name("Crate"), [x + dx, 0.8, z + dz]))
    elif kind == "balls":
        for i in range(3):
            L.props.append(template("Props/Ball", L.name("Ball"), [x + 2.2 * i * (1 if x > 0 else -1), 0.9, z]))
    elif kind == "pins":
        k = 0
        for row in range(4):
            for j in range(row + 1):
                L.props.append(template("Props/Pin", L.name("Pin"),
                                        [x + (j - row / 2) * 0.9, 0.75, z + row * 0.9]))
                k += 1


# ---------------------------------------------------------------- assembly

def extent(o):
    """The stretch of unrolled deck (z0, z1) an object covers, if it is long:
    such things (decks, medians, rails, long volumes) must sit on a straight."""
    x, _, z = o.get("position", [0, 0, 0])
    if abs(x) > DECK_WIDTH / 2 + 2:
        return None  # scenery off the deck
    for c in o.get("components", []):
        if c.get("type") == "TrackPiece" and c.get("kind") in ("platform", "straight") and c.get("length", 0) > 4:
            return z, z + c["length"]
        if c.get("type") == "BoxCollider" and c.get("size", [0, 0, 0])[2] > 4:
            return z - c["size"][2] / 2, z + c["size"][2] / 2
    return None


def bend_object(C, o):
    """An unrolled object placed on the course: position and heading."""
    span = extent(o)
    assert span is None or not C.curved(*span), "%s spans a bend or a hill" % o["name"]
    if "position" not in o:
        return o
    x, y, z = o["position"]
    (wx, wy, wz), yaw = C.at(x, y, z)
    o["position"] = [r(wx), r(wy), r(wz)]
    yaw = r(yaw)
    if yaw:
        rot = list(o.get("rotation", [0, 0, 0]))
        rot[1] = r((rot[1] + yaw) % 360)
        if rot[1] == 0 and not rot[0] and not rot[2]:
            o.pop("rotation", None)
        else:
            o["rotation"] = rot
    return o


def rails(L, C, total):
    """Rails (and, on the straights, kerbs) along both edges, broken where a
    loop's band swings wide; a bend's rails bend with it."""
    out = []
    stretches = []
    z = L.open_until
    for a, b in sorted(L.no_rails):
        if a > z:
            stretches.append((z, a))
        z = max(z, b)
    if total > z:
        stretches.append((z, total))
    # Cut the stretches at the course's segments: straights get platforms, bends bent rails.
    parts = []
    for a, b in stretches:
        for seg in C.segments:
            lo, hi = max(a, seg.s0), min(b, seg.s0 + seg.length)
            if hi - lo > 0.05:
                parts.append((lo, hi, seg))
    first = True
    n = 0
    for lo, hi, seg in parts:
        n += 1
        sfx = "" if len(parts) == 1 else str(n)
        if seg.kind == "turn":
            k = seg.shape
            sign = -1 if k["angle"] < 0 else 1
            frac = (hi - lo) / seg.length
            rise = k.get("rise", 0)
            assert not rise or frac > 0.999, "a climbing bend is railed whole"
            for side, rx in (("L", -RAIL_X), ("R", RAIL_X)):
                # A bank drops the inner edge and lifts the outer: the rail
                # reaches from below the one to above the other.
                lean = RAIL_X * math.sin(math.radians(abs(k.get("bank", 0))))
                outer = (rx < 0) == (sign > 0)
                top = 4.5 + (lean if outer else 0)
                fields = dict(radius=r(k["radius"] - sign * rx), angle=r(k["angle"] * frac), width=0.8,
                              thickness=r(top + lean + 0.5))
                if rise:
                    fields["rise"] = rise
                o = piece("Rail" + side + sfx, [rx, top, lo], track("turn", RAMP, **fields))
                out.append(bend_object(C, o))
            continue
        if seg.kind != "straight":
            continue  # crests and dips: the rails of the straights either side hold the car
        comment = first
        first = False
        out.append(bend_object(C, piece("RailL" + sfx, [-RAIL_X, 0, lo], track("platform", RAMP, length=r(hi - lo), width=0.8, height=4.5),
                                        comment="Rails along both edges: a car that drifts wide is turned back, not dropped off." if comment else None)))
        out.append(bend_object(C, piece("RailR" + sfx, [RAIL_X, 0, lo], track("platform", RAMP, length=r(hi - lo), width=0.8, height=4.5))))
        out.append(bend_object(C, piece("KerbL" + sfx, [-KERB_X, 0, (lo + hi) / 2], track("ramp", RAMP, length=3.0, width=r(hi - lo), height=1.0),
                                        rot=[0, -90, 0],
                                        comment="Sloped kerbs inside the rails: a car that runs wide rolls back off them." if comment else None)))
        out.append(bend_object(C, piece("KerbR" + sfx, [KERB_X, 0, (lo + hi) / 2], track("ramp", RAMP, length=3.0, width=r(hi - lo), height=1.0),
                                        rot=[0, 90, 0])))
    return out


def build(index, row):
    L = Level(index, row)
    L.point("", z=20)
    start = volume("StartPos", "CarStartPos", [0, 1.5, 3], [30, 3, 2],
                   comment="The first retry point, until the first checkpoint.")
    L.objects.append(start)
    for sec in row["sections"]:
        kind, args = sec[0], sec[1:]
        kw = {}
        if args and isinstance(args[-1], dict):
            kw = args[-1]
            args = args[:-1]
        SECTIONS[kind](L, *args, **kw)
    start["position"][0] = r(L.start_x)
    # Back to the middle for the finish line.
    if abs(L.x) > 0.01:
        s_lane(L, 0, 40)
    L.z += 30
    L.point()
    finish = L.z
    for kind, x, z in row.get("props", []):
        props_row(L, kind, x, z)
    total = finish + FINISH_RUNOUT
    C = L.course
    C.finish(total)
    for z in L.barriers:
        # A beam is level across the deck: it stands on a flat straight.
        assert not C.curved(z - 4, z + 4), "career %d: the laser barrier at z=%s is on a bend or a hill" % (index, r(z))
    for z in L.swings:
        # Its ball is timed over a level straight: on a bend the line leaves its swing.
        assert not C.curved(z - 6, z + 6), "career %d: the swing at z=%s is on a bend or a hill" % (index, r(z))
        # A wait short of the ball must not leave the car standing in a beam.
        assert all(abs(z - b) >= 40 for b in L.barriers), "career %d: the swing at z=%s is within 40 m of a barrier" % (index, r(z))

    def deck_piece(name, pos, yaw, fields, material, seg):
        kind = fields.pop("kind")
        f = dict(fields)
        p = piece(name, pos, track(kind, ASPHALT, **f), rot=[0, r(yaw % 360), 0] if r(yaw % 360) else None)
        return p

    deck = [piece("DeckStart", [0, 0, -20], track("straight", ASPHALT, length=20, width=DECK_WIDTH, thickness=1))]
    deck += C.pieces(deck_piece, DECK_WIDTH, 1, ASPHALT)
    deck.append(bend_object(C, piece("EndWall", [0, 0, total + 2], track("wall", RAMP, width=36, height=3, thickness=1))))
    deck += rails(L, C, total)
    x0, x1, z0, z1 = C.bounds(200)
    fail = volume("FailBelow", "LevelFail", [r((x0 + x1) / 2), -14, r((z0 + z1) / 2)], [r(x1 - x0), 4, r(z1 - z0)],
                  comment="Anything that leaves the deck lands here.")
    path_points = []
    for n, x, z in L.path:
        (wx, wy, wz), _ = C.at(x, 0, z)
        path_points.append({"name": n, "position": [r(wx), r(wy), r(wz)]})
    path = {"name": "DrivePath", "comment": PATH_COMMENT, "children": path_points}
    placed = [bend_object(C, o) for o in L.objects + L.props + scenery(L)]
    children = deck + placed[:len(L.objects)] + [fail, path] + placed[len(L.objects):]
    (fx, fy, fz), fyaw = C.at(0, 0, finish)
    L.finish_at = (fx, fy, fz, fyaw)
    bends = sum(1 for seg in C.segments if seg.kind != "straight")
    obj = {"name": "Level%d" % index, "comment": "Career %d: %s The finish (Others/Finish1) is placed by the scene at %s."
           % (index, row["plan"], "the end of the course" if bends else "z = %s" % r(finish)), "children": children}
    L.finish = finish
    L.length = total
    if L.origin_x:
        obj["comment"] += " The scene places the level %s m to the side, so the loop's lane runs through the spawn point." % r(L.origin_x)
    return {"object": obj}, L


# ---------------------------------------------------------------- the design table

# Teaching first (2..6: one new thing each; 2..5 fair to a person, the loop
# comes last of them as it wants a steady hand), then
# combinations. x is across the deck (right positive), lengths in metres.
LEVELS = {
    1: {"teach": "gas, steering and a small jump", "open": 80,
        "plan": ("The first drive: a wide straight for the gas, a slow step to the side and a gentle bend for the "
                 "steering, one small kicker with coins in its arc; rails from 80 m on, where the speed comes."),
        "sections": [("run", 60, {"coins": 5}), ("lane", 5, 70, {"coins": 4}), ("run", 40, {"coins": 4}),
                     ("checkpoint",), ("lane", 0, 70), ("kicker", {"angle": 16, "coins": 3}),
                     ("run", 60, {"coins": 5})],
        "props": [("crates", -10, 90)]},
    2: {"teach": "gas and steering",
        "plan": "Gas and steering: a gentle S from one side of the deck to the other and back, taken slowly, coins on the line.",
        "sections": [("run", 40, {"coins": 5}), ("lane", 6, 60, {"coins": 5, "flags": "SlowNoNitro"}), ("run", 40),
                     ("lane", -6, 70, {"coins": 5, "flags": "SlowNoNitro"}), ("run", 40, {"coins": 4}),
                     ("nos", {"ahead": 20}), ("lane", 0, 50, {"flags": "SlowNoNitro"}), ("run", 60, {"coins": 5})],
        "props": [("crates", -10, 70), ("balls", 9, 240)]},
    3: {"teach": "a ramp",
        "plan": "A ramp: a small kicker to learn the air, then a bigger one with coins in the arc.",
        "sections": [("run", 70, {"coins": 5}), ("kicker", {"angle": 14, "coins": 4}), ("run", 30),
                     ("nos",), ("kicker", {"angle": 20, "coins": 4}), ("run", 40, {"coins": 5})],
        "props": [("pins", 9, 150)]},
    4: {"teach": "nitro",
        "plan": ("Nitro: a refill pad that fires the boost on a long straight, a speed ring that lights for a fast "
                 "pass, top-ups to keep it burning."),
        "sections": [("run", 80, {"coins": 4}), ("pad",), ("ring", {"ahead": 100}), ("run", 120, {"coins": 5, "at": 0.5}), ("nos",),
                     ("run", 120, {"coins": 5, "at": 0.5}), ("nos",), ("kicker", {"angle": 16}),
                     ("run", 60, {"coins": 5})],
        "props": [("crates", 9, 100), ("balls", -9, 260)]},
    5: {"teach": "a checkpoint",
        "plan": "Checkpoints: a longer level cut in three by checkpoints, a kicker and a ramp between them.",
        "sections": [("run", 60, {"coins": 5}), ("checkpoint",), ("nos",), ("kicker", {"stunt": "spin"}),
                     ("run", 50, {"coins": 5}), ("checkpoint", {"revive": True}), ("ramp",),
                     ("run", 40, {"coins": 5}), ("checkpoint",), ("run", 60, {"coins": 5})],
        "props": [("crates", -9, 130), ("balls", 9, 300)]},
    6: {"teach": "a loop",
        "plan": "A loop: straight off the grid without nitro, grip all the way round, coins after it.",
        "sections": [("loop",), ("run", 40, {"coins": 5}), ("nos",), ("run", 60, {"coins": 5})],
        "props": [("pins", -9, 60)]},
    # --- combinations
    7: {"teach": "pendulums",
        "plan": "Pendulums: two wrecking balls swing over the right half; keep left past them.",
        "sections": [("run", 40, {"coins": 4}), ("lane", -6, 40), ("pendulum", 7), ("drone",), ("run", 50, {"coins": 5}),
                     ("checkpoint",), ("pendulum", 7), ("run", 50, {"coins": 5}), ("nos",),
                     ("kicker", {"stunt": "spin"}), ("run", 40, {"coins": 4})],
        "props": [("pins", 9, 60)]},
    8: {"teach": "lasers",
        "plan": "Lasers: gates on alternating sides; weave through the gaps between them.",
        "sections": [("run", 40, {"coins": 4}), ("lane", 6, 40), ("laser", -7), ("run", 40, {"coins": 4}),
                     ("lane", -6, 50), ("laser", 7), ("run", 40, {"coins": 4}), ("checkpoint",),
                     ("lane", 0, 40), ("ramp", {"stunt": "flip"}), ("run", 40, {"coins": 5})],
        "props": [("crates", 9, 60)]},
    9: {"teach": "fire balls",
        "plan": "Fire balls roll down the left lane towards you; stay right until the zone ends.",
        "sections": [("run", 40, {"coins": 4}), ("lane", 7, 40), ("fire", -11, 100), ("run", 100, {"coins": 6}),
                     ("checkpoint", {"revive": True}), ("lane", 0, 40), ("kicker", {"stunt": "roll"}),
                     ("run", 40, {"coins": 5})],
        "props": [("balls", -9, 280)]},
    10: {"teach": "turntables",
         "plan": "A loop, then turntables: rotating ramps on the deck to pass on the other side.",
         "sections": [("loop",), ("run", 30, {"coins": 4}), ("lane", 6.5), ("turntable", -7.5), ("run", 60, {"coins": 5}),
                      ("checkpoint",), ("lane", -6.5), ("turntable", 7.5), ("run", 60, {"coins": 4})],
        "props": [("pins", -9, 30)]},
    11: {"teach": "cracks",
         "plan": "Hammers strike the shoulders and crack the road; keep to the middle between them.",
         "sections": [("run", 40, {"coins": 4}), ("hammer", 11), ("run", 60, {"coins": 5}), ("hammer", -11),
                      ("run", 60, {"coins": 5}), ("checkpoint",), ("nos",), ("kicker", {"stunt": "spin"}),
                      ("hammer", 11), ("run", 40, {"coins": 5})],
         "props": [("crates", -9, 20)]},
    12: {"teach": "wrong way",
         "plan": "A fork: the right half is the way on, the left is a dead end behind a wrong-way board.",
         "sections": [("run", 40, {"coins": 4}), ("fork", 1, {"coins": 5}), ("lane", 0, 30), ("checkpoint",),
                      ("ramp", {"stunt": "flip"}), ("run", 30), ("fork", -1, {"coins": 5}), ("lane", 0, 30),
                      ("run", 30, {"coins": 4})],
         "props": [("balls", 9, 20)]},
    13: {"teach": "cinematic views",
         "plan": "Cinematic views: a side view off a spin, a top view off a flip, the finish view off a roll.",
         "sections": [("run", 50, {"coins": 4}), ("nos",), ("kicker", {"stunt": "spin"}), ("cinematic",),
                      ("run", 30, {"coins": 4}), ("checkpoint",), ("ramp", {"stunt": "flip"}),
                      ("cinematic", "CinematicCameraSwitchTop"), ("run", 30, {"coins": 4}), ("checkpoint",),
                      ("kicker", {"stunt": "roll"}), ("cinematic", "MissonCompleteCenaCam"), ("run", 30, {"coins": 5})],
         "props": [("pins", 9, 40)]},
    14: {"teach": "pendulum and laser",
         "plan": "Pendulum then laser: a swing on the left, a gate on the right, a spin to close.",
         "sections": [("run", 40, {"coins": 4}), ("lane", 6, 40), ("pendulum", -8), ("run", 50, {"coins": 4}),
                      ("checkpoint",), ("lane", -6, 50), ("laser", 7), ("run", 40, {"coins": 4}), ("lane", 0, 40),
                      ("nos",), ("kicker", {"stunt": "spin"}), ("cinematic",), ("run", 30, {"coins": 5})],
         "props": [("crates", 9, 30)]},
    15: {"teach": "pendulum and a flip",
         "plan": "A pendulum over the left half, a checkpoint, then a pitch flip with a top view.",
         "sections": [("run", 40, {"coins": 4}), ("lane", 6), ("pendulum", -8), ("run", 60, {"coins": 5}),
                      ("checkpoint",), ("lane", 0), ("ramp", {"stunt": "flip"}), ("cinematic", "CinematicCameraSwitchTop"),
                      ("run", 30, {"coins": 5})],
         "props": [("pins", 9, 20)]},
    16: {"teach": "turntable, hammer and laser",
         "plan": ("A turntable on the left, a hammer on the right shoulder, a climbing spiral with a banner to burst at "
                  "its top, a laser on the left again and a long roll."),
         "sections": [("run", 40, {"coins": 4}), ("lane", 6.5), ("turntable", -7.5), ("run", 60, {"coins": 4}),
                      ("checkpoint",), ("lane", 0, 30), ("hammer", 11), ("run", 50, {"coins": 4}), ("banner",),
                      ("lane", 6, 30), ("laser", -7), ("run", 40, {"coins": 4}), ("checkpoint", {"revive": True}),
                      ("lane", 0, 30), ("longroll",), ("kicker", {"stunt": "roll"}), ("run", 30, {"coins": 4})],
         "props": [("balls", -9, 20)]},
    17: {"teach": "fork and pendulums",
         "plan": "A fork to the left, then pendulums on the right shoulder and a top view off a flip.",
         "sections": [("run", 40, {"coins": 4}), ("fork", -1, {"coins": 5}), ("lane", -6, 20), ("checkpoint",),
                      ("pendulum", 7), ("run", 50, {"coins": 4}), ("pendulum", 7), ("run", 50, {"coins": 4}),
                      ("lane", 0, 30), ("ramp", {"stunt": "flip"}), ("cinematic", "CinematicCameraSwitchTop"),
                      ("run", 30, {"coins": 4})],
         "props": [("crates", 9, 20)]},
    18: {"teach": "loop, lasers and a spin",
         "plan": "A loop, lasers either side of the line, a spin with a side view.",
         "sections": [("loop",), ("run", 30, {"coins": 4}), ("lane", 0), ("laser", -9), ("laser", 9, {"ahead": 40}),
                      ("run", 50, {"coins": 4}), ("checkpoint",), ("nos",), ("kicker", {"stunt": "spin"}), ("cinematic",),
                      ("run", 30, {"coins": 5})],
        "props": [("pins", 9, 60)]},
    19: {"teach": "everything on a long run",
         "plan": "The long run: fire, pendulum, hammer and turntable in turn, three checkpoints, two stunts.",
         "sections": [("run", 40, {"coins": 4}), ("lane", 7, 30), ("fire", -11, 80), ("run", 80, {"coins": 4}),
                      ("checkpoint",), ("lane", -6, 40), ("swing", 1.0), ("run", 50, {"coins": 4}),
                      ("hammer", 11), ("run", 40), ("checkpoint", {"revive": True}), ("lane", 6.5),
                      ("turntable", -7.5), ("run", 60, {"coins": 4}), ("lane", 0, 30), ("checkpoint",),
                      ("kicker", {"stunt": "roll"}), ("ramp", {"stunt": "flip"}), ("run", 30, {"coins": 4})],
         "props": [("crates", -9, 20)]},
    20: {"teach": "the final",
         "plan": "The final: fork, laser, hammer, a wrecking ball over the line, then a turntable and the finish view off the last spin.",
         "sections": [("run", 40, {"coins": 4}), ("fork", 1, {"coins": 4}), ("lane", 6), ("laser", -7),
                      ("run", 40, {"coins": 4}), ("hammer", -11), ("run", 40, {"coins": 4}), ("checkpoint", {"revive": True}),
                      ("swing", 2.0), ("run", 50, {"coins": 4}), ("lane", -6.5), ("turntable", 7.5),
                      ("run", 60, {"coins": 4}), ("lane", 0), ("nos",), ("kicker", {"stunt": "spin"}),
                      ("cinematic", "MissonCompleteCenaCam"), ("run", 30, {"coins": 4})],
        "props": [("balls", 9, 20)]},
}


# Where each level's course leaves the straight: after its k-th "run"
# section (1-based), the section given. Bends first come gently (wide, a
# third of a turn), then banked, S-bends, hills, hairpins and chains of them;
# something new every level or two through 20.
COURSE = {
    1: [(2, ("bend", 25, {"radius": 150}))],
    2: [(1, ("bend", 30, {"radius": 110})), (3, ("bend", -30, {"radius": 110}))],
    3: [(1, ("bend", -35, {"radius": 100})), (3, ("bend", 40, {"radius": 100}))],
    4: [(1, ("crest", {"length": 70, "height": 1.5})), (2, ("bend", 45, {"radius": 130}))],
    5: [(4, ("bend", -45, {"radius": 100}))],
    6: [(1, ("bend", 60, {"radius": 90})), (2, ("dip", {"length": 60, "height": 1.5}))],
    7: [(1, ("dip", {"length": 60, "height": 2})), (3, ("bend", -50, {"radius": 90}))],
    8: [(2, ("bend", 60, {"radius": 80, "bank": 6})), (4, ("bend", -40, {"radius": 100, "open": True}))],
    9: [(1, ("bend", -60, {"radius": 90, "bank": 6}))],
    10: [(1, ("sbend", 40, {"radius": 80, "bank": 5})), (3, ("bend", 90, {"radius": 90}))],
    11: [(2, ("sbend", 30, {"radius": 90, "open": True})), (3, ("halfpipe", {"coins": 4}))],
    12: [(1, ("bend", 90, {"radius": 100})), (3, ("sbend", 35, {"radius": 80, "open": True}))],
    13: [(1, ("bend", 120, {"radius": 90, "bank": 8, "open": True, "width": 16}))],
    14: [(1, ("bend", -90, {"radius": 70, "open": True})), (3, ("crest", {"length": 50, "height": 2}))],
    15: [(1, ("crest", {"length": 50, "height": 2})), (1, ("dip", {"length": 50, "height": 2})),
         (2, ("split", 1, {"coins": 4}))],
    16: [(1, ("bend", 120, {"radius": 80, "bank": 8, "open": True, "width": 14})), (3, ("spiral", {}))],
    17: [(3, ("bend", 90, {"radius": 80, "bank": 6, "open": True, "width": 13}))],
    18: [(1, ("bend", 120, {"radius": 80, "bank": 6, "open": True, "width": 17})), (2, ("dip", {"length": 50, "height": 2}))],
    19: [(1, ("bend", 90, {"radius": 90, "bank": 6})), (2, ("sbend", 40, {"radius": 90, "open": True, "width": 16})),
         (4, ("crest", {"length": 50, "height": 2.5})), (5, ("bend", 120, {"radius": 100, "bank": 8}))],
    20: [(1, ("bend", -120, {"radius": 60, "bank": 8, "open": True, "width": 13})), (3, ("sbend", 50, {"radius": 60, "bank": 6, "open": True, "width": 13})),
         (5, ("dip", {"length": 50, "height": 2.5})), (6, ("bend", 180, {"radius": 60, "bank": 8}))],
}


# Laser barriers across the deck, from level 7 on: before its k-th "run"
# section (1-based), a barrier lit `on` s and dark `off` s, `phase` s into
# its cycle at the start. The lit share of the cycle grows and the barriers
# come two to a level from 13 on: each is passed by reading its lamps, and a
# dark spell is always long enough to get through from a standstill in front
# of it. The phases set where in its cycle a barrier meets a car driven
# straight at it from the start, which is what sets the level's difficulty
# along the career's curve (measured with the human driver profile).
BARRIERS = {
    7: [(3, {"on": 1.0, "off": 4.0, "phase": 0.5})],
    8: [(3, {"on": 1.0, "off": 4.0})],
    9: [(2, {"on": 1.0, "off": 4.0})],
    10: [(2, {"on": 1.2, "off": 3.8, "phase": 4.75})],
    11: [(2, {"on": 1.2, "off": 3.8, "phase": 3.0})],
    12: [(2, {"on": 1.2, "off": 3.8, "phase": 4.75})],
    13: [(2, {"on": 1.0, "off": 4.0, "phase": 3.5}), (4, {"on": 1.0, "off": 4.0, "phase": 0.5})],
    14: [(2, {"on": 1.2, "off": 3.8, "phase": 0.25}), (4, {"on": 1.0, "off": 4.0, "phase": 2.5})],
    15: [(2, {"on": 1.2, "off": 3.8, "phase": 1.25}), (3, {"on": 1.2, "off": 3.8, "phase": 2.0})],
    16: [(2, {"on": 1.2, "off": 3.8}), (4, {"on": 1.2, "off": 3.8, "phase": 4.25})],
    17: [(2, {"on": 1.5, "off": 3.5, "phase": 2.25}), (4, {"on": 1.5, "off": 3.5, "phase": 3.5})],
    18: [(2, {"on": 1.5, "off": 3.5, "phase": 2.75}), (3, {"on": 1.5, "off": 3.5, "phase": 3.25})],
    19: [(2, {"on": 1.5, "off": 3.5, "phase": 3.5}), (4, {"on": 1.5, "off": 3.5, "phase": 1.75})],
    20: [(2, {"on": 1.5, "off": 3.5, "phase": 4.75})],
}


def with_course(index, row):
    """The row's sections with its course's bends and hills put in, and its
    laser barriers."""
    adds = COURSE.get(index, [])
    gates = BARRIERS.get(index, [])
    out = []
    runs = 0
    for sec in row["sections"]:
        if sec[0] == "run":
            out.extend(("barrier", g) for k, g in gates if k == runs + 1)
        out.append(sec)
        if sec[0] == "run":
            runs += 1
            out.extend(add for k, add in adds if k == runs)
    missing = [k for k, _ in adds if k > runs] + [k for k, _ in gates if k > runs]
    assert not missing, "career %d has no run %s to bend after or put a barrier before" % (index, missing)
    return dict(row, sections=out)


# ---------------------------------------------------------------- hazard templates and sprites

png = kit.png


def crack_pixel(x, y, n=128):
    """A star of jagged dark cracks from the strike point."""
    cx = cy = n / 2
    dx, dy = x - cx, y - cy
    d = math.hypot(dx, dy)
    if d > n / 2 - 1:
        return (0, 0, 0, 0)
    a = math.atan2(dy, dx)
    best = 99.0
    for k in range(7):
        base = k * 2 * math.pi / 7 + 0.3 * math.sin(k * 2.1)
        wobble = 0.12 * math.sin(d * 0.35 + k) + 0.05 * math.sin(d * 1.3 + 2 * k)
        da = (a - base - wobble + math.pi) % (2 * math.pi) - math.pi
        width = 2.6 * (1 - d / (n / 2)) + 0.8
        best = min(best, abs(da) * d / width)
    if d < 6:
        best = 0
    if best < 1:
        alpha = int(230 * (1 - 0.6 * d / (n / 2)))
        return (28, 24, 22, alpha)
    return (0, 0, 0, 0)


def no_entry_pixel(x, y, n=128):
    """A no-entry board: a red disc with a white bar."""
    cx = cy = (n - 1) / 2
    d = math.hypot(x - cx, y - cy)
    if d > n / 2 - 1:
        return (0, 0, 0, 0)
    if d > n / 2 - 5:
        return (255, 255, 255, 255)
    if abs(y - cy) < n * 0.09 and abs(x - cx) < n * 0.33:
        return (255, 255, 255, 255)
    return (206, 20, 28, 255)


SPRITES = {
    "sprites/track/crack.png": lambda: png(128, 128, crack_pixel),
    "sprites/track/no_entry.png": lambda: png(128, 128, no_entry_pixel),
}

HAZARD_TEMPLATES = {
    "resources/Hazards/Hammer.json": {"object": {
        "name": "Hammer",
        "comment": ("A hammer on a post at the edge of the road: it is raised to the outside and brought down on the "
                    "shoulder every 4 s. Where it strikes, the road cracks for 2 s (the head is tagged \"Hammer\"). "
                    "Kinematic, so the head shoves what it hits."),
        "children": [
            piece("Post", [1.6, 0, 0], track("pillar", RAMP, radius=0.35, height=7.2)),
            {"name": "Arm", "position": [1.6, 7, 0], "rotation": [0, 0, 45],
             "comment": "Swings about its z between pointing down (the strike) and pointing out (raised).",
             "components": [{"type": "Rigidbody", "isKinematic": True}, {"type": "Pendulum", "angle": 45, "speed": 1.5}],
             "children": [
                 {"name": "Shaft", "position": [0, -3, 0],
                  "components": [{"type": "MeshRenderer", "mesh": "meshes/hammer_handle.glb", "material": "materials/props.json"}]},
                 {"name": "Head", "tag": "Hammer", "position": [-0.6, -6.2, 0],
                  "components": [{"type": "BoxCollider", "size": [2.4, 1.4, 1.4]},
                                 {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 1.8, 1.6]},
                                 {"type": "MeshRenderer", "mesh": "meshes/hammer_head.glb", "material": "materials/props.json"},
                                 {"type": "HazardSound", "clip": "sounds/hammer_strike.wav", "mode": "pass",
                                  "passSpeed": 5}],
                  "scale": 1}]},
            {"name": "Frame", "comment": "The yoke the arm swings from, on top of the post; drawn only.", "position": [1.6, 7, 0],
             "components": [{"type": "MeshRenderer", "mesh": "meshes/hammer_frame.glb", "material": "materials/props.json"}],
             "children": [{"name": "Lamp", "comment": "Flashes in the last second before the strike.", "position": [0, 0.62, 0],
                           "components": [{"type": "MeshRenderer", "mesh": "meshes/warning_lamp.glb",
                                           "material": "materials/warning_lamp.json", "castShadows": False},
                                          {"type": "HazardTell", "hazard": "../../Arm"}]}]},
            {"name": "StrikeZone", "position": [1.0, 0.6, 0],
             "comment": "Where the head lands: the crack shows when the head enters.",
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3, 1.2, 2.4]},
                            {"type": "CrackActive", "Crack": "./Crack"}],
             "children": [{"name": "Crack", "position": [0, -0.55, 0], "rotation": [90, 0, 0], "scale": 3,
                           "components": [{"type": "SpriteRenderer", "sprite": "sprites/track/crack.png",
                                           "enabled": False}]}]}]}},
    "resources/Hazards/WrongWay.json": {"object": {
        "name": "WrongWay",
        "comment": ("A wrong-way marker across a lane: with wrongWayState set, a car that drives in is shown the "
                    "no-entry board for 2 s; with it clear it is a plain way-mark."),
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [9, 3, 1.5], "center": [0, 1.5, 0]},
                       {"type": "WrongWayOnOff", "wrongWayState": True, "sign": "./Board", "showSeconds": 2}],
        "children": [
            piece("PostL", [-4.6, 0, 0], track("pillar", "materials/car_red.json", radius=0.2, height=4.2)),
            piece("PostR", [4.6, 0, 0], track("pillar", "materials/car_red.json", radius=0.2, height=4.2)),
            {"name": "Bar", "position": [0, 4.2, 0], "scale": [9.4, 0.3, 0.3],
             "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/finish_gold.json"}]},
            {"name": "Board", "active": False, "position": [0, 3, 6],
             "comment": "Faces the car that drives in (sprites face -z).",
             "components": [{"type": "SpriteRenderer", "sprite": "sprites/track/no_entry.png"}], "scale": 3}]}},
    "resources/Hazards/WayMark.json": {"object": {
        "name": "WayMark",
        "comment": "A way-mark across the lane to take: a wrong-way marker with its state clear, so it shows nothing.",
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [9, 3, 1.5], "center": [0, 1.5, 0]},
                       {"type": "WrongWayOnOff", "wrongWayState": False}],
        "children": [
            piece("PostL", [-4.6, 0, 0], track("pillar", "materials/car_blue.json", radius=0.2, height=4.2)),
            piece("PostR", [4.6, 0, 0], track("pillar", "materials/car_blue.json", radius=0.2, height=4.2)),
            {"name": "Bar", "position": [0, 4.2, 0], "scale": [9.4, 0.3, 0.3],
             "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/car_blue.json"}]}]}},
}


# ---------------------------------------------------------------- the gameplay scene's career entries

def scene_with_career(scene, finishes, origins, yaws=None):
    """The gameplay scene with the career name list and finish placements set."""
    names = ["Level%d" % i for i in sorted(LEVELS)]
    placements = None
    for o in scene["objects"]:
        if o.get("name") == "LevelPlacements":
            placements = o
        for c in o.get("components", []):
            if c.get("type") == "MyLevelManager":
                c["LevelName"] = names
    for ch in placements["children"]:
        n = ch["name"]
        if n.startswith("CareerFinish"):
            i = int(n[len("CareerFinish"):])
            if i + 1 in finishes:
                f = finishes[i + 1]
                ch["position"] = [r(origins[i + 1] + f[0]), r(f[1]), r(f[2])]
                yaw = r(f[3] % 360)
                if yaw:
                    ch["rotation"] = [0, yaw, 0]
                else:
                    ch.pop("rotation", None)
        elif n.startswith("Career"):
            i = int(n[len("Career"):])
            if i + 1 in origins:
                ch["position"] = [r(origins[i + 1]), 0, 0]
    return scene


def dump(obj):
    return json.dumps(obj, indent=1, ensure_ascii=False) + "\n"


def outputs():
    files = {}
    finishes = {}
    origins = {}
    report = []
    for i, row in sorted(LEVELS.items()):
        doc, L = build(i, with_course(i, row))
        files["resources/Levels/Level%d.json" % i] = dump(doc).encode()
        finishes[i] = L.finish_at
        origins[i] = L.origin_x
        report.append((i, row["teach"], L.coins, L.length, L.hazards, L.stunts, L.checkpoints, L.new))
    for path, doc in HAZARD_TEMPLATES.items():
        files[path] = dump(doc).encode()
    for path, make in SPRITES.items():
        files[path] = make()
    scene_path = os.path.join(CONTENT, "scenes", "GamePlay.json")
    with open(scene_path, encoding="utf-8") as f:
        text = f.read()
    scene = scene_with_career(json.loads(text), finishes, origins)
    files["scenes/GamePlay.json"] = json.dumps(scene, indent=1, ensure_ascii=False).encode()
    return files, report


def main(argv):
    files, report = outputs()
    if "--table" in argv:
        for i, teach, coins, length, hazards, stunts, cps, new in report:
            print("%2d  %-28s coins=%2d length=%4s checkpoints=%d hazards=%s stunts=%s course=%s"
                  % (i, teach, coins, r(length), cps, ",".join(hazards) or "-", ",".join(stunts) or "-",
                     ",".join(new) or "straight"))
    return kit.write_or_check("career.py", files, "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
