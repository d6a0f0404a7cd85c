#!/usr/bin/env python3
"""Builds the Gt Stunt levels 2..20 from the design table below.

    python3 tools/levels/stunt.py          # write content/resources/Levels/StuntLevel2..20.json
                                           # and the stunt entries of content/scenes/GamePlay.json
    python3 tools/levels/stunt.py --check  # exit 1 if any of those files differs from what it builds

Every level is one deck along +z, 30 m wide, with rails and kerbs along both
edges (broken round a loop straight off the start, whose exit lane runs wide;
a loop reached across the deck keeps them). The car starts at x = -5 (the
scene places a stunt level 5 m to the right of the spawn point); the driver's
line runs at x = -5 into a loop and at x = +5 everywhere else, and the hazards
stand on the far side of the deck (x = -11, 16 m off the line), where only a
car that drifts wide meets them. The finish (Others/Finish1) is placed by the scene on the line at the
end of the deck.

The pieces are the ones stunt level 1 is built from (content/resources/Levels/
StuntLevel1.json, tuned by hand): the same kickers, ramp, loop, stunt volumes
and their heights above the lips; the kickers here are 20 m wide, so that no
lip runs into a kerb, and their stunt volumes no wider, so that a car that
passes beside a kicker is not armed. Level 1 itself is not written here.

    python3 tools/levels/stunt.py --table  # the design table: stunts, hazards, coins
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

ROOT = kit.ROOT
LEVELS = os.path.join(ROOT, "content", "resources", "Levels")
SCENE = os.path.join(ROOT, "content", "scenes", "GamePlay.json")

DECK_WIDTH = 30
KICKER_WIDTH = 20    # kickers and ramps stop short of the kerbs: no lip runs into a kerb
ARM_WIDTH = 22       # stunt volumes as wide as the kickers: a car beside a kicker is not armed
LINE = 5.0          # the driver's line, x, outside the loops
LOOP_LINE = -5.0    # the line into a loop (its exit leaves 10 m to the right)
SIDE = -11.0        # where hazards stand: the far side from the line
PLACE_X = 5         # the scene places every stunt level 5 m right of the spawn

ASPHALT = "materials/track_asphalt.json"
RAMP = "materials/track_ramp.json"
MEGA = "materials/track_mega.json"


# ---------------------------------------------------------------------------
# Object builders (the kit of stunt level 1)

def obj(name, position=None, components=None, tag=None, comment=None, children=None, rotation=None, template=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if tag:
        o["tag"] = tag
    if position is not None:
        o["position"] = [num(v) for v in position]
    if rotation is not None:
        o["rotation"] = rotation
    if components:
        o["components"] = components
    if comment:
        o["comment"] = comment
    if children:
        o["children"] = children
    return o


num = kit.num


def piece(name, position, material=RAMP, comment=None, rotation=None, **fields):
    comp = {"type": "TrackPiece"}
    comp.update(fields)
    return obj(name, position, [comp, {"type": "MeshRenderer", "material": material}], comment=comment,
               rotation=rotation)


def volume(name, tag, position, size, comment=None):
    return obj(name, position, [{"type": "BoxCollider", "isTrigger": True, "size": size}], tag=tag, comment=comment)


def gate(name, tag, z, height=3, comment=None):
    """A volume across the whole deck at z, from the deck up to `height`."""
    return volume(name, tag, [0, height / 2, z], [DECK_WIDTH, height, 2], comment)


def place(template, name, position):
    return obj(name, position, template=template)


# ---------------------------------------------------------------------------
# The level under construction

class Level:
    def __init__(self, index, comment):
        self.index = index            # 1-based number shown in the name: StuntLevel<index>
        self.comment = comment
        self.parts = []               # deck pieces and volumes
        self.things = []              # coins, pickups, hazards, props, ambient
        self.path = []                # (name, x, z)
        self.z = 0.0                  # the cursor: where the next section starts
        self.line = LOOP_LINE         # the car starts at x = -5
        self.no_rails = []            # (z0, z1) stretches without rails (loops)
        self.counts = {}
        self.coins = 0
        self.hazards = []
        self.stunts = []

    def n(self, kind):
        self.counts[kind] = self.counts.get(kind, 0) + 1
        return "%s%d" % (kind, self.counts[kind])

    def point(self, z, suffix="", x=None):
        self.path.append(("P%d%s" % (len(self.path), suffix), self.line if x is None else x, z))

    def coin_row(self, z, count=5, spacing=4):
        tag = chr(ord("A") + self.counts.get("_coinrow", 0))
        self.counts["_coinrow"] = self.counts.get("_coinrow", 0) + 1
        for i in range(count):
            self.things.append(place("Props/Coin", "Coin%s%d" % (tag, i), [self.line, 1.2, z + i * spacing]))
        self.coins += count

    # --- sections; each starts at self.z and moves it on -------------------

    def run(self, length, coins=0, nitro_ok=True):
        """A straight stretch on the line, with a row of coins in its middle."""
        if coins:
            self.coin_row(self.z + length / 2 - 2 * (coins - 1), coins)
        self.z += length
        self.point(self.z, "" if nitro_ok else "NoNitro")

    def shift(self, x, length=60):
        """Moves the line across the deck over `length` metres."""
        self.line = x
        self.z += length
        self.point(self.z, "NoNitro")

    def spin(self, lead=40):
        """A spin off a gentle kicker: armed past the lip, allowed to end a little later."""
        self.z += lead
        k = self.z
        self.point(k - 5)
        self.parts.append(piece(self.n("SpinKicker"), [0, 0, k], kind="kicker", length=8, width=KICKER_WIDTH, angle=18, segments=16))
        self.parts.append(volume(self.n("SpinArm"), "CarFlip", [0, 4, k + 11.5], [ARM_WIDTH, 8, 2],
                                 comment="3 m past the lip: the car is off the ramp before it turns."))
        self.parts.append(volume(self.n("SpinOut"), "CarFlipOut", [0, 5.5, k + 15], [ARM_WIDTH, 10, 2]))
        self.stunts.append("spin")
        self.z = k + 8

    def flip(self, lead=40):
        """A pitch flip off the straight ramp."""
        self.z += lead
        k = self.z
        self.point(k - 5)
        self.parts.append(piece(self.n("FlipRamp"), [0, 0, k], length=14, width=KICKER_WIDTH, height=3, kind="ramp"))
        self.parts.append(volume(self.n("FlipArm"), "CarVerticleRotate", [0, 5.5, k + 17], [ARM_WIDTH, 8, 2]))
        self.parts.append(volume(self.n("FlipOut"), "CarVerticleRotateStop", [0, 6.5, k + 20], [ARM_WIDTH, 10, 2]))
        self.stunts.append("flip")
        self.z = k + 14

    def roll(self, lead=40):
        """A roll off the 20-degree kicker of level 1."""
        self.z += lead
        k = self.z
        self.point(k - 5)
        self.parts.append(piece(self.n("RollKicker"), [0, 0, k], kind="kicker", length=9, width=KICKER_WIDTH, angle=20, segments=16))
        self.parts.append(volume(self.n("RollArm"), "CarHorizRotate", [0, 4, k + 11], [ARM_WIDTH, 8, 2]))
        self.parts.append(volume(self.n("RollOut"), "CarHorizRotateStop", [0, 5.5, k + 14.5], [ARM_WIDTH, 10, 2]))
        self.stunts.append("roll")
        self.z = k + 9

    def loop(self, boost=False, run_in=70):
        """A loop: the line moves to x = -5, runs straight in with the nitro off,
        grip holds the car to the band, and the exit leaves on the main line.
        With `boost` the loop carries a 360 control: the car that reaches its
        top comes out heavier (mass 500 for the rest of the level) and faster."""
        shifted = self.line != LOOP_LINE
        if shifted:
            # Across to the loop's lane at a walking pace, then a run-in as
            # long as the one off the start: the loop wants a car at the speed
            # that run gives, not one flying in off a long straight.
            self.shift(LOOP_LINE, 50)
            name, x, z = self.path[-1]
            self.path[-1] = (name.replace("NoNitro", "SlowNoNitro"), x, z)
        z0 = self.z + run_in
        self.path.append(("LoopEntry%dNoNitro" % len(self.path), LOOP_LINE, z0 - 7))
        self.path.append(("ThroughLoop%dNoSteerNoNitro" % len(self.path), LOOP_LINE, z0 + 18))
        self.parts.append(piece(self.n("Loop"), [LOOP_LINE, 0, z0], kind="loop", radius=10.0, width=8.0,
                                offset=10.0, thickness=0.4, segments=24))
        self.parts.append(gate(self.n("LoopGripOn"), "GroundGripOn", z0 - 2,
                               comment="Grip through the loop: it holds the car to the band all the way round."))
        self.parts.append(gate(self.n("LoopGripOff"), "GroundGripOFF", z0 + 15))
        if boost:
            self.things.append(place("Hazards/ThreeSixtyControl", self.n("ThreeSixty"), [LOOP_LINE, 0, z0]))
            self.hazards.append("ThreeSixtyControl")
        self.stunts.append("loop")
        if not shifted:
            # Straight off the start the car comes out on its lane; the rails
            # start past the exit, as on level 1. A loop reached across the
            # deck can throw the car wide: there the rails run on through it.
            self.no_rails.append((z0 - 12, z0 + 40))
        self.line = LINE
        self.z = z0 + 30
        self.point(self.z + 10)
        self.z += 10

    def checkpoint(self, revive=True):
        self.parts.append(gate(self.n("Checkpoint"), "Checkpoint", self.z))
        if revive:
            self.parts.append(gate(self.n("Revive"), "watchVideo", self.z + 2))

    def nitro_refill(self, dz=10):
        self.things.append(place("Props/NosRefill", self.n("NosRefill"), [self.line, 1.5, self.z + dz]))

    def nitro_plus(self, dz=10):
        self.things.append(place("Props/NosPlus", self.n("NosPlus"), [self.line, 1.2, self.z + dz]))

    def cinematic(self, tag="CinematicCameraSwitch", dz=-30):
        self.parts.append(gate(self.n("Cinematic"), tag, self.z + dz, height=5))
        self.stunts.append({"CinematicCameraSwitch": "cine", "CinematicCameraSwitchTop": "cine-top",
                            "MissonCompleteCenaCam": "cine-finish"}[tag])

    def slowmo(self, length=30):
        self.parts.append(gate(self.n("SlowMo"), "AnimalSlowMoEffect", self.z))
        # The way out stands tall: a car flying the stretch's jump passes over a
        # deck-high gate and would stay in slow motion to the finish.
        self.parts.append(gate(self.n("SlowMoOut"), "AnimalSlowMoEffectOut", self.z + length, height=60))

    def grip(self, length=40):
        self.parts.append(gate(self.n("GripOn"), "GroundGripOn", self.z, comment="Grip on the run-in."))
        self.parts.append(gate(self.n("GripOff"), "GroundGripOFF", self.z + length))

    def fix_rotation(self, dz=16):
        """After a lip: the reference rotation is taken from the deck and the
        fix-rotation aid turns an airborne car back to it."""
        self.parts.append(volume(self.n("RefRotation"), "CarCurrentPos", [0, 3, self.z - dz - 10], [DECK_WIDTH, 6, 2]))
        self.parts.append(volume(self.n("FixRotation"), "FixRotation", [0, 6, self.z + dz], [DECK_WIDTH, 8, 2]))

    # hazards: on the far side of the deck from the line
    def side(self):
        return -11.0 if self.line > 0 else 11.0

    def pendulum(self, dz=0):
        x, z = self.side(), self.z + dz
        self.things.append(place("Hazards/PendulumFrame", self.n("PendulumFrame"), [x, 0, z]))
        self.things.append(place("Hazards/Pendulum", self.n("Pendulum"), [x, 9, z]))
        self.hazards.append("Pendulum")

    def laser(self, dz=0):
        self.things.append(place("Hazards/LaserGate", self.n("LaserGate"), [self.side(), 0, self.z + dz]))
        self.hazards.append("LaserGate")

    def fire(self, zone=80):
        x = self.side()
        name = self.n("FireLauncher")
        self.things.append(place("Hazards/FireBallLauncher", name, [x, 0, self.z + zone + 5]))
        self.things.append(obj(self.n("FireZone"), [0, 3, self.z + zone / 2],
                               [{"type": "BoxCollider", "isTrigger": True, "size": [DECK_WIDTH, 6, zone]},
                                {"type": "FireBallTrigger", "fireBalls": [name]}],
                               comment="Leaving this stretch switches its fire balls off for good."))
        self.hazards.append("FireBall")

    def turntable(self, dz=0):
        self.things.append(place("Hazards/Turntable", self.n("Turntable"), [-25 if self.line > 0 else 25, 0,
                                                                              self.z + dz]))
        self.hazards.append("Turntable")

    def crates(self, dz=0):
        x0, z = self.side() + 1.5, self.z + dz
        for i, (dx, ddz) in enumerate([(0, 0), (1.8, 0), (0, 1.8), (1.8, 1.8)]):
            self.things.append(place("Props/Crate", self.n("Crate"), [x0 + dx - 0.9, 0.8, z + ddz]))

    def balls(self, dz=0):
        x, z = self.side(), self.z + dz
        for dx in (-2.2, 0, 2.2):
            self.things.append(place("Props/Ball", self.n("Ball"), [x + dx, 0.9, z]))

    def pins(self, dz=0):
        x, z = self.side(), self.z + dz
        for row in range(4):
            for k in range(row + 1):
                self.things.append(place("Props/Pin", self.n("Pin"),
                                         [x + (k - row / 2) * 0.9, 0.75, z + row * 0.9]))

    # ambient motion, off the deck
    def windmill(self, dz=0):
        z = self.z + dz
        blades = [obj("Blade%d" % i, None, None, rotation=[0, 0, 120 * i],
                      children=[obj("Vane", [0, 3.2, 0], [{"type": "MeshRenderer", "mesh": "cube",
                                                             "material": MEGA}])])
                  for i in range(3)]
        for b in blades:
            b["children"][0]["scale"] = [0.7, 6, 0.12]
        self.things.append(obj(self.n("AmbWindmill"), [-22, 0, z], comment="Ambient: a windmill, blades at 300 degrees a second.",
                               children=[obj("Mast", None, [{"type": "TrackPiece", "kind": "pillar", "radius": 0.6,
                                                             "height": 14}, {"type": "MeshRenderer", "material": RAMP}]),
                                         obj("Hub", [0, 14, -0.9], [{"type": "FansRotate1"}], children=blades)]))

    def balloon(self, dz=0):
        env = obj("Envelope", None, [{"type": "MeshRenderer", "mesh": "sphere", "material": "materials/car_blue.json"}])
        env["scale"] = [4, 5, 4]
        basket = obj("Basket", [0, -3.4, 0], [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/tyre.json"}])
        basket["scale"] = [1.2, 0.8, 1.2]
        self.things.append(obj(self.n("AmbBalloon"), [22, 14, self.z + dz],
                               [{"type": "TrignometricMovement", "CheckForSin_Y_Move": True, "MovementDistance": [0, 1.5, 0],
                                 "MovementFrequency": [0, 0.8, 0], "CheckForSin_Z_Rotate": True,
                                 "RoationAngle": [0, 0, 8], "RotationFrequency": [0, 0, 0.5]}],
                               comment="Ambient: a balloon that bobs and sways on the game clock.",
                               children=[env, basket]))

    def mover(self, dz=0):
        """A platform sliding to and fro beside the deck (a moving platform the
        car can be carried onto only by leaving the track)."""
        top = obj("Top", None, [{"type": "TrackPiece", "kind": "platform", "length": 8, "width": 8, "height": 0.8},
                                {"type": "MeshRenderer", "material": MEGA}])
        self.things.append(obj(self.n("AmbSlider"), [24 if self.line > 0 else -24, 0, self.z + dz],
                               [{"type": "Rigidbody", "isKinematic": True},
                                {"type": "TrignometricMovement", "CheckForSin_Z_Move": True,
                                 "MovementDistance": [0, 0, 12], "MovementFrequency": [0, 0, 0.4]}],
                               comment="Ambient: a platform that slides 12 m each way along the deck.",
                               children=[top]))

    def sign(self, dz=0):
        board = obj("Board", None, [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/finish_gold.json"}])
        board["scale"] = [5, 2, 0.2]
        self.things.append(obj(self.n("AmbSign"), [17.6 if self.line < 0 else -17.6, 6, self.z + dz],
                               [{"type": "Rotate"}], comment="Ambient: a turning sign.", children=[board]))

    # --- the whole level -------------------------------------------------

    def finish(self, run_out=40):
        """The run to the finish line; returns the finish z (level frame)."""
        self.z += run_out
        self.finish_z = self.z
        end = self.finish_z + 22
        deck = [piece("Deck", [0, 0, -20], ASPHALT, kind="straight", length=end + 20, width=DECK_WIDTH, thickness=1),
                piece("EndWall", [0, 0, end], kind="wall", width=DECK_WIDTH, height=3, thickness=1)]
        # Rails and kerbs on both edges, broken where a loop's lane runs wide.
        spans, z = [], -20.0
        for a, b in sorted(self.no_rails):
            if a > z:
                spans.append((z, a))
            z = max(z, b)
        if end > z:
            spans.append((z, end))
        for i, (a, b) in enumerate(spans):
            s = "" if len(spans) == 1 else str(i + 1)
            for side, sx in (("L", -1), ("R", 1)):
                deck.append(piece("Rail%s%s" % (side, s), [sx * 14.6, 0, a], kind="platform", length=b - a, width=0.8,
                                  height=4.5))
            for side, sx in (("L", -1), ("R", 1)):
                deck.append(piece("Kerb%s%s" % (side, s), [sx * 11.6, 0, (a + b) / 2], rotation=[0, sx * 90, 0],
                                  kind="ramp", length=3.0, width=b - a, height=1.0))
        deck[2]["comment"] = "Rails along both edges: a car that drifts wide is turned back, not dropped off."
        start = gate("StartPos", "CarStartPos", 3)
        start["position"][0] = LOOP_LINE
        fail = volume("FailBelow", "LevelFail", [0, -14, end / 2], [400, 4, end + 600],
                      comment="Anything that leaves the deck lands here.")
        path = obj("DrivePath", comment="The automated driver's line, in driving order; the finish volume ends it.",
                   children=[obj(n, [x, 0, z]) for n, x, z in self.path])
        return {"object": {"name": "StuntLevel%d" % self.index, "comment": self.comment,
                           "children": deck + [start] + self.parts + [fail, path] + self.things}}


# ---------------------------------------------------------------------------
# The design table: one row per level, its sections in driving order.
# Each entry is (method, keyword arguments); see the methods above.

def S(name, **kw):
    return (name, kw)


DESIGN = [
    # 2: the first stunt on its own: a gentle kicker and a spin, coins before and after.
    ("A ramp and a spin: gas, steer onto the line, take the kicker straight.",
     [S("run", length=40, coins=4), S("shift", x=LINE), S("run", length=40, coins=5), S("nitro_plus"),
      S("crates", dz=-20), S("spin", lead=50), S("run", length=70, coins=5), S("windmill", dz=-40)]),
    # 3: nitro: a refill on the line fires the boost, then the ramp and its flip.
    ("Nitro: the refill fires the boost on the straight; then a pitch flip off the ramp.",
     [S("shift", x=LINE), S("nitro_refill", dz=-20), S("run", length=60, coins=5), S("nitro_plus"),
      S("run", length=40), S("flip", lead=30), S("run", length=70, coins=5), S("balloon", dz=-30),
      S("balls", dz=-40)]),
    # 4: the loop, straight off the start, held by grip, then a spin.
    ("A loop: line up, no nitro, let the grip carry the car round; then a spin.",
     [S("run", length=40, coins=4, nitro_ok=False), S("loop"), S("run", length=40, coins=5), S("spin", lead=30),
      S("run", length=70, coins=5), S("sign", dz=-50)]),
    # 5: checkpoints: two of them, each after a stunt; flip and spin.
    ("Checkpoints: each stunt is followed by a checkpoint to come back to.",
     [S("shift", x=LINE, length=80), S("run", length=30, coins=4), S("flip", lead=30), S("run", length=70),
      S("checkpoint"), S("run", length=30, coins=5), S("spin", lead=30), S("run", length=60),
      S("checkpoint"), S("run", length=30, coins=5), S("windmill", dz=-80)]),
    # 6: the first hazard: a pendulum swinging over the far side before the spin.
    ("A pendulum beside the line: hold the line and it swings past; then spin and flip.",
     [S("shift", x=LINE), S("run", length=30, coins=4), S("pendulum", dz=-10), S("spin", lead=30),
      S("run", length=60, coins=5), S("checkpoint"), S("flip", lead=40), S("run", length=70, coins=5),
      S("pins", dz=-30), S("balloon", dz=-60)]),
    # 7: the loop with its 360 control, then fire balls down the far lane and a spin.
    ("A loop with its 360 control (the car comes out heavier and faster); fire balls down the far lane; a spin.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop", boost=True), S("run", length=20),
      S("fire", zone=70), S("run", length=70, coins=5), S("checkpoint"), S("spin", lead=20),
      S("run", length=70, coins=4), S("windmill", dz=-60)]),
    # 8: the roll, with a laser on the far side and a top-down cinematic view.
    ("A roll off the kicker, shown from above; a laser guards the far side.",
     [S("shift", x=LINE), S("run", length=40, coins=5), S("laser", dz=-10), S("cinematic", tag="CinematicCameraSwitchTop", dz=10),
      S("roll", lead=40), S("run", length=75, coins=5), S("checkpoint"), S("spin", lead=30),
      S("run", length=60, coins=4), S("sign", dz=-40)]),
    # 9: slow motion over the flip, a sliding platform beside the deck.
    ("Slow motion: the flip in a slow-motion stretch; a laser before the spin; a platform slides beside the deck.",
     [S("shift", x=LINE), S("run", length=40, coins=5), S("slowmo", length=60), S("flip", lead=30),
      S("run", length=70, coins=4), S("checkpoint"), S("laser", dz=10), S("spin", lead=30),
      S("run", length=60, coins=5), S("mover", dz=-100)]),
    # 10: a loop, then a spin.
    ("A loop, nitro, a pendulum and a checkpoint, then a spin.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop"), S("nitro_plus"), S("run", length=40, coins=5),
      S("pendulum", dz=-10), S("checkpoint"), S("spin", lead=30), S("run", length=60, coins=5), S("balloon", dz=-50)]),
    # 11: a spin with the fix-rotation aid, grip on the run-in, laser before it.
    ("A spin with the fix-rotation aid after it, a flip; a laser on the far side and grip to the finish.",
     [S("shift", x=LINE), S("run", length=40, coins=5), S("laser"), S("spin", lead=40), S("fix_rotation"),
      S("run", length=75, coins=5), S("checkpoint"), S("flip", lead=30), S("run", length=70),
      S("grip", length=40), S("run", length=40, coins=5), S("windmill", dz=-80)]),
    # 12: the turntable beside the deck, a pendulum, flip and spin, a cinematic.
    ("Turntable and pendulum; a flip shown in a cinematic view, then a spin.",
     [S("shift", x=LINE), S("turntable", dz=-20), S("run", length=40, coins=5), S("pendulum", dz=-10),
      S("cinematic", dz=10), S("flip", lead=40), S("run", length=70, coins=5), S("checkpoint"),
      S("spin", lead=30), S("run", length=60, coins=5), S("crates", dz=-30)]),
    # 13: three stunts in a row: spin, flip, spin, a checkpoint after each.
    ("Fire balls, then spin, flip and spin again back to back, a checkpoint after each.",
     [S("shift", x=LINE), S("fire", zone=40), S("run", length=30, coins=4), S("spin", lead=30), S("run", length=60),
      S("checkpoint"), S("flip", lead=30), S("run", length=70, coins=5), S("checkpoint"), S("spin", lead=30),
      S("run", length=75, coins=5), S("sign", dz=-40)]),
    # 14: loop with 360 control, fire, pendulum, flip, top cinematic.
    ("A loop with its 360 control, fire balls, a pendulum by the flip.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop", boost=True), S("run", length=20),
      S("fire", zone=60), S("run", length=60, coins=5), S("checkpoint"), S("run", length=30, coins=4),
      S("pendulum", dz=10), S("cinematic", tag="CinematicCameraSwitchTop", dz=20),
      S("flip", lead=40), S("run", length=70, coins=5), S("balloon", dz=-40)]),
    # 15: slow motion over the roll, laser and crates, sliding platform.
    ("A slow-motion roll, a laser and a crate stack; a platform slides beside.",
     [S("shift", x=LINE), S("run", length=40, coins=5), S("laser", dz=-10), S("crates", dz=-25),
      S("slowmo", length=70), S("roll", lead=40), S("fix_rotation"), S("run", length=75, coins=5),
      S("checkpoint"), S("spin", lead=30), S("run", length=60, coins=5), S("mover", dz=-90)]),
    # 16: loop, spin, flip with the mission-complete cinematic before the finish.
    ("Loop, spin and flip past a pendulum; the last jump filmed in the deeper slow motion.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop"), S("run", length=30, coins=5), S("spin", lead=30),
      S("run", length=60, coins=4), S("checkpoint"), S("pendulum", dz=20),
      S("cinematic", tag="MissonCompleteCenaCam", dz=10),
      S("flip", lead=40), S("run", length=70, coins=5), S("windmill", dz=-70)]),
    # 17: every hazard: pendulum, fire, laser, turntable; spin and roll.
    ("Hazard alley: pendulum, fire balls and a laser along the far side; spin and roll.",
     [S("shift", x=LINE), S("pendulum", dz=-20), S("fire", zone=60), S("run", length=60, coins=5),
      S("laser", dz=-10), S("spin", lead=30), S("run", length=60, coins=5), S("checkpoint"), S("turntable", dz=10),
      S("roll", lead=40), S("fix_rotation"), S("run", length=75, coins=5), S("pins", dz=-40)]),
    # 18: loop, flip, spin.
    ("Loop, flip, a laser and a spin; grip to the finish.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop"), S("run", length=30, coins=5),
      S("flip", lead=30), S("run", length=70, coins=4), S("checkpoint"), S("laser", dz=10), S("spin", lead=30), S("run", length=40),
      S("grip", length=40),
      S("run", length=40, coins=5), S("sign", dz=-30), S("mover", dz=-60)]),
    # 19: the long one: spin, spin, roll, a cinematic view each, checkpoints.
    ("Two spins and a roll, each in its own cinematic view, with hazards between.",
     [S("shift", x=LINE), S("run", length=20, coins=4), S("cinematic", dz=20), S("spin", lead=30),
      S("run", length=60, coins=4), S("checkpoint"), S("cinematic", tag="CinematicCameraSwitchTop", dz=30),
      S("spin", lead=40), S("run", length=70, coins=4), S("checkpoint"), S("laser", dz=10),
      S("cinematic", tag="MissonCompleteCenaCam", dz=30), S("roll", lead=40), S("run", length=75, coins=4),
      S("pendulum", dz=-30), S("balloon", dz=-60)]),
    # 20: the finale: loop with 360 control, fire, spin, flip, roll, slow motion.
    ("Finale: loop with its 360 control, fire balls, spin, flip and a slow-motion roll.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop", boost=True), S("fire", zone=50),
      S("run", length=50, coins=4), S("spin", lead=20), S("run", length=60, coins=4), S("checkpoint"),
      S("flip", lead=30), S("run", length=90, coins=4), S("checkpoint"), S("slowmo", length=70),
      S("roll", lead=40), S("fix_rotation"), S("run", length=75, coins=4), S("windmill", dz=-80),
      S("turntable", dz=-150)]),
]


def build(i, comment, sections):
    lv = Level(i, "Stunt %d: %s" % (i, comment))
    for name, kw in sections:
        getattr(lv, name)(**kw)
    return lv, lv.finish()


def dumps(data):
    return json.dumps(data, indent=1)


def scene_with(scene_text, finishes):
    """The gameplay scene with the stunt name list and placements set. Only the
    stunt entries change, in place and in the file's own layout, so that the
    rest of the file (other modes' lists and placements) is untouched."""
    names = ["StuntLevel1"] + ["StuntLevel%d" % (i + 2) for i in range(len(finishes))]

    def array(m, values):
        # m: the opening text up to "[", the old items, "]"; keeps the indentation.
        head, body = m.group(1), m.group(2)
        indent = re.search(r"\n(\s*)\S", body).group(1)
        close = body[body.rstrip().rfind("\n"):] if "\n" in body.rstrip() else "\n" + indent[:-1]
        close = "\n" + indent[:-1]
        return head + "".join(("\n" if i == 0 else ",\n") + indent + v for i, v in enumerate(values)) + close

    def set_array(text, key_pattern, values):
        pat = re.compile("(" + key_pattern + r"\s*\[)(.*?)(?=\])", re.S)
        text, n = pat.subn(lambda m: array(m, values), text, count=1)
        if n != 1:
            raise SystemExit("stunt.py: no %s in the gameplay scene" % key_pattern)
        return text

    text = set_array(scene_text, r'"GtStunt_LevelName":', ['"%s"' % n for n in names])
    for k, z in enumerate(finishes, start=1):
        text = set_array(text, r'"name": "Stunt%d",\s*"position":' % k, ["%s" % PLACE_X, "0", "0"])
        text = set_array(text, r'"name": "StuntFinish%d",\s*"position":' % k,
                         ["%s" % num(PLACE_X + LINE), "0", "%s" % num(z)])
    return text


def outputs():
    files, finishes, table = {}, [], []
    for k, (comment, sections) in enumerate(DESIGN):
        lv, data = build(k + 2, comment, sections)
        files[os.path.join(LEVELS, "StuntLevel%d.json" % (k + 2))] = dumps(data)
        finishes.append(lv.finish_z)
        table.append((k + 2, comment, lv.finish_z, lv.coins, lv.hazards, lv.stunts))
    with open(SCENE) as f:
        files[SCENE] = scene_with(f.read(), finishes)
    return files, table


def main(argv):
    files, table = outputs()
    if "--table" in argv:
        for row in table:
            print("%2d | %s | %dm | coins %d | %s | %s" % (row[0], row[1], row[2], row[3],
                                                          ", ".join(sorted(set(row[4]))) or "-", ", ".join(row[5])))
        return 0
    return kit.write_or_check("stunt.py", {os.path.relpath(p, kit.CONTENT): t for p, t in files.items()},
                              "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
