#!/usr/bin/env python3
"""Builds the twenty mega ramp levels (content/resources/MegaRamps/MegaRamp<N>.json)
from the design table below.

A mega ramp is towers, long gaps and moving decks. Each level is laid out
unrolled, one deck along +z from the spawn point at the origin (the level
manager puts a mega ramp at the origin and it carries its own finish),
section by section from a running cursor: the cursor `z` is the distance
driven, `y` the height of the deck the car is on there. Each section leaves
its track pieces, trigger volumes, coins and the automated driver's points.
The bends (flat, banked, up high, or a spiral climbing a tower) bend the
unrolled plan into a course (kit.Course), which carries everything else
along; long things (decks, ramps, kickers, gaps, sliding decks) sit on the
straights between them. After every bend a "CarCurrentPos" volume turns the
car's in-air re-alignment to the new heading, so a flight after a bend is
straightened towards the course, not back towards the spawn.

    python3 tools/levels/mega.py            write the levels
    python3 tools/levels/mega.py --check    exit 1 if a committed level differs
    python3 tools/levels/mega.py --table    print the design table

Laser gates stand nearer the line as the levels go on (11 m out at first,
6 m from level 10): a car that lands crooked or runs wide meets them.

What each level brings (the curve rises from 1, a wide short course, to 20):

  level | new
  ------+-----------------------------------------------------------------
     1  | the start tower with its cut-scene, the drop, a short flight, a wide sweeper
     2  | a longer flight off the drop with a nitro top-up, a left sweeper after it
     3  | an S-bend between two flights
     4  | a banked bend lined up for the tower's climb
     5  | a sliding deck (moving platform) between two flights
     6  | the drop flight: take off from a raised deck, land on a ramp far below; a slow-motion view
     7  | a bend up on the tower deck (no ground beside it, railed)
     8  | a climbing spiral up to the tower top
     9  | a rotating deck to cross, a spin in flight
    10  | a landing onto an open sliding deck (no rails); the ride-along camera over it
    11  | three flights in a chain with banked bends between them
    12  | two rotating decks in a row turning opposite ways, an open landing
    13  | a tiered descent: two drop flights, a bend on the middle tier
    14  | a narrow bend on a tower, a spiral that climbs higher
    15  | a sliding deck on a tower deck, a drop flight onto an open landing
    16  | two open sliding decks out of phase, a hairpin, a steep kicker onto an open landing
    17  | the tallest spiral, a long flight onto a rotating deck's run-out
    18  | a spin off a high deck down onto an open sliding landing, a second flight, a narrow banked bend
    19  | everything at once: spiral, rotating deck, slider, two flights
    20  | the finale: an orbiting shot of the highest tower, a spiral up it, a narrow high bend, the mission-complete view, a spin
"""

import json
import math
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
SLAB = 4.0        # deck slabs are deep: a car that lands hard from high up stays on top
BAND = 2.0        # the band under a spiral or a deck that stands over other track
PATH_COMMENT = ("The automated driver's line, in driving order; the finish volume ends it. 'Slow' caps the "
                "speed on the way to a point, 'NoNitro' keeps the nitro off.")

num = kit.num


def vec(*xs):
    return [num(x) for x in xs]


# ---------------------------------------------------------------------------
# The kit: one builder per kind of object.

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


def extent(o):
    """The stretch of unrolled deck (z0, z1) a long object covers: such things
    must sit on a straight."""
    x, _, z = o.get("position", [0, 0, 0])
    if abs(x) > DECK_W / 2 + 2:
        return None  # scenery off the deck
    yaw = (o.get("rotation") or [0, 0, 0])[1] % 360
    for c in o.get("components", []):
        if c.get("type") == "TrackPiece" and c.get("kind") in ("platform", "straight", "ramp", "kicker"):
            along = c.get("width", 0) if yaw in (90, 270) else c.get("length", 0)
            if yaw in (90, 270):
                return z - along / 2, z + along / 2
            if yaw == 180:
                return z - along, z
            return z, z + along
        if c.get("type") == "BoxCollider" and c.get("size", [0, 0, 0])[2] > 4:
            return z - c["size"][2] / 2, z + c["size"][2] / 2
    if "span" in o:
        return tuple(o["span"])
    return None


class Level:
    """A mega ramp under construction."""

    def __init__(self, index, title):
        self.index = index
        self.title = title
        self.z = 0.0
        self.y = 0.0
        self.floating = False   # decks here stand over other track: bands, not solid to the ground
        self.objects = []       # unrolled: bent onto the course at build time
        self.fixed = []         # already in the level's frame (bend pieces and their rails)
        self.path = []          # (name, x, y, z unrolled)
        self.coins = 0
        self.counts = {}
        self.hazards = []
        self.stunts = []
        self.ambient = []
        self.movers = []
        self.bends = []
        self.course = kit.Course()
        self.top = 0.0
        self.top_z = 0.0

    def uid(self, stem):
        n = self.counts.get(stem, 0)
        self.counts[stem] = n + 1
        return "%s%d" % (stem, n)

    def add(self, o):
        self.objects.append(o)

    def point(self, z, y=None, flags=""):
        # The line only goes forward: a point at or behind one already laid
        # (a section's exit point where the next one starts) would turn the
        # driver round; the later section's point wins.
        while self.path and self.path[-1][3] > z - 3:
            self.path.pop()
        self.path.append(("%s", 0.0, self.y if y is None else y, z, flags))

    def coin_row(self, z0, n, step=4.0, x=0.0, y=None, rise=0.0):
        stem = self.uid("Coin")
        for i in range(n):
            h = (self.y if y is None else y) + 1.2 + rise * i
            self.add(placed("Props/Coin", "%s_%d" % (stem, i), (x, h, z0 + step * i)))
        self.coins += n

    def raised(self, y):
        self.y = y
        if y > self.top:
            self.top, self.top_z = y, self.z

    # -- decks ---------------------------------------------------------------

    def base(self, name, z0, length, width, y=None):
        """What holds a piece up at the current height: a deck solid to the
        ground, or a band where the deck stands over other track."""
        y = self.y if y is None else y
        if y <= 0:
            return
        if self.floating:
            self.add(piece(name, (0, y, z0), "straight", MEGA, length=length, width=width, thickness=BAND))
        else:
            self.add(piece(name, (0, 0, z0), "platform", MEGA, length=length, width=width, height=y))

    def deck(self, length, rails=True, width=DECK_W, name="Deck"):
        """A flat deck at the current height; rails and kerbs along both edges."""
        z0, y = self.z, self.y
        nm = self.uid(name)
        if y <= 0:
            self.add(piece(nm, (0, 0, z0), "straight", ASPHALT, length=length, width=width, thickness=SLAB))
        else:
            self.base(nm, z0, length, width)
        if rails:
            self.rails(z0, length, width)
        self.z += length

    def rails(self, z0, length, width=DECK_W):
        half = width / 2 - 0.4
        y = self.y
        base = max(y, 0)
        stem = self.uid("Rail")
        for side, x in (("L", -half), ("R", half)):
            if self.floating and y > 0:
                self.add(piece(stem + side, (x, y + RAIL_H, z0), "straight", RAMP, length=length, width=0.8,
                               thickness=RAIL_H + BAND))
            else:
                self.add(piece(stem + side, (x, 0, z0), "platform", RAMP, length=length, width=0.8,
                               height=base + RAIL_H))
        # Sloped kerbs inside the rails: a car that runs wide rolls back off them.
        kx = half - 3.0
        self.add(piece(stem + "KerbL", (-kx, base, z0 + length / 2), "ramp", RAMP, rot=(0, -90, 0),
                       length=3.0, width=length, height=1.0))
        self.add(piece(stem + "KerbR", (kx, base, z0 + length / 2), "ramp", RAMP, rot=(0, 90, 0),
                       length=3.0, width=length, height=1.0))

    # -- the bends -----------------------------------------------------------

    def bend(self, angle, radius, bank=0, width=DECK_W, rise=0.0, coins=0, flags=None, lead=20, run=30):
        """A bend of the deck at the current height: `angle` degrees (positive
        right) on `radius`, leaning `bank` into it, climbing `rise` (past 360
        degrees: a spiral up a tower). A straight `lead` before it and `run`
        after it keep the long pieces off it."""
        if lead:
            self.straight(lead)
        z0, y0 = self.z, self.y
        if flags is None:
            flags = "NoNitro" if radius >= 150 and not rise else "SlowNoNitro"
        # Braked for on the way in (a car on nitro off a drop reaches the
        # bend far faster than it can take it).
        self.point(z0, y=y0, flags=flags)
        length = self.course.turn(z0, radius, angle)
        seg = self.course.segments[-1]
        sign = -1 if angle < 0 else 1
        yaw = seg.yaw
        nm = self.uid("Spiral" if rise else "Bend")
        stands_over = rise or self.floating
        thick = BAND if stands_over else (y0 + SLAB if y0 > 0 else SLAB)
        fields = dict(radius=radius, angle=angle, width=width, thickness=thick, segments=max(16, int(length / 4)))
        if bank:
            fields["bank"] = bank
        if rise:
            fields["rise"] = rise
        self.fixed.append(piece(nm, (seg.x, y0, seg.z), "turn", ASPHALT if y0 <= 0 and not rise else MEGA,
                                rot=(0, yaw % 360, 0) if num(yaw % 360) else None, **fields))
        lean = (width / 2 - 0.4) * math.sin(math.radians(abs(bank)))
        for side, rx in (("L", -(width / 2 - 0.4)), ("R", width / 2 - 0.4)):
            # A bank drops the inner edge and lifts the outer: the rail reaches
            # from below the one to above the other.
            outer = (rx < 0) == (sign > 0)
            top = RAIL_H + (lean if outer else 0)
            (px, _, pz), _ = self.course.at(rx, 0, z0)
            rf = dict(radius=radius - sign * rx, angle=angle, width=0.8,
                      thickness=(top + lean + BAND + 0.5) if stands_over or y0 > 0 else top + lean + 0.5,
                      segments=fields["segments"])
            if rise:
                rf["rise"] = rise
            self.fixed.append(piece(nm + "Rail" + side, (px, y0 + top, pz), "turn", RAMP,
                                    rot=(0, yaw % 360, 0) if num(yaw % 360) else None, **rf))
        steps = max(2, int(math.ceil(length / 9.0)))
        for i in range(1, steps + 1):
            t = i / steps
            self.point(z0 + length * t, y=y0 + rise * kit.climb(t), flags=flags)
        if coins:
            stem = self.uid("CoinBend")
            for i in range(coins):
                t = 0.2 + 0.6 * i / max(coins - 1, 1)
                self.add(placed("Props/Coin", "%s_%d" % (stem, i), (0, y0 + rise * kit.climb(t) + 1.2, z0 + length * t)))
            self.coins += coins
        self.z = z0 + length
        if rise:
            self.floating = True
            self.raised(y0 + rise)
        kind = "spiral" if rise else ("banked bend" if bank else "bend")
        if width < DECK_W:
            kind = "narrow " + kind
        if y0 > 0 and not rise:
            kind += " up high"
        self.bends.append(kind)
        if run:
            self.straight(run)
        # The heading the car's in-air re-alignment turns it back to.
        self.add(trigger(self.uid("Heading"), "CarCurrentPos", (0, self.y + 3, z0 + length + min(run, 10) / 2 + 1),
                         (DECK_W, 6, 2), comment="Past the bend: the car straightens towards this heading in the air."))
        return length

    def sbend(self, angle, radius, bank=0, coins=0):
        self.bend(angle, radius, bank=bank, coins=coins, run=0)
        self.bend(-angle, radius, bank=bank, coins=coins, lead=0)
        self.bends[-2:] = ["S-bend"]

    def spiral(self, rise, radius=40, angle=360, bank=6, coins=4):
        """A spiral climbing `rise` up to a tower deck; it ends over its own
        entry, so the decks from here on are bands over the track below."""
        return self.bend(angle, radius, bank=bank, width=TOWER_W, rise=rise, coins=coins, lead=25, run=30)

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
        self.point(self.z)

    def tower(self, height, climb=60, top=30, drop=60, coins=4, grip=True, cut_scene=False, top_rails=False):
        """Climb to a tower top, a checkpoint on top, then ground grip down the
        drop on the far side (the drop feeds the next section at speed)."""
        # Grip holds the car over the crest of the climb and lets go on the
        # top: held down, every touch of the wheel swings the car. Over the
        # drop's edge it flies a few metres and meets the slope gently.
        self.climb(height, climb, coins, grip_off=8, grip=grip)
        z0 = self.z
        self.deck(top, rails=top_rails, width=TOWER_W, name="Top")
        self.add(trigger(self.uid("Checkpoint"), "Checkpoint", (0, height + 1.5, z0 + top / 2), (30, 3, 2),
                         comment="On top of the tower."))
        if cut_scene:
            self.cut_scene(z0, top)
        self.descend(drop, grip=False, grip_off=False)

    def cut_scene(self, z0, top):
        """Two camera shots over the drop from the tower top, then back to the chase view."""
        y = self.y
        self.add({"name": "CutSceneTrigger", "position": vec(0, y + 2, z0 + top - 8),
                  "components": [{"type": "BoxCollider", "isTrigger": True, "size": [14, 4, 2]},
                                 {"type": "CutSceneTrigger", "cutScene": "CutScene"}]})
        shot = [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 1500, "depth": 5}]
        self.add({"name": "CutScene", "active": False, "position": vec(0, 0, z0),
                  "comment": "A short cut-scene: two camera shots over the drop, then back to the chase view.",
                  "children": [{"name": "Director", "components": [
                      {"type": "PlayableDirector", "duration": 2.4, "shots": ["./ShotA", "./ShotB"],
                       "shotTimes": [0.0, 1.2]}, {"type": "CutSceneManager", "playabledirector": "."}],
                      "children": [
                          {"name": "ShotA", "position": vec(14, y + 10, top + 15), "rotation": [35, -120, 0],
                           "active": False, "components": shot},
                          {"name": "ShotB", "position": vec(-12, 8, top + 95), "rotation": [-15, 150, 0],
                           "active": False, "components": [dict(c) for c in shot]}]}]})

    def orbit_shot(self, target, z=25):
        """A cut-scene as the car leaves the start: a camera that swings up
        in an arc behind the start line (it circles the level's origin in the
        plane 10 m behind it) and keeps the tower ahead in view, with the view
        distance the graphics level allows."""
        self.add({"name": "OrbitTrigger", "position": vec(0, 2, z),
                  "components": [{"type": "BoxCollider", "isTrigger": True, "size": [DECK_W, 4, 2]},
                                 {"type": "CutSceneTrigger", "cutScene": "../OrbitScene"}]})
        # Half a turn at `vel` takes 2π/0.5/2 s, longer than the shot: the
        # camera stays above the ground all the way.
        self.add({"name": "OrbitScene", "active": False, "position": vec(0, 0, 0),
                  "comment": "A short cut-scene: a camera swinging up behind the start, looking at the tower.",
                  "children": [{"name": "Director", "components": [
                      {"type": "PlayableDirector", "duration": 2.4, "shots": ["./Orbit"], "shotTimes": [0.0]},
                      {"type": "CutSceneManager", "playabledirector": "."}],
                      "children": [{"name": "Orbit", "position": vec(9, 0.5, -10), "active": False,
                                    "components": [{"type": "Camera", "fieldOfView": 55, "farClipPlane": 1500,
                                                    "depth": 5},
                                                   {"type": "CameraLookAt", "target": "../../../" + target,
                                                    "radius": 9, "vel": 0.5},
                                                   {"type": "CameraFarSet"}]}]}]})

    def climb(self, height, length=60, coins=4, grip_off=8, grip=True):
        """A ramp up to a raised deck of `height`. Ground grip comes on near the
        crest: at speed the crest would throw the car into the air; with grip
        it stays on the deck. It goes off again `grip_off` metres along the
        deck (None: a drop follows and ends it)."""
        z0, y0 = self.z, self.y
        nm = self.uid("Climb")
        self.base(nm + "Base", z0, length, TOWER_W)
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
        self.raised(height)
        if grip and grip_off is not None:
            self.add(trigger(self.uid("GripOff"), "GroundGripOFF", (0, height + 1.5, self.z + grip_off), (30, 3, 2)))
        self.point(self.z + 10)

    def descend(self, length=50, to=0.0, grip=True, grip_off=True):
        """Ground grip down a drop ramp from the current height to `to`."""
        z0, y0 = self.z, self.y
        # A drop steeper than about 1 in 3.5 lands the car on the flat at its
        # foot hard enough to set it snaking down the run-up.
        length = max(length, 3.5 * (y0 - to))
        if grip:
            self.add(trigger(self.uid("GripOn"), "GroundGripOn", (0, y0 + 1.5, z0 - 2), (30, 3, 2),
                             comment="Over the drop: grip keeps the car on the slope."))
        end = z0 + length
        nm = self.uid("Drop")
        self.base(nm + "Base", z0, length, TOWER_W, y=to)
        self.add(piece(nm, (0, to, end), "ramp", MEGA, rot=(0, 180, 0), length=length, width=TOWER_W,
                       height=y0 - to))
        if grip_off:
            # Off again once the car is over the crest and on the slope: held
            # down hard, every touch of the wheel swings the car, and down a
            # long drop the swings build into a spin at its foot.
            down = min(15.0, length / 3)
            self.add(trigger(self.uid("GripOff"), "GroundGripOFF",
                             (0, y0 - (y0 - to) * down / length + 1.5, z0 + down), (30, 3, 2)))
        self.z = end
        self.y = to
        if to <= 0:
            self.floating = False
        self.point(end + 5)

    def checkpoint(self, back=0):
        """A checkpoint across the deck, `back` metres before the cursor."""
        self.add(trigger(self.uid("Checkpoint"), "Checkpoint", (0, self.y + 1.5, self.z - back), (30, 3, 2)))

    def nitro(self, refill=True, ahead=15):
        """A nitro pickup on the line: the refill fires the boost on its own,
        so it lies `ahead` metres into the straight, where a car out of a
        bend has settled (a boost while it still swings spins it)."""
        if refill:
            self.add(placed("Props/NosRefill", self.uid("NosRefill"), (0, self.y + 1.5, self.z + ahead)))
        else:
            self.add(placed("Props/NosPlus", self.uid("NosPlus"), (0, self.y + 1.2, self.z)))

    def jump(self, gap, angle=20, kicker=20, land=200, land_y=None, spin=False, cinematic=None,
             land_coins=5, coins_at=150, kick_w=20, ramp=None, open_landing=False):
        """A kicker at the current height, a gap and a wide railed landing deck
        (at `land_y`, lower than the take-off for a drop flight). The landing
        is long: with nitro the car flies three times as far as without."""
        z0, y = self.z, self.y
        self.point(z0 - 2)
        nm = self.uid("Kicker")
        self.base(nm + "Base", z0, kicker, kick_w)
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
        # Nothing under the flight: the gap is open air (no bend may start in it).
        self.add({"name": self.uid("Gap"), "span": [lip, lip + gap], "comment": "The gap."})
        self.z = lip + gap
        if land_y is not None:
            self.y = land_y
            if land_y <= 0:
                self.floating = False
        land0 = self.z
        if ramp:
            # A landing ramp falling away under the flight: the car meets it at
            # a glancing angle instead of dropping flat onto a deck.
            top, length = ramp
            nm = self.uid("LandingRamp")
            self.base(nm + "Base", land0, length, DECK_W)
            self.add(piece(nm, (0, self.y, land0 + length), "ramp", MEGA, rot=(0, 180, 0), length=length,
                           width=DECK_W, height=top - self.y))
            self.rails(land0, length)
            # The rails rise with the ramp: a car that lands near its edge
            # high up meets a rail, not the top of one.
            half = DECK_W / 2 - 0.4
            for side, x in (("L", -half), ("R", half)):
                self.add(piece(nm + "Rail" + side, (x, self.y + RAIL_H, land0 + length), "ramp", RAMP, rot=(0, 180, 0),
                               length=length, width=0.8, height=top - self.y))
            self.z = land0 + length
            land -= length
        # An open landing has no rails: a car that lands crooked and runs
        # wide drops off the edge instead of being turned back.
        self.deck(land, rails=not open_landing)
        self.point(min(land0 + land - 10, lip + coins_at))
        if land_coins:
            self.coin_row(lip + coins_at, land_coins)
        self.point(self.z)

    def slider(self, length, amp=3.0, freq=0.6, gap=0.4, comment=None, camera=False, rails=True):
        """A moving platform: a railed deck on a kinematic body that slides
        from side to side on the game clock, between two fixed decks."""
        z0 = self.z + gap
        y = self.y
        nm = self.uid("Slider")
        if y > 0:
            kids = [piece("Deck", (0, y, 0), "straight", MEGA, length=length, width=DECK_W,
                          thickness=BAND if self.floating else SLAB)]
        else:
            kids = [piece("Deck", (0, 0, 0), "straight", ASPHALT, length=length, width=DECK_W, thickness=SLAB)]
        half = DECK_W / 2 - 0.4
        # An open sliding deck has no rails: the edge moves under a car that
        # does not keep to the middle.
        for side, x in (("L", -half), ("R", half)) if rails else ():
            kids.append(piece("Rail" + side, (x, y + RAIL_H, 0), "straight", RAMP, length=length, width=0.8,
                              thickness=RAIL_H + 1))
        o = {"name": nm, "position": vec(0, 0, z0), "span": [z0, z0 + length],
             "comment": comment or "Moving platform: slides %g m to each side and back on the game clock." % amp,
             "components": [{"type": "Rigidbody", "isKinematic": True}],
             "children": kids, "_slide": (amp, freq)}
        self.add(o)
        if camera:
            # A ride-along shot of the moving deck as the car comes onto it: the
            # camera keeps beside the deck's origin as it slides (LookAt follows
            # the deck; the camera's own turn stays, looking back up the line).
            scene = self.uid("RideAlongScene")
            self.add({"name": self.uid("RideAlongTrigger"), "position": vec(0, y + 2, z0 + 25),
                      "components": [{"type": "BoxCollider", "isTrigger": True, "size": [DECK_W, 4, 2]},
                                     {"type": "CutSceneTrigger", "cutScene": "../" + scene}]})
            self.add({"name": scene, "active": False, "position": vec(0, 0, z0),
                      "comment": "A short cut-scene: a camera riding along beside the sliding deck.",
                      "children": [{"name": "Director", "components": [
                          {"type": "PlayableDirector", "duration": 2.0, "shots": ["./RideAlong"], "shotTimes": [0.0]},
                          {"type": "CutSceneManager", "playabledirector": "."}],
                          "children": [{"name": "RideAlong", "position": vec(-6, y + 2, 0), "rotation": [8, 160, 0],
                                        "active": False,
                                        "components": [{"type": "Camera", "fieldOfView": 60, "farClipPlane": 1500,
                                                        "depth": 5},
                                                       {"type": "LookAt", "target": "../../../" + nm},
                                                       {"type": "CameraFarSet"}]}]}]})
        if y > 0 and not self.floating:
            self.add(piece(nm + "Pit", (0, 0, z0 - gap), "platform", MEGA, length=length + 2 * gap,
                           width=DECK_W - 8, height=max(y - SLAB - 1.5, 0.1),
                           comment="The tower under the sliding deck."))
        self.movers.append("slider")
        self.point(z0 + 5)
        self.point(z0 + length - 5)
        self.z = z0 + length + gap

    def spinner(self, speed=10, side=22.0, comment=None):
        """A rotating deck: an octagon on a kinematic body turning about its
        middle `speed` degrees a second between two fixed decks; its zone
        carries the car round with it while it is on."""
        y = self.y
        zc = self.z + side / 2
        nm = self.uid("RotatingDeck")
        half = side / 2

        def square(name, turn):
            return {"name": name, "rotation": [0, turn, 0], "children": [
                piece("Slab", (0, -0.0, -half), "straight", MEGA, length=side, width=side, thickness=BAND)]}
        o = {"name": nm, "position": vec(0, y, zc),
             "comment": comment or "A rotating deck: %g degrees a second about its middle; cross it through the middle." % speed,
             "components": [{"type": "Rigidbody", "isKinematic": True}, {"type": "PlatformRotation", "speed": speed},
                            {"type": "HazardSound", "clip": "sounds/turntable_hum.wav", "mode": "loop", "volume": 0.7}],
             "children": [square("Square", 0), square("Diagonal", 45),
                          {"name": "Zone", "position": [0, 1.6, 0],
                           "components": [{"type": "BoxCollider", "isTrigger": True, "size": [side - 1, 2, side - 1]},
                                          {"type": "RotatingRamp"}]},
                          {"name": "Arrow", "position": [0, 0.02, half - 3], "scale": [1, 0.05, 3],
                           "components": [{"type": "MeshRenderer", "mesh": "cube",
                                           "material": "materials/finish_gold.json"}]}]}
        self.add(o)
        if y > 0 and not self.floating:
            self.add(piece(nm + "Pillar", (0, 0, zc), "pillar", MEGA, radius=3, height=y - BAND, segments=16))
        self.movers.append("rotating deck")
        self.point(zc)
        self.z += side

    def finish(self, run=40):
        z0 = self.z
        self.deck(run + 30)
        fz = z0 + run
        self.point(z0)
        self.add(placed("Others/Finish1", "Finish", (0, self.y, fz), comment="A mega-ramp level carries its own finish."))
        self.add(piece("EndWall", (0, 0 if not self.floating else self.y, self.z + 2), "wall", RAMP, width=36,
                       height=self.y + 3 if not self.floating else 3, thickness=1))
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

    def windmill(self, z, x=32):
        blades = []
        for i, a in enumerate((0, 120, 240)):
            blades.append({"name": "Blade%d" % i, "rotation": vec(0, 0, a), "children": [
                {"name": "Vane", "position": vec(0, 3.2, 0), "scale": vec(0.7, 6, 0.12),
                 "components": [{"type": "MeshRenderer", "mesh": "cube", "material": MEGA}]}]})
        self.add({"name": self.uid("AmbWindmill"), "position": vec(x, 0, z), "scenery": True,
                  "comment": "Ambient: a windmill whose blades turn 300 degrees a second.",
                  "children": [
                      {"name": "Mast", "components": [
                          {"type": "TrackPiece", "kind": "pillar", "radius": 0.6, "height": 14},
                          {"type": "MeshRenderer", "material": RAMP}]},
                      {"name": "Hub", "position": vec(0, 14, -0.9), "components": [{"type": "FansRotate1"}],
                       "children": blades}]})
        self.ambient.append("windmill")

    def balloon(self, z, x=-32, h=24, material="materials/car_blue.json"):
        self.add({"name": self.uid("AmbBalloon"), "position": vec(x, h, z), "scenery": True,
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

    # -- output --------------------------------------------------------------

    def build(self):
        C = self.course
        C.finish(self.z + 40)
        for o in self.objects:
            span = extent(o)
            assert span is None or not C.curved(*span), "MegaRamp%d: %s spans a bend" % (self.index, o["name"])
        children = [bend(C, o) for o in self.objects if "template" not in o and not o.get("scenery")]
        children += self.fixed
        x0, x1, z0, z1 = C.bounds(200)
        children.append(trigger("FailBelow", "LevelFail", (num((x0 + x1) / 2), -14, num((z0 + z1) / 2)),
                                (num(x1 - x0), 4, num(z1 - z0)), comment="Under the gaps and the sides."))
        points = []
        for i, (_, x, y, z, flags) in enumerate(self.path):
            (wx, _, wz), _ = C.at(x, 0, z)
            points.append({"name": "P%d%s" % (i, flags), "position": vec(wx, y, wz)})
        children.append({"name": "DrivePath", "comment": PATH_COMMENT, "children": points})
        children += [bend(C, o) for o in self.objects if "template" in o or o.get("scenery")]
        return {"object": {"name": "MegaRamp%d" % self.index, "comment": "Mega ramp %d: %s" % (self.index, self.title),
                           "children": children}}


def bend(C, o):
    """An unrolled object placed on the course: position and heading (and a
    sliding deck's slide turned to run across the course there)."""
    o = dict(o)
    o.pop("span", None)
    o.pop("scenery", None)
    slide = o.pop("_slide", None)
    if "position" not in o:
        return o
    x, y, z = o["position"]
    (wx, _, wz), yaw = C.at(x, 0, z)
    o["position"] = vec(wx, y, wz)
    yaw = num(yaw % 360)
    if yaw:
        rot = list(o.get("rotation", [0, 0, 0]))
        rot[1] = num((rot[1] + yaw) % 360)
        if rot == [0, 0, 0]:
            o.pop("rotation", None)
        else:
            o["rotation"] = rot
    if slide:
        amp, freq = slide
        a = math.radians(yaw)
        dx, dz = amp * math.cos(a), -amp * math.sin(a)
        move = {"type": "TrignometricMovement"}
        if abs(dx) > 1e-3:
            move["CheckForSin_X_Move"] = True
        if abs(dz) > 1e-3:
            move["CheckForSin_Z_Move"] = True
        move["MovementDistance"] = vec(dx if abs(dx) > 1e-3 else 0, 0, dz if abs(dz) > 1e-3 else 0)
        move["MovementFrequency"] = vec(freq if abs(dx) > 1e-3 else 0, 0, freq if abs(dz) > 1e-3 else 0)
        o["components"] = o["components"] + [move]
    return o


# ---------------------------------------------------------------------------
# The design table: one hand-written row per level, in the order of the curve.

DESIGN = {}


def level(index, title):
    def wrap(fn):
        DESIGN[index] = (title, fn)
        return fn
    return wrap


@level(1, "the start tower and its cut-scene, down the drop, a short flight onto a long deck, a wide sweeper to the finish.")
def _l1(L):
    L.start(50)
    L.tower(20, climb=90, top=30, drop=90, cut_scene=True)
    L.straight(40, coins=4)
    L.jump(gap=18, angle=14, land=160, coins_at=100)
    L.bend(40, 160, coins=4)
    L.windmill(120)
    L.balloon(260)
    L.finish()


@level(2, "a longer flight off the drop with a nitro top-up on the run-up, then a left sweeper.")
def _l2(L):
    L.start(50)
    L.tower(14, climb=80, top=30, drop=80)
    L.nitro(refill=False)
    L.straight(50, coins=5)
    L.jump(gap=28, angle=16, land=160)
    L.pins(L.z - 60)
    L.bend(-45, 150, coins=4)
    L.windmill(150, x=-32)
    L.finish()


@level(3, "an S-bend between two flights.")
def _l3(L):
    L.start(50)
    L.straight(40, coins=5)
    L.jump(gap=22, angle=15, land=140, coins_at=90)
    L.sbend(35, 120, coins=3)
    L.straight(40)
    L.jump(gap=30, angle=17, land=200)
    L.crates(L.z - 80)
    L.balloon(200, x=34)
    L.finish()


@level(4, "a banked bend onto the tower, a nitro top-up on the run-up, a longer flight.")
def _l4(L):
    L.start(50)
    L.bend(70, 110, bank=10, coins=4)
    L.nitro(refill=False)
    L.straight(60)
    L.straight(40)
    L.tower(16, climb=80, top=30, drop=70, top_rails=True)
    L.nitro(refill=False)
    L.straight(30, coins=4)
    L.jump(gap=28, angle=17, land=240, coins_at=160)
    L.balls(L.z - 70)
    L.windmill(L.z - 120)
    L.finish()


@level(5, "a sliding deck between two flights, a checkpoint after the first.")
def _l5(L):
    L.start(50)
    L.straight(50, coins=5)
    L.jump(gap=26, angle=16, land=150, coins_at=100)
    L.checkpoint()
    L.slider(60, amp=3, freq=0.6)
    L.bend(-60, 100, bank=8)
    L.nitro(refill=False)
    L.straight(40)
    L.jump(gap=32, angle=17, land=220)
    L.crates(L.z - 60, x=-10.4)
    L.balloon(200)
    L.laser(L.z - 50, x=8.5)
    L.finish()


@level(6, "the drop flight: climb to an 18 m deck, take off from up there onto a landing ramp far below, in slow motion.")
def _l6(L):
    L.start(50)
    L.bend(50, 120, coins=3)
    L.climb(18, length=80)
    L.deck(30, rails=True)
    L.checkpoint()
    L.nitro(refill=False)
    L.deck(50)
    L.jump(gap=38, angle=16, land=250, land_y=0, cinematic="side", coins_at=170, ramp=(16, 100))
    L.bend(-50, 110, bank=8)
    L.pins(L.z - 20)
    L.windmill(100)
    L.finish()


@level(7, "a bend up on the tower deck: climb, turn right high above the ground between rails, drop and fly.")
def _l7(L):
    L.start(50)
    L.climb(14, length=70)
    L.deck(30)
    L.checkpoint()
    L.bend(80, 70, bank=8, coins=4)
    L.descend(70, grip=True)
    L.straight(40, coins=4)
    L.jump(gap=35, angle=18, land=230)
    L.laser(L.z - 120, x=-11)
    L.balloon(150, x=34)
    L.finish()


@level(8, "a climbing spiral up to the tower top, a drop and a long flight.")
def _l8(L):
    L.start(50)
    L.straight(30, coins=4)
    L.bend(-60, 70, bank=8)
    L.spiral(18, radius=40)
    L.checkpoint()
    L.deck(20)
    L.descend(80, grip=True)
    L.nitro(refill=False)
    L.straight(30, coins=4)
    L.jump(gap=42, angle=18, land=240, cinematic="top")
    L.pendulum(L.z - 100, x=12)
    L.windmill(L.z - 150, x=-34)
    L.laser(L.z - 60, x=8.5)
    L.laser(L.z - 110, x=-8.5)
    L.finish()


@level(9, "a rotating deck to cross, then a spin in flight: the air aid puts the car back upright.")
def _l9(L):
    L.start(50)
    L.straight(40, coins=5)
    L.spinner(speed=10)
    L.straight(40)
    L.checkpoint()
    L.bend(-70, 90, bank=10)
    L.tower(16, climb=70, top=30, drop=70)
    L.straight(50, coins=4)
    L.jump(gap=36, angle=22, land=250, spin=True, cinematic="side")
    L.pendulum(L.z - 90, x=-12)
    L.balloon(200, x=-34)
    L.laser(L.z - 60, x=7)
    L.laser(L.z - 110, x=-7)
    L.finish()


@level(10, "landing on a moving deck: the landing slides from side to side, a camera rides along beside it.")
def _l10(L):
    L.start(50)
    L.bend(60, 110, bank=8, coins=4)
    L.nitro()
    L.straight(80, coins=5)
    L.jump(gap=40, angle=18, land=20, land_coins=0, open_landing=True)
    L.slider(160, amp=5.5, freq=0.8, camera=True, rails=False,
             comment="Moving platform: the landing deck slides 4.5 m to each side and back.")
    L.checkpoint()
    L.straight(40, coins=4)
    L.bend(-100, 60, bank=10)
    L.laser(L.z - 20, x=11)
    L.laser(L.z - 60, x=6)
    L.laser(L.z - 100, x=-6)
    L.laser(L.z - 140, x=6)
    L.finish()


@level(11, "three flights in a chain, banked bends between them, a checkpoint after each landing.")
def _l11(L):
    L.start(50)
    L.straight(40, coins=4)
    L.jump(gap=26, angle=16, land=140, coins_at=100)
    L.checkpoint()
    L.bend(90, 55, bank=12, run=20)
    L.nitro(refill=False)
    L.straight(30)
    L.jump(gap=34, angle=20, land=160, coins_at=120)
    L.checkpoint()
    L.bend(-90, 55, bank=12, run=20)
    L.nitro()
    L.straight(40)
    L.jump(gap=44, angle=17, land=220, cinematic="side", open_landing=True)
    L.pendulum(L.z - 80, x=12)
    L.windmill(150, x=34)
    L.laser(L.z - 60, x=7)
    L.laser(L.z - 110, x=-7)
    L.finish()


@level(12, "two rotating decks in a row turning opposite ways, then a tower and a flight.")
def _l12(L):
    L.start(50)
    L.straight(30, coins=4)
    L.spinner(speed=24)
    L.straight(30)
    L.spinner(speed=-28)
    L.straight(30)
    L.checkpoint()
    L.bend(75, 80, bank=10)
    L.tower(18, climb=70, top=30, drop=70)
    L.nitro(refill=False)
    L.straight(50, coins=4)
    L.jump(gap=44, angle=20, land=240, open_landing=True)
    L.laser(L.z - 80, x=-11)
    L.fire(L.z - 30, x=11)
    L.laser(L.z - 60, x=-6)
    L.laser(L.z - 100, x=6)
    L.laser(L.z - 140, x=-6)
    L.finish()


@level(13, "a tiered descent: from a 24 m deck to 12 m with a bend on the middle tier, then to the ground.")
def _l13(L):
    L.start(50)
    L.climb(24, length=90)
    L.deck(30)
    L.checkpoint()
    L.nitro(refill=False)
    L.deck(40)
    L.jump(gap=38, angle=16, land=130, land_y=12, coins_at=110, ramp=(22, 90))
    L.checkpoint()
    L.bend(-90, 55, bank=10, width=22, coins=3)
    L.nitro()
    L.straight(60)
    L.jump(gap=42, angle=16, land=230, land_y=0, cinematic="side", coins_at=160, ramp=(10, 90))
    L.pendulum(L.z - 80, x=12)
    L.windmill(160, x=-34)
    L.laser(L.z - 60, x=7)
    L.laser(L.z - 110, x=-7)
    L.finish()


@level(14, "a narrow bend on a tower, then a spiral that climbs higher and a flight off its drop.")
def _l14(L):
    L.start(50)
    L.climb(12, length=60)
    L.deck(20)
    L.bend(70, 60, bank=10, width=20)
    L.descend(60, grip=True)
    L.checkpoint()
    L.straight(30)
    L.spiral(22, radius=38)
    L.checkpoint()
    L.deck(20)
    L.descend(80, grip=True)
    L.nitro(refill=False)
    L.straight(30, coins=4)
    L.jump(gap=38, angle=22, land=240, cinematic="top")
    L.laser(L.z - 120, x=-11)
    L.finish()


@level(15, "a sliding deck up on a tower, a flight off the tower deck, pendulums and lasers beside the landing.")
def _l15(L):
    L.start(50)
    L.bend(-80, 55, bank=10, run=20)
    L.climb(16, length=70)
    L.deck(30)
    L.checkpoint()
    L.slider(60, amp=4, freq=0.7)
    L.deck(30)
    L.nitro(refill=False)
    L.deck(30)
    L.jump(gap=42, angle=17, land=270, land_y=0, ramp=(14, 100), cinematic="side", open_landing=True)
    L.checkpoint(back=160)
    L.crates(L.z - 220, x=11)
    L.laser(L.z - 130, x=11)
    L.laser(L.z - 90, x=-11)
    L.laser(L.z - 60, x=6.5)
    L.laser(L.z - 110, x=-6.5)
    L.finish()


@level(16, "two sliding decks out of phase, a hairpin, a view from above on the flight.")
def _l16(L):
    L.start(50)
    L.straight(30, coins=4)
    L.slider(50, amp=4, freq=0.8, rails=False)
    L.straight(20)
    L.slider(50, amp=4.5, freq=0.55, rails=False)
    L.checkpoint()
    L.bend(165, 45, bank=12)
    L.nitro()
    L.straight(60, coins=3)
    L.jump(gap=44, angle=24, land=250, cinematic="top", open_landing=True)
    L.pendulum(L.z - 80, x=12)
    L.laser(L.z - 60, x=6.5)
    L.laser(L.z - 100, x=-6.5)
    L.laser(L.z - 140, x=6.5)
    L.finish()


@level(17, "the tallest spiral so far, a long flight off its drop, then a rotating deck on the run-out.")
def _l17(L):
    L.start(50)
    L.straight(20, coins=4)
    L.spiral(26, radius=42, coins=5)
    L.checkpoint()
    L.deck(20)
    L.descend(100, grip=True)
    L.nitro(refill=False)
    L.straight(30, coins=4)
    L.jump(gap=38, angle=24, land=220, cinematic="side", coins_at=170)
    L.checkpoint()
    L.spinner(speed=16)
    L.straight(30)
    L.fire(L.z - 10, x=-11)
    L.finish()


@level(18, "a spin off a 16 m deck down onto a sliding landing, then a narrow banked bend.")
def _l18(L):
    L.start(50)
    L.bend(60, 80, bank=10)
    L.climb(16, length=70)
    L.deck(30)
    L.checkpoint()
    L.nitro()
    L.deck(60)
    L.jump(gap=40, angle=20, land=120, land_y=0, ramp=(13, 100), land_coins=0, spin=True, cinematic="top",
           open_landing=True)
    L.slider(180, amp=3.5, freq=0.6, rails=False,
             comment="Moving platform: the open landing deck slides 3.5 m to each side and back.")
    L.checkpoint()
    L.nitro()
    L.straight(60)
    L.jump(gap=38, angle=18, land=200, cinematic="side")
    L.bend(-100, 45, bank=12, width=18)
    L.laser(L.z - 10, x=-9)
    L.finish()


@level(19, "everything at once: a spiral, a rotating deck up high, a slider, two flights.")
def _l19(L):
    L.start(50)
    L.straight(20)
    L.spiral(20, radius=40)
    L.checkpoint()
    L.deck(20)
    L.spinner(speed=20)
    L.deck(30)
    L.descend(80, grip=True)
    L.straight(30, coins=4)
    L.jump(gap=38, angle=22, land=160, coins_at=120)
    L.checkpoint()
    L.slider(50, amp=4, freq=0.6)
    L.bend(90, 50, bank=12)
    L.nitro()
    L.straight(90, coins=3)
    L.jump(gap=40, angle=18, land=250, spin=True, cinematic="top", open_landing=True)
    L.laser(L.z - 60, x=-11)
    L.laser(L.z - 60, x=5.5)
    L.laser(L.z - 100, x=-5.5)
    L.laser(L.z - 140, x=5.5)
    L.finish()


@level(20, "the finale: a spiral to the highest tower, a narrow bend up there, the mission-complete view, a spin, one last jump.")
def _l20(L):
    L.start(50)
    L.orbit_shot("Spiral0")
    L.straight(20)
    L.spiral(30, radius=45, coins=5)
    L.checkpoint()
    L.deck(20)
    L.bend(-90, 60, bank=10, width=22)
    L.deck(10)
    L.descend(110, grip=True)
    L.nitro(refill=False)
    L.straight(30, coins=4)
    L.jump(gap=38, angle=20, land=240, spin=True, cinematic="finale", coins_at=180)
    L.checkpoint()
    L.slider(60, amp=3, freq=0.6)
    L.nitro(refill=False)
    L.straight(40, coins=3)
    L.jump(gap=35, angle=20, land=200, cinematic="side")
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
            print("%2d | %4d m | top %2d m | coins %2d | bends %s | moving %s | stunts %s | hazards %s | %s" % (
                index, L.z, L.top, L.coins, kinds(L.bends), kinds(L.movers), kinds(L.stunts), kinds(L.hazards),
                L.title))
    return kit.write_or_check("mega.py", files, "--check" in argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
