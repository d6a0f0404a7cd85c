#!/usr/bin/env python3
"""Builds the mega ramp levels 2..20 (content/resources/MegaRamps/MegaRamp<N>.json)
from the design table below, with the pieces of the shipped kit (the ones
MegaRamp1 is made of: decks, towers, drops, kickers, rails, kerbs, the finish
arch, the hazard and prop templates).

Every mega ramp runs straight along +z from the spawn point at the origin (the
level manager puts a mega ramp at the origin and it carries its own finish), so
the car's in-air re-alignment, which turns it back to the spawn heading, always
helps. A level is a list of sections laid end to end from a running cursor;
each section adds its track pieces, its trigger volumes, its coins and the
automated driver's path points.

    python3 tools/levels/mega.py            write the levels
    python3 tools/levels/mega.py --check    exit 1 if a committed level differs
    python3 tools/levels/mega.py --table    print the design table

MegaRamp1 is hand-tuned and not written by this tool.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

ROOT = kit.ROOT
OUT_DIR = os.path.join(ROOT, "content", "resources", "MegaRamps")

ASPHALT = "materials/track_asphalt.json"
MEGA = "materials/track_mega.json"
RAMP = "materials/track_ramp.json"

DECK_W = 30.0     # landing and run-up decks: wide enough for a car that lands crooked
TOWER_W = 20.0    # towers and drops
RAIL_H = 4.5
SLAB = 4.0      # deck slabs are deep: a car that lands hard from high up stays on top


num = kit.num


def vec(*xs):
    return [num(x) for x in xs]


# ---------------------------------------------------------------------------
# The kit: one builder per kind of object, as MegaRamp1 has them.

def piece(name, pos, kind, material, rot=None, comment=None, **dims):
    o = {"name": name, "position": vec(*pos)}
    if rot:
        o["rotation"] = vec(*rot)
    comp = {"type": "TrackPiece", "kind": kind}
    for k, v in dims.items():
        comp[k] = num(v) if not isinstance(v, int) or k != "segments" else v
    o["components"] = [comp, {"type": "MeshRenderer", "material": material}]
    if comment:
        o["comment"] = comment
    return o


def trigger(name, tag, pos, size, comment=None):
    o = {"name": name, "tag": tag, "position": vec(*pos),
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": vec(*size)}]}
    if comment:
        o["comment"] = comment
    return o


def placed(template, name, pos, **extra):
    o = {"template": template, "name": name, "position": vec(*pos)}
    o.update(extra)
    return o


class Level:
    """A mega ramp under construction: the cursor `z` is where the next section
    starts, `y` the height of the deck the car is on there."""

    def __init__(self, index, title):
        self.index = index
        self.title = title
        self.z = 0.0
        self.y = 0.0
        self.objects = []
        self.path = []
        self.coins = 0
        self.counts = {}
        self.hazards = []
        self.stunts = []
        self.ambient = []
        self.movers = []
        self.min_y = 0.0

    def uid(self, stem):
        n = self.counts.get(stem, 0)
        self.counts[stem] = n + 1
        return "%s%d" % (stem, n)

    def add(self, o):
        self.objects.append(o)

    def point(self, z, y=None, flags=""):
        self.path.append(("P%d%s" % (len(self.path), flags), vec(0, self.y if y is None else y, z)))

    def coin_row(self, z0, n, step=4.0, x=0.0, y=None, rise=0.0):
        stem = self.uid("Coin")
        for i in range(n):
            h = (self.y if y is None else y) + 1.2 + rise * i
            self.add(placed("Props/Coin", "%s_%d" % (stem, i), (x, h, z0 + step * i)))
        self.coins += n

    # -- decks ---------------------------------------------------------------

    def deck(self, length, rails=True, width=DECK_W, name="Deck"):
        """A flat deck at the current height; rails and kerbs along both edges."""
        z0, y = self.z, self.y
        nm = self.uid(name)
        if y <= 0:
            self.add(piece(nm, (0, 0, z0), "straight", ASPHALT, length=length, width=width, thickness=SLAB))
        else:
            self.add(piece(nm, (0, 0, z0), "platform", MEGA, length=length, width=width, height=y))
        if rails:
            self.rails(z0, length, width)
        self.z += length

    def rails(self, z0, length, width=DECK_W):
        half = width / 2 - 0.4
        y = self.y
        base = max(y, 0)
        stem = self.uid("Rail")
        self.add(piece(stem + "L", (-half, 0, z0), "platform", RAMP, length=length, width=0.8, height=base + RAIL_H))
        self.add(piece(stem + "R", (half, 0, z0), "platform", RAMP, length=length, width=0.8, height=base + RAIL_H))
        # Sloped kerbs inside the rails: a car that runs wide rolls back off them.
        kx = half - 3.0
        self.add(piece(stem + "KerbL", (-kx, base, z0 + length / 2), "ramp", RAMP, rot=(0, -90, 0),
                       length=3.0, width=length, height=1.0))
        self.add(piece(stem + "KerbR", (kx, base, z0 + length / 2), "ramp", RAMP, rot=(0, 90, 0),
                       length=3.0, width=length, height=1.0))

    # -- sections ------------------------------------------------------------

    def start(self, length=50, coins=5):
        """The start deck round the spawn point, with the start-position volume."""
        self.add(piece("StartDeck", (0, 0, -20), "straight", ASPHALT, length=length + 20, width=DECK_W, thickness=SLAB))
        self.rails(-20, length + 20)
        self.add(trigger("StartPos", "CarStartPos", (0, 1.5, 3), (30, 3, 2)))
        if coins:
            self.coin_row(10, coins)
        self.z = length
        self.point(length - 10)

    def straight(self, length, coins=0, rails=True):
        z0 = self.z
        self.deck(length, rails=rails)
        if coins:
            self.coin_row(z0 + (length - 4 * (coins - 1)) / 2, coins)

    def tower(self, height, climb=60, top=30, drop=60, coins=4, grip=True):
        """Climb to a tower top, a checkpoint on top, then ground grip down the
        drop on the far side (the drop feeds the next section at speed)."""
        self.climb(height, climb, coins, grip_off=None, grip=grip)
        z0 = self.z
        self.deck(top, rails=False, width=TOWER_W, name="Top")
        self.add(trigger(self.uid("Checkpoint"), "Checkpoint", (0, height + 1.5, z0 + top / 2), (30, 3, 2),
                         comment="On top of the tower."))
        self.descend(drop, grip=False, grip_off=grip)

    def climb(self, height, length=60, coins=4, grip_off=20, grip=True):
        """A ramp up to a raised deck of `height` (the next sections run up there).
        Ground grip comes on near the crest: at speed the crest would throw the
        car into the air; with grip it stays on the deck. It goes off again
        `grip_off` metres along the deck (None: a drop follows and ends it)."""
        z0, y0 = self.z, self.y
        nm = self.uid("Climb")
        if y0 > 0:
            self.add(piece(nm + "Base", (0, 0, z0), "platform", MEGA, length=length, width=TOWER_W, height=y0))
        self.add(piece(nm, (0, y0, z0), "ramp", MEGA, length=length, width=TOWER_W, height=height - y0))
        if coins:
            stem = self.uid("CoinClimb")
            for i in range(coins):
                zc = z0 + length * 0.35 + 6.0 * i
                h = y0 + (height - y0) * (zc - z0) / length
                self.add(placed("Props/Coin", "%s_%d" % (stem, i), (0, h + 1.33, zc)))
            self.coins += coins
        zg = z0 + length * 0.8
        if grip:
            self.add(trigger(self.uid("GripOn"), "GroundGripOn", (0, y0 + (height - y0) * 0.8 + 1.5, zg), (30, 3, 2),
                         comment="Near the crest: grip keeps the car on the deck instead of throwing it off."))
        self.z = z0 + length
        self.y = height
        if grip and grip_off is not None:
            self.add(trigger(self.uid("GripOff"), "GroundGripOFF", (0, height + 1.5, self.z + grip_off), (30, 3, 2)))
        self.point(self.z + 10)

    def descend(self, length=50, to=0.0, grip=True, grip_off=True):
        """Ground grip down a drop ramp from the current height to `to`."""
        z0, y0 = self.z, self.y
        if grip:
            self.add(trigger(self.uid("GripOn"), "GroundGripOn", (0, y0 + 1.5, z0 - 2), (30, 3, 2),
                             comment="Over the drop: grip keeps the car on the slope."))
        end = z0 + length
        nm = self.uid("Drop")
        if to > 0:
            self.add(piece(nm + "Base", (0, 0, z0), "platform", MEGA, length=length, width=TOWER_W, height=to))
        self.add(piece(nm, (0, to, end), "ramp", MEGA, rot=(0, 180, 0), length=length, width=TOWER_W,
                       height=y0 - to))
        if grip_off:
            self.add(trigger(self.uid("GripOff"), "GroundGripOFF", (0, to + 1.5, end + 10), (30, 3, 2)))
        self.z = end
        self.y = to

    def checkpoint(self, back=0):
        """A checkpoint across the deck, `back` metres before the cursor."""
        self.add(trigger(self.uid("Checkpoint"), "Checkpoint", (0, self.y + 1.5, self.z - back), (30, 3, 2)))

    def nitro(self, refill=True):
        """A nitro pickup on the line: the refill fires the boost on its own."""
        if refill:
            self.add(placed("Props/NosRefill", self.uid("NosRefill"), (0, self.y + 1.5, self.z)))
        else:
            self.add(placed("Props/NosPlus", self.uid("NosPlus"), (0, self.y + 1.2, self.z)))

    def jump(self, gap, angle=20, kicker=20, land=200, land_y=None, spin=False, cinematic=None,
             land_coins=5, coins_at=150, kick_w=20, ramp=None):
        """A kicker at the current height, a gap and a wide railed landing deck
        (at `land_y`, lower than the take-off for a drop flight). The landing
        is long: with nitro the car flies three times as far as without."""
        z0, y = self.z, self.y
        self.point(z0 - 2)
        nm = self.uid("Kicker")
        if y > 0:
            # The kicker stands on a deck at this height (solid to the ground).
            self.add(piece(nm + "Base", (0, 0, z0), "platform", MEGA, length=kicker, width=kick_w, height=y))
        self.add(piece(nm, (0, y, z0), "kicker", RAMP, length=kicker, width=kick_w, angle=angle, segments=20))
        lip = z0 + kicker
        if spin:
            self.add(trigger(self.uid("SpinArm"), "CarFlip", (0, y + 6.5, lip + 3), (30, 8, 2)))
            self.add(trigger(self.uid("SpinOut"), "CarFlipOut", (0, y + 8.5, lip + 6.5), (30, 10, 2)))
            self.stunts.append("spin")
        if cinematic:
            tag = {"side": "CinematicCameraSwitch", "top": "CinematicCameraSwitchTop",
                   "finale": "MissonCompleteCenaCam"}[cinematic]
            self.add(trigger(self.uid("Cinematic"), tag, (0, y + 9, lip + 14), (30, 14, 2),
                             comment="Mid-air over the gap: a slow-motion view of the flight."))
            self.stunts.append("cinematic-" + cinematic)
        self.z = lip + gap
        if land_y is not None:
            self.y = land_y
        land0 = self.z
        if ramp:
            # A landing ramp falling away under the flight: the car meets it at
            # a glancing angle instead of dropping flat onto a deck.
            top, length = ramp
            nm = self.uid("LandingRamp")
            if self.y > 0:
                self.add(piece(nm + "Base", (0, 0, land0), "platform", MEGA, length=length, width=DECK_W,
                               height=self.y))
            self.add(piece(nm, (0, self.y, land0 + length), "ramp", MEGA, rot=(0, 180, 0), length=length,
                           width=DECK_W, height=top - self.y))
            self.rails(land0, length)
            self.z = land0 + length
            land -= length
        self.deck(land)
        self.point(min(land0 + land - 10, lip + coins_at))
        if land_coins:
            self.coin_row(lip + coins_at, land_coins)

    def slider(self, length, amp=3.0, freq=0.6, gap=0.4, comment=None):
        """A moving platform: a railed deck on a kinematic body that slides
        from side to side on the game clock, between two fixed decks."""
        z0 = self.z + gap
        y = self.y
        nm = self.uid("Slider")
        kids = [piece("Deck", (0, 0, 0), "straight" if y <= 0 else "platform", ASPHALT if y <= 0 else MEGA,
                      length=length, width=DECK_W, **({"thickness": SLAB} if y <= 0 else {"height": y}))]
        half = DECK_W / 2 - 0.4
        base = max(y, 0)
        kids.append(piece("RailL", (-half, 0, 0), "platform", RAMP, length=length, width=0.8, height=base + RAIL_H))
        kids.append(piece("RailR", (half, 0, 0), "platform", RAMP, length=length, width=0.8, height=base + RAIL_H))
        self.add({"name": nm, "position": vec(0, 0, z0),
                  "comment": comment or "Moving platform: slides %g m to each side and back on the game clock." % amp,
                  "components": [{"type": "Rigidbody", "isKinematic": True},
                                 {"type": "TrignometricMovement", "CheckForSin_X_Move": True,
                                  "MovementDistance": vec(amp, 0, 0), "MovementFrequency": vec(freq, 0, 0)}],
                  "children": kids})
        self.movers.append("slider")
        self.point(z0 + 5)
        self.point(z0 + length - 5)
        self.z = z0 + length + gap

    def finish(self, run=40):
        z0 = self.z
        self.deck(run + 30)
        fz = z0 + run
        # The finish run is on the line: after a flight onto a long landing the
        # driver (and the player's eye) has a point to head for, not only the arch.
        self.point(z0)
        self.add(placed("Others/Finish1", "Finish", (0, self.y, fz), comment="A mega-ramp level carries its own finish."))
        self.add(piece("EndWall", (0, 0, self.z + 2), "wall", RAMP, width=36, height=self.y + 3, thickness=1))
        self.finish_z = fz

    # -- hazards, props and ambient motion off the driven line ----------------

    def pendulum(self, z, x=11):
        self.add(placed("Hazards/PendulumFrame", self.uid("PendulumFrame"), (x, self.y, z)))
        self.add(placed("Hazards/Pendulum", self.uid("Pendulum"), (x, self.y + 9, z)))
        self.hazards.append("pendulum")

    def laser(self, z, x=-11):
        self.add(placed("Hazards/LaserGate", self.uid("LaserGate"), (x, self.y, z)))
        self.hazards.append("laser")

    def fire(self, z, x=-11, zone=20):
        nm = self.uid("FireLauncher")
        self.add(placed("Hazards/FireBallLauncher", nm, (x, self.y, z)))
        self.add({"name": self.uid("FireZone"), "position": vec(0, self.y + 3, z - 10),
                  "comment": "Leaving this stretch switches its fire balls off for good.",
                  "components": [{"type": "BoxCollider", "isTrigger": True, "size": vec(30, 6, zone)},
                                 {"type": "FireBallTrigger", "fireBalls": [nm]}]})
        self.hazards.append("fireball")

    def turntable(self, z, x=-25):
        self.add(placed("Hazards/Turntable", self.uid("Turntable"), (x, 0, z)))
        self.hazards.append("turntable")

    def crates(self, z, x=10.4):
        stem = self.uid("Crate")
        for i, (dx, dz) in enumerate([(-0.9, 0), (0.9, 0), (-0.9, 1.8), (0.9, 1.8)]):
            self.add(placed("Props/Crate", "%s_%d" % (stem, i), (x + dx, self.y + 0.8, z + dz)))

    def balls(self, z, x=-11.2):
        stem = self.uid("Ball")
        for i in range(3):
            self.add(placed("Props/Ball", "%s_%d" % (stem, i), (x + 2.2 - 2.2 * i, self.y + 0.9, z)))

    def pins(self, z, x=9.0):
        stem = self.uid("Pin")
        k = 0
        for row in range(4):
            for j in range(row + 1):
                px = x - 0.45 * row + 0.9 * j
                self.add(placed("Props/Pin", "%s_%d" % (stem, k), (px, self.y + 0.75, z + 0.9 * row)))
                k += 1

    def windmill(self, z, x=22):
        blades = []
        for i, a in enumerate((0, 120, 240)):
            blades.append({"name": "Blade%d" % i, "rotation": vec(0, 0, a), "children": [
                {"name": "Vane", "position": vec(0, 3.2, 0), "scale": vec(0.7, 6, 0.12),
                 "components": [{"type": "MeshRenderer", "mesh": "cube", "material": MEGA}]}]})
        self.add({"name": self.uid("AmbWindmill"), "position": vec(x, 0, z),
                  "comment": "Ambient: a windmill whose blades turn 300 degrees a second.",
                  "children": [
                      {"name": "Mast", "components": [
                          {"type": "TrackPiece", "kind": "pillar", "radius": 0.6, "height": 14},
                          {"type": "MeshRenderer", "material": RAMP}]},
                      {"name": "Hub", "position": vec(0, 14, -0.9), "components": [{"type": "FansRotate1"}],
                       "children": blades}]})
        self.ambient.append("windmill")

    def balloon(self, z, x=-22, h=14, material="materials/car_blue.json"):
        self.add({"name": self.uid("AmbBalloon"), "position": vec(x, h, z),
                  "comment": "Ambient: a balloon that bobs and sways on the game clock.",
                  "components": [{"type": "TrignometricMovement", "CheckForSin_Y_Move": True,
                                  "MovementDistance": vec(0, 1.5, 0), "MovementFrequency": vec(0, 0.8, 0),
                                  "CheckForSin_Z_Rotate": True, "RoationAngle": vec(0, 0, 8),
                                  "RotationFrequency": vec(0, 0, 0.5)}],
                  "children": [
                      {"name": "Envelope", "scale": vec(4, 5, 4),
                       "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": material}]},
                      {"name": "Basket", "position": vec(0, -3.4, 0), "scale": vec(1.2, 0.8, 1.2),
                       "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/tyre.json"}]}]})
        self.ambient.append("balloon")

    def sign(self, z, x=17.6, h=6):
        self.add({"name": self.uid("AmbSign"), "position": vec(x, self.y + h, z),
                  "comment": "Ambient: a turning sign (100 degrees a second about the vertical).",
                  "components": [{"type": "Rotate"}],
                  "children": [{"name": "Board", "scale": vec(5, 2, 0.2),
                                "components": [{"type": "MeshRenderer", "mesh": "cube",
                                                "material": "materials/finish_gold.json"}]}]})
        self.ambient.append("sign")

    # -- output --------------------------------------------------------------

    def build(self):
        span = self.z + 40
        children = list(self.objects)
        children.append(trigger("FailBelow", "LevelFail", (0, -14, span / 2 - 20), (400, 4, span + 200),
                                comment="Under the gaps and the sides."))
        children.append({"name": "DrivePath",
                         "comment": "The automated driver's line, in driving order; the finish volume ends it.",
                         "children": [{"name": n, "position": p} for n, p in self.path]})
        return {"object": {"name": "MegaRamp%d" % self.index, "comment": "Mega ramp %d: %s" % (self.index, self.title),
                           "children": children}}


# ---------------------------------------------------------------------------
# The design table: one hand-written row per level, in the order of the curve.
# Each row is (title, [section, ...]); a section is (method, args...).

DESIGN = {}


def level(index, title):
    def wrap(fn):
        DESIGN[index] = (title, fn)
        return fn
    return wrap


@level(2, "the first mega kicker: gas, line up on a long run-up, fly, land on a long railed deck.")
def _l2(L):
    L.start(60)
    L.nitro(refill=False)
    L.straight(90, coins=5)
    L.jump(gap=30, angle=18, land=230)
    L.pins(L.z - 60)
    L.windmill(150)
    L.balloon(260)
    L.finish()


@level(3, "nitro before a jump: a refill on the run-up fires the boost, and the flight is twice as long.")
def _l3(L):
    L.start(60)
    L.straight(50, coins=5)
    L.nitro()
    L.straight(60)
    L.jump(gap=40, angle=16, land=240, coins_at=160)
    L.crates(L.z - 80)
    L.windmill(120, x=-22)
    L.sign(L.z - 120)
    L.finish()


@level(4, "the tower and a checkpoint: a long gentle climb, a checkpoint on top, down the far side into the kicker.")
def _l4(L):
    L.start(50)
    L.nitro(refill=False)
    L.straight(20)
    L.tower(12, climb=90, top=30, drop=90, grip=False)
    L.straight(50, coins=4)
    L.jump(gap=40, angle=20, land=230)
    L.balls(L.z - 70)
    L.balloon(150, x=24)
    L.windmill(L.z - 120)
    L.finish()


@level(5, "two jumps with a checkpoint and a refill between them; a pendulum swings by the second landing.")
def _l5(L):
    L.start(50)
    L.straight(60, coins=5)
    L.jump(gap=30, angle=18, land=170, coins_at=120)
    L.checkpoint()
    L.nitro()
    L.straight(50)
    L.jump(gap=35, angle=17, land=230, coins_at=150)
    L.pendulum(L.z - 110, x=12)
    L.crates(L.z - 60, x=-10.4)
    L.balloon(200)
    L.sign(L.z - 40)
    L.finish()


@level(6, "the mega tower: a 20 m drop into a 24 degree kicker and a slow-motion view of the flight.")
def _l6(L):
    L.start(50)
    L.tower(20, climb=60, top=30, drop=60)
    L.nitro(refill=False)
    L.straight(50, coins=4)
    L.laser(L.z - 20, x=-11)
    L.jump(gap=35, angle=24, land=250, cinematic="side")
    L.pins(L.z - 70)
    L.windmill(L.z - 150)
    L.balloon(L.z - 60, x=24)
    L.finish()


@level(7, "moving platforms: a deck that slides from side to side, then a jump past a fire-ball lane.")
def _l7(L):
    L.start(50)
    L.nitro(refill=False)
    L.straight(40, coins=4)
    L.slider(60, amp=3, freq=0.6)
    L.checkpoint()
    L.straight(60, coins=4)
    L.jump(gap=40, angle=20, land=230)
    L.fire(L.z - 100, x=-11)
    L.crates(L.z - 50)
    L.sign(200)
    L.balloon(L.z - 100, x=24)
    L.finish()


@level(8, "a drop flight: climb to a 14 m deck, take off from up there and land on the ground far below.")
def _l8(L):
    L.start(50)
    L.climb(14, length=60)
    L.deck(30, rails=True)
    L.checkpoint()
    L.nitro(refill=False)
    L.deck(50)
    L.jump(gap=50, angle=18, land=260, land_y=0, cinematic="top", coins_at=170, ramp=(12, 100))
    L.pendulum(L.z - 90, x=-12)
    L.balls(L.z - 50, x=11.2)
    L.windmill(100)
    L.finish()


@level(9, "a spin in flight: the kicker arms a scripted spin, the air aid puts the car back upright.")
def _l9(L):
    L.start(50)
    L.tower(18, climb=55, top=30, drop=55)
    L.straight(50, coins=4)
    L.jump(gap=35, angle=24, land=250, spin=True, cinematic="side")
    L.nitro(refill=False)
    L.laser(L.z - 150, x=11)
    L.pendulum(L.z - 90, x=-12)
    L.sign(L.z - 60)
    L.balloon(200, x=-24)
    L.finish()


@level(10, "hazards on the landing: laser gates and a fire-ball lane beside the line, pendulums on both edges.")
def _l10(L):
    L.start(50)
    L.nitro()
    L.straight(80, coins=5)
    L.jump(gap=40, angle=17, land=260, cinematic="top")
    L.checkpoint(back=150)
    L.laser(L.z - 200, x=-11)
    L.laser(L.z - 200, x=11)
    L.pendulum(L.z - 150, x=12)
    L.pendulum(L.z - 110, x=-12)
    L.fire(L.z - 60, x=11)
    L.windmill(L.z - 100, x=-24)
    L.finish()


@level(11, "a chain of three jumps, a nitro top-up and a checkpoint after each landing.")
def _l11(L):
    L.start(50)
    L.straight(50, coins=4)
    L.jump(gap=25, angle=16, land=150, coins_at=110)
    L.checkpoint()
    L.nitro(refill=False)
    L.straight(20)
    L.jump(gap=35, angle=20, land=170, coins_at=130)
    L.checkpoint()
    L.nitro()
    L.straight(40)
    L.jump(gap=45, angle=17, land=220, cinematic="side")
    L.pendulum(L.z - 80, x=12)
    L.balloon(150)
    L.windmill(L.z - 200, x=24)
    L.finish()


@level(12, "landing on a moving platform: the whole landing deck slides from side to side.")
def _l12(L):
    L.start(50)
    L.nitro()
    L.straight(80, coins=5)
    L.jump(gap=35, angle=20, land=20, land_coins=0)
    L.slider(180, amp=3, freq=0.5, comment="Moving platform: the landing deck slides 3 m to each side and back.")
    L.checkpoint()
    L.straight(60, coins=4)
    L.laser(L.z - 40, x=11)
    L.fire(L.z - 20, x=-11)
    L.sign(L.z - 120, x=-18)
    L.finish()


@level(13, "a tiered descent: from a 24 m deck down to 12 m and then to the ground, a flight at each step.")
def _l13(L):
    L.start(50)
    L.climb(24, length=70)
    L.deck(30, rails=True)
    L.checkpoint()
    L.nitro(refill=False)
    L.deck(40)
    L.jump(gap=40, angle=16, land=200, land_y=12, coins_at=150, ramp=(22, 90))
    L.checkpoint()
    L.jump(gap=40, angle=16, land=230, land_y=0, cinematic="side", coins_at=160, ramp=(10, 90))
    L.pendulum(L.z - 80, x=12)
    L.windmill(160)
    L.balloon(L.z - 150, x=24)
    L.finish()


@level(14, "two towers: a jump off the first drop, then a higher tower and a view from above on the second flight.")
def _l14(L):
    L.start(40)
    L.tower(14, climb=50, top=25, drop=50)
    L.straight(40, coins=4)
    L.jump(gap=35, angle=20, land=150, coins_at=110)
    L.tower(20, climb=75, top=30, drop=75, coins=3)
    L.nitro(refill=False)
    L.straight(40)
    L.jump(gap=40, angle=24, land=250, cinematic="top")
    L.laser(L.z - 120, x=-11)
    L.balloon(180)
    L.finish()


@level(15, "the gauntlet: a spin jump onto a landing of pendulums, laser gates and a fire lane beside a turntable.")
def _l15(L):
    L.start(50)
    L.nitro()
    L.straight(80, coins=5)
    L.jump(gap=40, angle=17, land=270, spin=True, cinematic="side")
    L.checkpoint(back=160)
    L.pendulum(L.z - 220, x=12)
    L.pendulum(L.z - 170, x=-12)
    L.laser(L.z - 130, x=11)
    L.laser(L.z - 90, x=-11)
    L.fire(L.z - 40, x=11)
    L.turntable(L.z - 120, x=-27)
    L.pins(L.z - 60, x=-9)
    L.windmill(L.z - 180, x=26)
    L.finish()


@level(16, "moving platforms in a row: two sliders out of phase, then a long flight.")
def _l16(L):
    L.start(50)
    L.straight(30, coins=4)
    L.slider(50, amp=3, freq=0.7)
    L.straight(20)
    L.slider(50, amp=3.5, freq=0.45)
    L.checkpoint()
    L.nitro()
    L.straight(60, coins=3)
    L.jump(gap=40, angle=17, land=250, cinematic="side")
    L.laser(L.z - 140, x=-11)
    L.pendulum(L.z - 80, x=12)
    L.balloon(120, x=24)
    L.finish()


@level(17, "the long flight: a 28 m tower, a refill on the run-up and a 26 degree kicker.")
def _l17(L):
    L.start(40)
    L.tower(28, climb=75, top=30, drop=75)
    L.nitro()
    L.straight(60, coins=4)
    L.jump(gap=45, angle=26, land=300, cinematic="side", coins_at=190)
    L.pendulum(L.z - 160, x=12)
    L.fire(L.z - 70, x=-11)
    L.windmill(L.z - 200, x=-26)
    L.sign(L.z - 100)
    L.finish()


@level(18, "from a high deck onto a moving landing: a spin off a 16 m deck down onto a sliding platform.")
def _l18(L):
    L.start(50)
    L.climb(16, length=60)
    L.deck(30, rails=True)
    L.checkpoint()
    L.nitro(refill=False)
    L.deck(50, )
    L.jump(gap=45, angle=18, land=120, land_y=0, ramp=(13, 100), land_coins=0, spin=True, cinematic="top")
    L.slider(200, amp=2.5, freq=0.5, comment="Moving platform: the landing deck slides 2.5 m to each side and back.")
    L.straight(60, coins=4)
    L.laser(L.z - 40, x=-11)
    L.pendulum(L.z - 20, x=12)
    L.balloon(150)
    L.finish()


@level(19, "everything at once: a tower, a jump, a slider, then a spin on the second flight with a view from above, hazards.")
def _l19(L):
    L.start(40)
    L.tower(18, climb=55, top=25, drop=55)
    L.straight(40, coins=4)
    L.jump(gap=40, angle=22, land=180, coins_at=130)
    L.pendulum(L.z - 60, x=-12)
    L.checkpoint()
    L.slider(50, amp=2, freq=0.4)
    L.nitro(refill=False)
    L.straight(80, coins=3)
    L.jump(gap=40, angle=17, land=250, spin=True, cinematic="top")
    L.laser(L.z - 130, x=11)
    L.fire(L.z - 60, x=-11)
    L.windmill(L.z - 100, x=26)
    L.finish()


@level(20, "the finale: a 32 m tower, the mission-complete slow motion, a spin, a slider and one last jump.")
def _l20(L):
    L.start(40)
    L.tower(32, climb=80, top=30, drop=80)
    L.nitro()
    L.straight(50, coins=4)
    L.jump(gap=45, angle=20, land=260, spin=True, cinematic="finale", coins_at=180)
    L.pendulum(L.z - 150, x=12)
    L.laser(L.z - 100, x=-11)
    L.slider(60, amp=3, freq=0.6)
    L.nitro(refill=False)
    L.straight(40, coins=3)
    L.jump(gap=35, angle=20, land=230, cinematic="side")
    L.fire(L.z - 80, x=14)
    L.windmill(L.z - 150, x=-26)
    L.balloon(300, x=26)
    L.finish()


def make(index):
    title, fn = DESIGN[index]
    L = Level(index, title)
    fn(L)
    return L


def dump(obj):
    return json.dumps(obj, indent=1) + "\n"


def main(argv):
    files = {}
    for index in sorted(DESIGN):
        L = make(index)
        files["resources/MegaRamps/MegaRamp%d.json" % index] = dump(L.build())
        if "--table" in argv:
            def kinds(xs):
                return ",".join(sorted(set(xs))) or "-"
            print("%2d | coins %2d | hazards %s | moving %s | stunts/views %s | ambient %s | %s" % (
                index, L.coins, kinds(L.hazards), kinds(L.movers), kinds(L.stunts), kinds(L.ambient), L.title))
    return kit.write_or_check("mega.py", files, "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
