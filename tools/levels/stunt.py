#!/usr/bin/env python3
"""Builds the twenty Gt Stunt levels from the design table below.

    python3 tools/levels/stunt.py          # write content/resources/Levels/StuntLevel1..20.json
                                           # and the stunt entries of content/scenes/GamePlay.json
    python3 tools/levels/stunt.py --check  # exit 1 if any of those files differs from what it builds
    python3 tools/levels/stunt.py --table  # per level: length, coins, hazards, stunts, course pieces

Every level is a course: laid out "unrolled", one deck along +z, 30 m wide,
section by section from its row of DESIGN, then bent by its bends, hills,
channels, splits and gaps into a chain of track pieces (kit.Course), which
carries the stunts, volumes, coins, hazards and the automated driver's line
along. Rails and kerbs run along both edges, broken round a loop straight off
the start, over a gap, a narrow landing, a half-pipe, a split and a spiral.

The car starts at x = -5 (the scene places a stunt level 5 m to the right of
the spawn point); the driver's line runs at x = -5 into a loop and at x = +5
elsewhere, on the middle of a narrow landing. The identity is precision: a
kicker is met off a slow bend or hill and a straight of LEAD_AFTER_BEND
metres, and a gap or a narrow landing is run up from a slow point that far
out, so the speed that clears it is the one the straight gives; the gaps and
landing widths set a level's difficulty. Spins go only where the course
heads near the window a spin ends in (see spin_heading_ok). The finish
(Others/Finish1) is placed, and turned, by the scene at the end of the course.
"""
import json
import math
import os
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
RAIL_X = 14.6       # rails along both edges
KERB_X = 11.6       # sloped kerbs inside them
LEAD_AFTER_BEND = 60  # straight between a bend (hill, channel) and the next kicker
SPIN_HEADING_SLACK = 36  # degrees a spin's kicker may face off the heading its spin ends at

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
        self.course = kit.Course()    # the chain the unrolled deck is bent into
        self.new = []                 # course pieces and placements this level uses, for the table
        self.loops = []               # unrolled z of each loop: they must sit on a straight
        self.barriers = []            # unrolled z of each laser barrier across the deck: on a flat straight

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

    def lead_in(self, lead, measured=False):
        """Where a kicker `lead` metres on goes: at least LEAD_AFTER_BEND past
        the last bend, hill or channel, so the car takes the lip lined up and
        at the speed the straight gives, not still turning. A `measured` jump
        (over a gap, onto a narrow deck) is run up from a slow point
        LEAD_AFTER_BEND before the lip: the speed that clears it is the one
        that straight gives."""
        k = self.z + lead
        bent = [s.s0 + s.length for s in self.course.segments if s.kind != "straight"]
        if bent:
            k = max(k, max(bent) + LEAD_AFTER_BEND)
        if measured:
            k = max(k, self.z + LEAD_AFTER_BEND)
            self.point(k - LEAD_AFTER_BEND, "SlowNoNitro")
        self.z = k
        return k

    def landing(self, lip, gap=0, land=0, land_length=50):
        """Past a lip: `gap` metres of open air, then (with `land`) a landing
        deck only `land` metres wide for `land_length` metres: the car must
        leave the lip straight and at the right speed."""
        if not gap and not land:
            return lip
        self.course.straight_to(lip)
        if gap:
            self.course.gap(lip, gap)
            self.no_rails.append((lip, lip + gap))
            self.new.append("gap %d m" % gap)
        end = lip + gap
        if land:
            self.course.narrow(end, land_length, land)
            self.no_rails.append((end, end + land_length))
            self.new.append("landing %d m wide" % land)
            end += land_length
            # The line keeps the middle of the narrow deck.
        return end

    def spin(self, lead=40, gap=0, land=0):
        """A spin off a gentle kicker: armed past the lip, allowed to end a little later."""
        k = self.lead_in(lead, measured=bool(gap or land))
        self.point(k - 5, "NoNitro")  # the lip wants a steady speed, not the nitro's
        self.parts.append(piece(self.n("SpinKicker"), [0, 0, k], kind="kicker", length=8, width=KICKER_WIDTH, angle=18, segments=16))
        self.parts.append(volume(self.n("SpinArm"), "CarFlip", [0, 4, k + 11.5], [ARM_WIDTH, 8, 2],
                                 comment="3 m past the lip: the car is off the ramp before it turns."))
        self.parts.append(volume(self.n("SpinOut"), "CarFlipOut", [0, 5.5, k + 15], [ARM_WIDTH, 10, 2]))
        self.stunts.append("spin")
        self.z = k + 8
        self._over(gap, land, k + 8)

    def _over(self, gap, land, lip):
        if gap or land:
            if land and abs(self.line) > land / 2 - 2.5:
                raise SystemExit("stunt.py: StuntLevel%d: the line at x=%s is off a %s m landing" % (self.index, self.line, land))
            end = self.landing(lip, gap, land)
            self.point(lip + gap + 4, "NoNitro" if land else "")
            self.point(end, "NoNitro" if land else "")
            self.z = end

    def flip(self, lead=40, gap=0, land=0):
        """A pitch flip off the straight ramp."""
        k = self.lead_in(lead, measured=bool(gap or land))
        self.point(k - 5, "NoNitro")  # the lip wants a steady speed, not the nitro's
        self.parts.append(piece(self.n("FlipRamp"), [0, 0, k], length=14, width=KICKER_WIDTH, height=3, kind="ramp"))
        self.parts.append(volume(self.n("FlipArm"), "CarVerticleRotate", [0, 5.5, k + 17], [ARM_WIDTH, 8, 2]))
        self.parts.append(volume(self.n("FlipOut"), "CarVerticleRotateStop", [0, 6.5, k + 20], [ARM_WIDTH, 10, 2]))
        self.stunts.append("flip")
        self.z = k + 14
        self._over(gap, land, k + 14)

    def roll(self, lead=40, gap=0, land=0):
        """A roll off the 20-degree kicker."""
        k = self.lead_in(lead, measured=bool(gap or land))
        self.point(k - 5, "NoNitro")  # the lip wants a steady speed, not the nitro's
        self.parts.append(piece(self.n("RollKicker"), [0, 0, k], kind="kicker", length=9, width=KICKER_WIDTH, angle=20, segments=16))
        self.parts.append(volume(self.n("RollArm"), "CarHorizRotate", [0, 4, k + 11], [ARM_WIDTH, 8, 2]))
        self.parts.append(volume(self.n("RollOut"), "CarHorizRotateStop", [0, 5.5, k + 14.5], [ARM_WIDTH, 10, 2]))
        self.stunts.append("roll")
        self.z = k + 9
        self._over(gap, land, k + 9)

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
        self.loops.append(z0)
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

    def pendulum(self, dz=0, on_line=False):
        """A wrecking ball swinging across its lane: beside the deck's far
        side, or `on_line` across the driver's line, to be timed."""
        x, z = (self.line if on_line else self.side()), self.z + dz
        self.things.append(place("Hazards/PendulumFrame", self.n("PendulumFrame"), [x, 0, z]))
        self.things.append(place("Hazards/Pendulum", self.n("Pendulum"), [x, 9, z]))
        self.hazards.append("Pendulum")

    def laser(self, dz=0):
        self.things.append(place("Hazards/LaserGate", self.n("LaserGate"), [self.side(), 0, self.z + dz]))
        self.hazards.append("LaserGate")

    def barrier(self, dz=0, on=1.0, off=4.0, phase=0.0):
        """A laser across the whole deck and the line, between posts inside
        the rails: the laser gate widened, `on` s lit and `off` s dark,
        `phase` s into its cycle at the start. Timed, never dodged: its
        lamps flash before it lights."""
        gate = kit.laser_barrier(self.n("LaserBarrier"), DECK_WIDTH / 2 - 1.4, on, off, phase)
        gate["position"] = [0, 0, num(self.z + dz)]
        self.things.append(gate)
        self.barriers.append(self.z + dz)
        self.hazards.append("LaserBarrier")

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
        name = self.n("Turntable")
        self.things.append(place("Hazards/Turntable", "Turntable" if name == "Turntable1" else name, [-25 if self.line > 0 else 25, 0,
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

    def showcar(self, dz=0, car=3):
        """A car on a plinth beside the deck, turning on its own: the spin aid
        (CarFlip) with its flag set keeps a body turning about the vertical."""
        body = obj("Car", [0, 1.6, 0], [{"type": "Rigidbody", "isKinematic": True},
                                        {"type": "CarFlip", "CarFlipOver": True, "rotationSpeed": 30},
                                        {"type": "MeshRenderer", "mesh": "meshes/car_%d.glb" % car,
                                         "material": "materials/car_%d.json" % car}])
        plinth = obj("Plinth", None, [{"type": "TrackPiece", "kind": "pillar", "radius": 3, "height": 1.2},
                                      {"type": "MeshRenderer", "material": MEGA}])
        self.things.append(obj(self.n("AmbShowCar"), [20 if self.line < 0 else -20, 0, self.z + dz],
                               comment="Ambient: a car on a plinth, turning 30 degrees a second.",
                               children=[plinth, body]))

    def banner(self, dz=12):
        """A start banner over the deck, taken down a second after the car has
        passed under it (so a retry's camera, swinging back, never meets it)."""
        def post(x):
            return obj("Post%s" % ("L" if x < 0 else "R"), [x, 0, 0], [{"type": "TrackPiece", "kind": "pillar",
                                                                      "radius": 0.3, "height": 7},
                                                                     {"type": "MeshRenderer", "material": RAMP}])
        bar = obj("Bar", [0, 7, 0], [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/finish_gold.json"}])
        bar["scale"] = [DECK_WIDTH + 2, 0.8, 0.4]
        banner = obj("Banner", None, None, children=[post(-(DECK_WIDTH / 2 + 1)), post(DECK_WIDTH / 2 + 1), bar])
        self.parts.append(obj("StartBanner", [0, 0, self.z + dz],
                              [{"type": "BoxCollider", "isTrigger": True, "size": [DECK_WIDTH, 3, 2], "center": [0, 1.5, 0]},
                               {"type": "CinimaticCameraOff", "parentSceneObject": "./Banner"}],
                              comment="The start banner: the car passing under it takes it down a second later.",
                              children=[banner]))
        self.new.append("start banner")

    def sign(self, dz=0):
        board = obj("Board", None, [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/finish_gold.json"}])
        board["scale"] = [5, 2, 0.2]
        self.things.append(obj(self.n("AmbSign"), [17.6 if self.line < 0 else -17.6, 6, self.z + dz],
                               [{"type": "Rotate"}], comment="Ambient: a turning sign.", children=[board]))

    # --- the whole level -------------------------------------------------

    # --- the course: bends, hills and channels between the stunts ----------

    def bend(self, angle, radius=90, bank=0, rise=0, open=False, slow=None):
        """A bend of the deck, `angle` degrees (positive right) on `radius` to
        the deck's middle, leaning `bank` degrees into it (and climbing `rise`
        metres: a spiral when the angle passes 360). The line keeps its side
        of the deck; a point every 9 m along it. An open bend has no rails."""
        if slow is None:
            slow = radius < 120 or bool(rise)
        flags = "SlowNoNitro" if slow else "NoNitro"
        z0 = self.z
        self.point(z0, flags)
        length = self.course.turn(z0, radius, angle, bank=bank, rise=rise)
        if open or rise:
            self.no_rails.append((z0, z0 + length))
        steps = max(2, int(math.ceil(length / 9.0)))
        for i in range(1, steps + 1):
            self.point(z0 + length * i / steps, flags)
        self.z = z0 + length
        kind = "spiral" if abs(angle) >= 360 and rise else "banked bend" if bank else \
            "hairpin" if abs(angle) >= 120 else "bend"
        self.new.append(("open " if open else "") + kind)

    def sbend(self, angle, radius=90, bank=0):
        """An S: a bend one way straight into the same bend the other way."""
        self.bend(angle, radius, bank)
        self.bend(-angle, radius, bank)
        self.new[-2:] = ["S-bend"]

    def hill(self, kind, length=60, height=2.0):
        """A crest or a dip across the deck, the line straight over it (off
        the nitro over a crest: a car that flies it lands crooked)."""
        z0 = self.z
        flags = "NoNitro" if kind == "crest" else ""
        self.point(z0, flags)
        self.course.hill(z0, kind, length, height)
        for i in (1, 2, 3):
            self.point(z0 + length * i / 4, flags)
        self.z = z0 + length
        # Eased off at the foot: the kicker after it is met at the speed its
        # lead-in gives, the same for every car.
        self.point(self.z, "SlowNoNitro")
        self.new.append(kind)

    def crest(self, length=60, height=2.0):
        self.hill("crest", length, height)

    def dip(self, length=60, height=2.0):
        self.hill("dip", length, height)

    def halfpipe(self, length=80, radius=5, angle=70):
        """A channel: the floor narrows between walls that curve up; a car that
        runs wide rides up the wall and back down."""
        z0 = self.z
        self.point(z0, "NoNitro")
        self.course.straight_piece(z0, "halfPipe", length, width=DECK_WIDTH - 2 * radius, radius=radius, angle=angle,
                                   segments=16)
        self.no_rails.append((z0, z0 + length))
        for i in (1, 2, 3):
            self.point(z0 + length * i / 4, "NoNitro")
        self.z = z0 + length
        self.point(self.z, "SlowNoNitro")
        self.new.append("half pipe")

    def split(self, side, length=100, gap=8):
        """The deck parts round a strip of open air and joins again; the line
        keeps to the middle of the `side` lane (+1 right, -1 left)."""
        half = DECK_WIDTH / 2
        z0 = self.z
        self.point(z0, "SlowNoNitro")
        self.course.straight_piece(z0, "split", length, offset=gap, segments=24)
        self.no_rails.append((z0, z0 + length))

        def lane(t):
            return side * (half / 2 + gap / 2 * kit.plateau(t, 1 / 3.0))
        for i in range(1, 11):
            self.point(z0 + length * i / 10, "SlowNoNitro", x=lane(i / 10))
        self.line = lane(1)
        self.z = z0 + length
        self.new.append("split")

    def ring(self, dz=0):
        """A speed ring across the line: a car through it above 100 shows the ring."""
        z = self.z + dz
        ring = obj("Ring", [0, 3, 0], [{"type": "MeshRenderer", "mesh": "cylinder", "material": "materials/finish_gold.json"}])
        ring["scale"] = [6, 0.2, 6]
        ring["rotation"] = [90, 0, 0]
        ring["active"] = False
        self.parts.append(obj(self.n("SpeedRing"), [self.line, 1.5, z],
                              [{"type": "BoxCollider", "isTrigger": True, "size": [8, 3, 2]},
                               {"type": "CinimaticCamTrigger", "ringObject": "./Ring"}],
                              comment="A speed ring: the ring lights for a car through here above 100.",
                              children=[ring]))
        self.new.append("speed ring")

    # --- the whole level -------------------------------------------------

    def finish(self, run_out=40):
        """The run to the finish line; returns the level's object."""
        self.z += run_out
        self.point(self.z)
        self.finish_z = self.z
        end = self.finish_z + 22
        C = self.course
        C.finish(end + 2)
        for z0 in self.loops:
            assert not C.curved(z0 - 30, z0 + 40), "StuntLevel%d: a loop must sit on a straight" % self.index
        for z0 in self.barriers:
            # A beam is level across the deck, and a wait at it must leave a
            # run-up: never on a bend or hill, never just before a jump.
            assert not C.curved(z0 - 4, z0 + 4), "StuntLevel%d: a laser barrier must stand on a flat straight" % self.index

        def deck_piece(name, pos, yaw, fields, material, seg):
            if seg.shape.get("gap"):
                return None
            kind = fields.pop("kind")
            fields.pop("gap", None)
            return piece(name, pos, ASPHALT, rotation=[0, num(yaw % 360, 2), 0] if num(yaw % 360, 2) else None,
                         kind=kind, **fields)

        deck = [piece("DeckStart", [0, 0, -20], ASPHALT, kind="straight", length=20, width=DECK_WIDTH, thickness=1)]
        deck += [p for p in C.pieces(deck_piece, DECK_WIDTH, 1, ASPHALT) if p]
        deck.append(bend_object(C, piece("EndWall", [0, 0, end], kind="wall", width=DECK_WIDTH, height=3, thickness=1)))
        deck += rails(self, C, end)
        start = gate("StartPos", "CarStartPos", 3)
        start["position"][0] = LOOP_LINE
        x0, x1, z0, z1 = C.bounds(200)
        fail = volume("FailBelow", "LevelFail", [num((x0 + x1) / 2, 2), -14, num((z0 + z1) / 2, 2)],
                      [num(x1 - x0, 2), 4, num(z1 - z0, 2)], comment="Anything that leaves the deck lands here.")
        points = []
        for n, x, z in self.path:
            (wx, wy, wz), _ = C.at(x, 0, z)
            points.append(obj(n, [wx, wy, wz]))
        path = obj("DrivePath", comment="The automated driver's line, in driving order; the finish volume ends it.",
                   children=points)
        (fx, fy, fz), fyaw = C.at(LINE, 0, self.finish_z)
        self.finish_at = (fx, fy, fz, fyaw)
        self.length = end
        # The airborne aids turn a car in the air back to a reference heading,
        # the start's until a "CarCurrentPos" volume sets another: past every
        # bend one across the deck, turned with it, hands over the new heading
        # (without it a jump after a bend swings the car back to the start's).
        heads = []
        for seg in C.segments:
            if seg.kind == "turn":
                heads.append(volume("Heading%d" % (len(heads) + 1), "CarCurrentPos",
                                    [0, 1.5, seg.s0 + seg.length + 3], [DECK_WIDTH, 3, 2]))
        if heads:
            heads[0]["comment"] = "Past a bend: the heading the airborne aids turn the car back to."
        parts = [bend_object(C, o) for o in [start] + heads + self.parts]
        for o in parts:
            if o["name"].startswith("SpinKicker"):
                spin_heading_ok(self.index, o)
        things = [bend_object(C, o) for o in self.things]
        return {"object": {"name": "StuntLevel%d" % self.index, "comment": self.comment,
                           "children": deck + parts + [fail, path] + things}}


def spin_heading_ok(index, kicker):
    """A spin ends when the car's heading reaches a window of the world's
    compass: 350..360 for a car that took off heading 300..50 degrees, 85..95
    for one heading 50..140, none of its own elsewhere. The airborne aid then
    turns the car the rest of the way to the deck's heading while it flies,
    which it does in time for a few tens of degrees: spins go where the
    course heads within SPIN_HEADING_SLACK of the window it ends in."""
    yaw = kicker.get("rotation", [0, 0, 0])[1] % 360
    window = 355 if yaw <= 50 or yaw >= 300 else 90 if yaw <= 140 else None
    if window is None or abs((yaw - window + 180) % 360 - 180) > SPIN_HEADING_SLACK:
        raise SystemExit("stunt.py: StuntLevel%d: %s heads %s degrees: a spin there ends turned away from the deck "
                         "(it wants a heading within %d of 355 or 90)" % (index, kicker["name"], num(yaw, 1),
                                                                       SPIN_HEADING_SLACK))


def extent(o):
    """The stretch of unrolled deck (z0, z1) an object covers, if it is long:
    such things (rails, long volumes) must sit on a straight."""
    x, _, z = o.get("position", [0, 0, 0])
    if abs(x) > DECK_WIDTH / 2 + 2:
        return None  # scenery off the deck
    for c in o.get("components", []):
        if c.get("type") == "TrackPiece" and c.get("kind") in ("platform", "straight", "kicker", "ramp") and \
                c.get("length", 0) > 4 and not o.get("rotation"):
            return z, z + c["length"]
        if c.get("type") == "BoxCollider" and c.get("size", [0, 0, 0])[2] > 4:
            return z - c["size"][2] / 2, z + c["size"][2] / 2
    return None


def bend_object(C, o):
    """An unrolled object placed on the course: position and heading."""
    span = extent(o)
    if span is not None and C.curved(*span):
        raise SystemExit("stunt.py: %s spans a bend or a hill (unrolled z %s..%s)" % (o["name"], num(span[0]), num(span[1])))
    if "position" not in o:
        return o
    x, y, z = o["position"]
    (wx, wy, wz), yaw = C.at(x, y, z)
    o["position"] = [num(wx, 2), num(wy, 2), num(wz, 2)]
    yaw = num(yaw, 2)
    if yaw:
        rot = list(o.get("rotation", [0, 0, 0]))
        rot[1] = num((rot[1] + yaw) % 360, 2)
        if rot[1] == 0 and not rot[0] and not rot[2]:
            o.pop("rotation", None)
        else:
            o["rotation"] = rot
    return o


def rails(L, C, total):
    """Rails (and, on the straights, kerbs) along both edges, broken where a
    loop's band swings wide, over a gap, a narrow landing, a channel or a
    split; a bend's rails bend with it."""
    out = []
    stretches = []
    z = -20.0
    for a, b in sorted(L.no_rails):
        if a > z:
            stretches.append((z, a))
        z = max(z, b)
    if total > z:
        stretches.append((z, total))
    parts = []
    for a, b in stretches:
        if a < 0:
            parts.append((a, min(b, 0.0), None))
        for seg in C.segments:
            lo, hi = max(a, seg.s0), min(b, seg.s0 + seg.length)
            if hi - lo > 0.05:
                parts.append((lo, hi, seg))
    first = True
    n = 0
    for lo, hi, seg in parts:
        if seg is not None and seg.kind not in ("straight", "turn"):
            continue  # crests and dips: the rails of the straights either side hold the car
        n += 1
        sfx = "" if len(parts) == 1 else str(n)
        if seg is not None and seg.kind == "turn":
            k = seg.shape
            sign = -1 if k["angle"] < 0 else 1
            frac = (hi - lo) / seg.length
            for side, rx in (("L", -RAIL_X), ("R", RAIL_X)):
                # A bank drops the inner edge and lifts the outer: the rail
                # reaches from below the one to above the other.
                lean = RAIL_X * math.sin(math.radians(abs(k.get("bank", 0))))
                outer = (rx < 0) == (sign > 0)
                top = 4.5 + (lean if outer else 0)
                o = piece("Rail" + side + sfx, [rx, top, lo], kind="turn", radius=num(k["radius"] - sign * rx, 2),
                          angle=num(k["angle"] * frac, 2), width=0.8, thickness=num(top + lean + 0.5, 2))
                out.append(bend_object(C, o))
            continue
        comment = "Rails along both edges: a car that drifts wide is turned back, not dropped off." if first else None
        first = False
        out.append(bend_object(C, piece("RailL" + sfx, [-RAIL_X, 0, lo], kind="platform", length=num(hi - lo, 2),
                                        width=0.8, height=4.5, comment=comment)))
        out.append(bend_object(C, piece("RailR" + sfx, [RAIL_X, 0, lo], kind="platform", length=num(hi - lo, 2),
                                        width=0.8, height=4.5)))
        out.append(bend_object(C, piece("KerbL" + sfx, [-KERB_X, 0, (lo + hi) / 2], rotation=[0, -90, 0], kind="ramp",
                                        length=3.0, width=num(hi - lo, 2), height=1.0)))
        out.append(bend_object(C, piece("KerbR" + sfx, [KERB_X, 0, (lo + hi) / 2], rotation=[0, 90, 0], kind="ramp",
                                        length=3.0, width=num(hi - lo, 2), height=1.0)))
    return out


# ---------------------------------------------------------------------------
# The design table: one row per level, its sections in driving order.
# Each entry is (method, keyword arguments); see the methods above.
#
# What each level brings (the course and the stunt, in the order a player
# meets them; something new at least every third level):
#
#   level  new                                          also
#   1      a wide bend, one spin off a gentle kicker    coins, a display turntable
#   2      an S-bend; the pitch flip off the ramp       nitro refill
#   3      a crest before the kicker                    spin, checkpoint
#   4      a banked bend; flip and spin chained         checkpoints
#   5      the half-pipe                                spin, pendulum beside
#   6      a gap: the spin's kicker over open air       dip, laser beside
#   7      the loop off the start, then a bend          speed ring, spin
#   8      the roll, shown from above                   banked S-bend, laser
#   9      slow motion over a flip; a split              gap after the split
#  10      a flip onto a narrow landing deck            loop, bend, pendulum
#  11      the spiral                                   flip, fire balls
#  12      a banked bend into a loop                    spin over a gap
#  13      spin, flip, spin chained over gaps           fire balls, crest
#  14      a hairpin; the 360 control's loop            flip onto a narrow deck
#  15      a slow-motion roll; banked bend into a flip  crest, fix-rotation aid, narrow deck
#  16      loop, half-pipe, the finish cinematic        spin over a gap
#  17      hazard alley, spiral, roll over a gap        a laser barrier across the line, fix-rotation aid
#  18      split, loop, flip onto a narrow deck         grip to the finish
#  19      three stunts each in a cinematic             all three over gaps, a tight banked bend
#  20      the finale: loop, spiral, gap, slow motion   fire balls, fix-rotation aid

def S(name, **kw):
    return (name, kw)


DESIGN = [
    # 1
    ("A wide bend and one spin: gas, steer onto the line, take the kicker straight.",
     [S("banner"), S("shift", x=LINE), S("run", length=30, coins=4), S("bend", angle=-25, radius=100), S("run", length=20, coins=4),
      S("spin", lead=60), S("run", length=80, coins=5), S("turntable", dz=-120), S("windmill", dz=-60),
      S("showcar", dz=-300)]),
    # 2
    ("An S-bend, then nitro and a pitch flip off the ramp.",
     [S("shift", x=LINE), S("nitro_refill", dz=-20), S("run", length=30, coins=5),
      S("sbend", angle=30, radius=100), S("run", length=20, coins=4), S("nitro_plus"),
      S("flip", lead=70), S("run", length=60, coins=5), S("balloon", dz=-30), S("crates", dz=-40)]),
    # 3
    ("A crest before the kicker: ease off over the top, then spin; a bend home.",
     [S("shift", x=LINE), S("run", length=30, coins=4), S("crest", length=60, height=2.0), S("run", length=10),
      S("spin", lead=60), S("run", length=60, coins=5), S("checkpoint"), S("bend", angle=-45, radius=120),
      S("run", length=50, coins=5), S("sign", dz=-30)]),
    # 4
    ("A banked bend, then a flip and a spin chained on the straight after it.",
     [S("shift", x=LINE), S("run", length=30, coins=4), S("bend", angle=60, radius=100, bank=8),
      S("flip", lead=70), S("run", length=60, coins=4), S("checkpoint"), S("spin", lead=30),
      S("run", length=60, coins=5), S("windmill", dz=-80)]),
    # 5
    ("The half-pipe: hold the middle of the channel; a spin past a pendulum.",
     [S("shift", x=LINE), S("run", length=30, coins=4), S("halfpipe", length=80, radius=8), S("run", length=20, coins=4),
      S("pendulum", dz=40, on_line=True), S("spin", lead=60), S("run", length=60, coins=5), S("checkpoint"),
      S("bend", angle=40, radius=130), S("run", length=50, coins=5), S("balloon", dz=-60)]),
    # 6
    ("A gap: the spin's kicker throws the car over open air; a dip and a laser beside.",
     [S("shift", x=LINE), S("run", length=40, coins=5), S("dip", length=60, height=2.0), S("run", length=10),
      S("laser", dz=30), S("spin", lead=60, gap=8), S("run", length=60, coins=5), S("checkpoint"),
      S("flip", lead=30), S("run", length=60, coins=4), S("pins", dz=-30)]),
    # 7
    ("The loop off the start, a speed ring, a bend and a spin.",
     [S("run", length=40, coins=4, nitro_ok=False), S("loop", run_in=130), S("run", length=30, coins=5), S("ring", dz=-10),
      S("checkpoint"), S("bend", angle=-30, radius=110), S("spin", lead=70, gap=8),
      S("run", length=60, coins=5), S("sign", dz=-50)]),
    # 8
    ("A banked S-bend, then a roll shown from above; a laser guards the far side.",
     [S("shift", x=LINE), S("run", length=30, coins=5), S("sbend", angle=35, radius=110, bank=6),
      S("laser", dz=40), S("cinematic", tag="CinematicCameraSwitchTop", dz=60),
      S("roll", lead=70), S("run", length=70, coins=5), S("checkpoint"), S("spin", lead=30, gap=7),
      S("run", length=60, coins=4), S("windmill", dz=-40)]),
    # 9
    ("Slow motion over the flip; then the deck splits before a spin over a gap.",
     [S("shift", x=LINE), S("run", length=40, coins=5), S("slowmo", length=60), S("flip", lead=30),
      S("run", length=70, coins=4), S("checkpoint"), S("split", side=1, length=100), S("shift", x=LINE, length=30),
      S("spin", lead=70, gap=9), S("run", length=60, coins=5), S("mover", dz=-100)]),
    # 10
    ("A loop, a bend, then a flip over a gap onto a narrow landing deck past a pendulum; a spin over a gap.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop"), S("nitro_plus"), S("run", length=30, coins=5),
      S("checkpoint"), S("bend", angle=-30, radius=110), S("shift", x=0, length=50), S("pendulum", dz=-20),
      S("flip", lead=70, gap=10, land=11), S("run", length=30), S("checkpoint"), S("spin", lead=70, gap=9),
      S("run", length=50, coins=5), S("balloon", dz=-50)]),
    # 11
    ("The spiral: a climbing turn all the way round; a flip off the top, fire balls down the far lane.",
     [S("shift", x=LINE), S("run", length=30, coins=5), S("bend", angle=360, radius=45, rise=8),
      S("run", length=20, coins=4), S("fire", zone=50), S("flip", lead=70, gap=12), S("run", length=60, coins=5),
      S("checkpoint"), S("spin", lead=30, gap=11), S("run", length=60, coins=5), S("crates", dz=-30)]),
    # 12
    ("A banked bend straight into a loop, then a spin over a gap.",
     [S("run", length=30, coins=3, nitro_ok=False), S("bend", angle=90, radius=110, bank=8),
      S("loop"), S("run", length=30, coins=5), S("checkpoint"), S("spin", lead=70, gap=13),
      S("run", length=60, coins=5), S("sign", dz=-40)]),
    # 13
    ("Over a crest into spin, flip and spin again back to back, over gaps; fire balls.",
     [S("shift", x=LINE), S("run", length=30, coins=4), S("crest", length=60, height=2.5), S("run", length=5),
      S("fire", zone=50), S("spin", lead=70, gap=10), S("run", length=50), S("checkpoint"), S("flip", lead=30, gap=12),
      S("run", length=60, coins=5), S("checkpoint"), S("spin", lead=30, gap=12), S("run", length=60, coins=5)]),
    # 14
    ("A loop with its 360 control, a banked hairpin, a flip onto a narrow deck.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop", boost=True), S("run", length=20),
      S("checkpoint"), S("bend", angle=150, radius=70, bank=10), S("shift", x=0, length=40),
      S("pendulum", dz=-10), S("cinematic", tag="CinematicCameraSwitchTop", dz=60),
      S("flip", lead=70, gap=12, land=10), S("run", length=60, coins=5), S("balloon", dz=-40)]),
    # 15
    ("Over a crest, a slow-motion roll with the fix-rotation aid after it; a banked bend, a flip onto a narrow deck.",
     [S("shift", x=LINE), S("run", length=30, coins=5), S("crest", length=50, height=2.5), S("laser", dz=30),
      S("slowmo", length=70), S("roll", lead=70, gap=11), S("fix_rotation"),
      S("run", length=60, coins=5), S("checkpoint"), S("bend", angle=-50, radius=100, bank=6), S("shift", x=0, length=30),
      S("flip", lead=70, gap=6, land=12), S("run", length=60, coins=5), S("mover", dz=-90)]),
    # 16
    ("A loop, the half-pipe, a spin over a gap and the last flip in the finish cinematic.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop"), S("run", length=30, coins=5), S("checkpoint"),
      S("halfpipe", length=80), S("spin", lead=70, gap=10), S("run", length=60, coins=4), S("checkpoint"),
      S("sbend", angle=30, radius=110), S("pendulum", dz=40), S("cinematic", tag="MissonCompleteCenaCam", dz=60),
      S("flip", lead=70), S("run", length=60, coins=5), S("windmill", dz=-70)]),
    # 17
    ("Hazard alley: pendulum, fire balls, a laser barrier across the deck and a laser; the spiral; a roll over a gap.",
     [S("shift", x=LINE), S("pendulum", dz=-20), S("fire", zone=60), S("run", length=60, coins=5),
      S("barrier", dz=-45), S("laser", dz=-10), S("spin", lead=30, gap=8), S("run", length=50, coins=5), S("checkpoint"),
      S("bend", angle=-360, radius=45, rise=8), S("turntable", dz=30),
      S("roll", lead=70, gap=11), S("fix_rotation"), S("run", length=60, coins=5), S("pins", dz=-40)]),
    # 18
    ("A split, a loop, a flip onto a narrow deck; grip to the finish.",
     [S("shift", x=LINE), S("run", length=20, coins=4), S("split", side=1, length=100), S("shift", x=LINE, length=40),
      S("run", length=20), S("loop", run_in=130), S("run", length=30, coins=5), S("checkpoint"), S("shift", x=0, length=40),
      S("flip", lead=30, gap=6, land=12), S("run", length=40), S("checkpoint"), S("laser", dz=10),
      S("bend", angle=60, radius=90, bank=8), S("shift", x=LINE, length=30), S("spin", lead=40), S("run", length=30),
      S("grip", length=40), S("run", length=40, coins=5), S("sign", dz=-30)]),
    # 19
    ("Two spins and a flip, each in its own cinematic view, all three over gaps; a tight banked bend.",
     [S("shift", x=LINE), S("run", length=20, coins=4), S("cinematic", dz=50), S("spin", lead=70, gap=11),
      S("run", length=50, coins=4), S("checkpoint"), S("bend", angle=90, radius=70, bank=10),
      S("cinematic", tag="CinematicCameraSwitchTop", dz=60), S("spin", lead=70, gap=10),
      S("run", length=50, coins=4), S("checkpoint"), S("laser", dz=10), S("shift", x=0, length=40),
      S("cinematic", tag="MissonCompleteCenaCam", dz=30), S("flip", lead=70, gap=10), S("run", length=50, coins=4),
      S("pendulum", dz=-30), S("balloon", dz=-60)]),
    # 20
    ("Finale: a loop, fire balls, a spin, the spiral, a flip over a gap, a slow-motion roll.",
     [S("run", length=30, coins=3, nitro_ok=False), S("loop", run_in=130), S("fire", zone=50),
      S("run", length=50, coins=4), S("spin", lead=70, gap=13), S("run", length=50, coins=4), S("checkpoint"),
      S("bend", angle=360, radius=45, rise=8), S("flip", lead=70, gap=6), S("run", length=60, coins=4),
      S("checkpoint"), S("shift", x=0, length=40), S("slowmo", length=70), S("roll", lead=70, gap=14),
      S("fix_rotation"), S("run", length=60, coins=4), S("windmill", dz=-80), S("turntable", dz=-150)]),
]


def build(i, comment, sections):
    lv = Level(i, "Stunt %d: %s" % (i, comment))
    for name, kw in sections:
        getattr(lv, name)(**kw)
    return lv, lv.finish()


def dumps(data):
    return json.dumps(data, indent=1)


def scene_with(scene_text, finishes):
    """The gameplay scene with the stunt name list and placements set; the
    rest of it (other modes' lists and placements) is untouched."""
    scene = json.loads(scene_text)
    names = ["StuntLevel%d" % (i + 1) for i in range(len(finishes))]
    placements = None
    for o in scene["objects"]:
        if o.get("name") == "LevelPlacements":
            placements = o
        for c in o.get("components", []):
            if c.get("type") == "MyLevelManager":
                c["GtStunt_LevelName"] = names
    if placements is None:
        raise SystemExit("stunt.py: no LevelPlacements in the gameplay scene")
    for ch in placements["children"]:
        n = ch["name"]
        for prefix in ("StuntFinish", "Stunt"):
            if n.startswith(prefix) and n[len(prefix):].isdigit():
                k = int(n[len(prefix):])
                if k >= len(finishes):
                    break
                if prefix == "Stunt":
                    ch["position"] = [PLACE_X, 0, 0]
                    break
                fx, fy, fz, fyaw = finishes[k]
                ch["position"] = [num(PLACE_X + fx, 2), num(fy, 2), num(fz, 2)]
                yaw = num(fyaw % 360, 2)
                if yaw:
                    ch["rotation"] = [0, yaw, 0]
                else:
                    ch.pop("rotation", None)
                break
    return json.dumps(scene, indent=1, ensure_ascii=False)


def outputs():
    files, finishes, table = {}, [], []
    for k, (comment, sections) in enumerate(DESIGN):
        lv, data = build(k + 1, comment, sections)
        files[os.path.join(LEVELS, "StuntLevel%d.json" % (k + 1))] = dumps(data)
        finishes.append(lv.finish_at)
        table.append((k + 1, comment, lv.length, lv.coins, lv.hazards, lv.stunts, lv.new))
    with open(SCENE, encoding="utf-8") as f:
        files[SCENE] = scene_with(f.read(), finishes)
    return files, table


def main(argv):
    files, table = outputs()
    if "--table" in argv:
        for row in table:
            print("%2d | %4dm | coins %2d | %s | %s | %s" % (row[0], row[2], row[3], ", ".join(sorted(set(row[4]))) or "-",
                                                         ", ".join(row[5]), ", ".join(row[6]) or "straight"))
        return 0
    return kit.write_or_check("stunt.py", {os.path.relpath(p, kit.CONTENT): t for p, t in files.items()},
                              "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
