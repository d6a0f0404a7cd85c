"""What the three level tools share: number rounding, the JSON layout, the
write-or-check loop, a small PNG writer, and the course: a chain of track
pieces laid end to end by their exit frames.

A level tool lays its level out "unrolled", as if the course were one
straight deck along +z: x across (right positive), z the distance driven
from the start. A Course holds the chain of straights, bends and hills that
the unrolled deck is bent into, and maps any unrolled point (x, y, z) to the
level's own frame, so coins, volumes, hazards and the automated driver's
points follow the bends without each section knowing about them.

The formulas here are the kit's own (src/platform/math/track_kit.cpp:
TurnCentre, TurnExit, HillCentre): a piece placed at the exit frame that
this file computes meets the piece before it flush.
"""

import json
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")


def num(v, places=3):
    """Keeps integral values integral in the output (60, not 60.0) and rounds the rest."""
    v = round(float(v), places)
    return int(v) if v == int(v) else v


def dump(obj):
    return json.dumps(obj, indent=1, ensure_ascii=False) + "\n"


def png(width, height, pixel):
    """A deterministic RGBA PNG from a pixel function (x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))
    return png_rows(width, height, rows)


def png_rows(width, height, rows):
    """A PNG from raw filtered rows (each a 0 byte and width RGBA pixels)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_or_check(tool, files, check):
    """files: path relative to content/ -> bytes or str. Writes what changed;
    with check, writes nothing and returns 1 when anything differs."""
    stale = []
    for rel, data in sorted(files.items()):
        if isinstance(data, str):
            data = data.encode()
        path = os.path.join(CONTENT, rel)
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        if old == data:
            continue
        stale.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for rel in stale:
        if check:
            print("%s: content/%s is not what tools/levels/%s makes; run it" % (tool, rel, tool), file=sys.stderr)
        else:
            print("wrote content/%s" % rel)
    return 1 if check and stale else 0


# ---------------------------------------------------------------- the course

def plateau(t, ramp):
    """0 at the ends, 1 from `ramp` in to `ramp` from the end, smooth between."""
    e = min(max(min(t, 1 - t) / ramp, 0.0), 1.0)
    return e * e * (3 - 2 * e)


def climb(t):
    return 0.5 * (1 - math.cos(math.pi * t))


class Segment:
    """One piece of the chain. kind: straight, turn, crest or dip. s0 is where
    it starts in unrolled metres, length its centre line's length; (x, y, z,
    yaw) its entry frame in the level."""

    def __init__(self, kind, s0, length, frame, **shape):
        self.kind, self.s0, self.length = kind, s0, length
        self.x, self.y, self.z, self.yaw = frame
        self.shape = shape

    def local(self, t):
        """Centre line at t in [0, 1] in the piece's frame, the heading change
        there (degrees) and the lean (degrees, right edge down)."""
        k = self.shape
        if self.kind == "turn":
            s = -1.0 if k["angle"] < 0 else 1.0
            total = math.radians(min(max(abs(k["angle"]), 1.0), 1080.0))
            phi = total * t
            c = (s * k["radius"] * (1 - math.cos(phi)), k.get("rise", 0) * climb(t), k["radius"] * math.sin(phi))
            return c, s * math.degrees(phi), s * k.get("bank", 0) * plateau(t, 0.25)
        if self.kind in ("crest", "dip"):
            h = k["height"] if self.kind == "crest" else -k["height"]
            return (0.0, h * 0.5 * (1 - math.cos(2 * math.pi * t)), self.length * t), 0.0, 0.0
        return (0.0, 0.0, self.length * t), 0.0, 0.0

    def exit(self):
        c, dyaw, _ = self.local(1.0)
        return self.to_level(c) + (self.yaw + dyaw,)

    def to_level(self, p):
        a = math.radians(self.yaw)
        x, y, z = p
        return (self.x + x * math.cos(a) + z * math.sin(a), self.y + y, self.z - x * math.sin(a) + z * math.cos(a))


class Course:
    """The chain a level's unrolled deck is bent into. Straights fill the gaps
    between the bends and hills a tool asks for; finish() closes it at the
    level's full length."""

    def __init__(self):
        self.segments = []
        self.frame = (0.0, 0.0, 0.0, 0.0)
        self.s = 0.0

    def _add(self, kind, length, **shape):
        seg = Segment(kind, self.s, length, self.frame, **shape)
        self.segments.append(seg)
        self.frame = seg.exit()
        self.s += length
        return seg

    def straight_to(self, s):
        if s > self.s + 1e-6:
            self._add("straight", s - self.s)

    def turn(self, at, radius, angle, bank=0, rise=0, width=None):
        """A bend starting `at` unrolled metres (narrower than the deck when
        `width` is given); returns its length."""
        self.straight_to(at)
        length = radius * math.radians(abs(angle))
        self._add("turn", length, radius=radius, angle=angle, bank=bank, rise=rise, width=width)
        return length

    def straight_piece(self, at, kind, length, **shape):
        """A piece with a straight centre line that is not plain deck (a half
        pipe, a split): it carries things like a straight but counts as
        curved for what must sit on plain deck."""
        self.straight_to(at)
        self._add(kind, length, **shape)

    def gap(self, at, length):
        """Open air: a stretch of the chain with no deck (a jump's gap); it
        carries things like a straight."""
        self.straight_to(at)
        self._add("straight", length, gap=True)

    def narrow(self, at, length, width):
        """A straight deck narrower than the level's."""
        self.straight_to(at)
        self._add("straight", length, width=width)

    def hill(self, at, kind, length, height):
        self.straight_to(at)
        self._add(kind, length, height=height)

    def finish(self, s):
        self.straight_to(s)

    def segment_at(self, s):
        for seg in self.segments:
            if s < seg.s0 + seg.length:
                return seg
        return self.segments[-1] if self.segments else None

    def curved(self, s0, s1):
        """Does the unrolled stretch s0..s1 leave the straights? (A few
        centimetres of rounding at either end do not count.)"""
        s0, s1 = s0 + 0.05, s1 - 0.05
        return any(seg.kind != "straight" and seg.s0 < s1 and s0 < seg.s0 + seg.length for seg in self.segments)

    def at(self, x, y, z):
        """An unrolled point to the level's frame, and the heading there."""
        seg = self.segment_at(z)
        if seg is None:
            return (x, y, z), 0.0
        if z < seg.s0 or z > seg.s0 + seg.length:
            # Before the start or past the end: straight on from the nearest end.
            t = 0.0 if z < seg.s0 else 1.0
            over = z - seg.s0 - t * seg.length
        else:
            t = (z - seg.s0) / seg.length if seg.length > 0 else 0.0
            over = 0.0
        c, dyaw, bank = seg.local(t)
        a = math.radians(dyaw)
        b = math.radians(bank)
        # Across the surface, which leans by the bank about the heading.
        lx, ly, lz = c[0] + x * math.cos(a) * math.cos(b) + over * math.sin(a), c[1] + y - x * math.sin(b), \
            c[2] - x * math.sin(a) * math.cos(b) + over * math.cos(a)
        return seg.to_level((lx, ly, lz)), seg.yaw + dyaw

    def pieces(self, make_piece, width, thickness, material):
        """The deck's pieces: make_piece(name, position, yaw, fields) for each."""
        out = []
        n = {}
        for seg in self.segments:
            base = {"straight": "Deck", "turn": "Bend", "crest": "Crest", "dip": "Dip", "halfPipe": "HalfPipe",
                    "split": "Split"}[seg.kind]
            n[base] = n.get(base, 0) + 1
            name = base + ("" if base == "Deck" and len(self.segments) == 1 else str(n[base]))
            f = {"kind": seg.kind, "width": seg.shape.get("width") or width, "thickness": thickness}
            if seg.kind == "straight":
                f["length"] = num(seg.length, 2)
            elif seg.kind in ("halfPipe", "split"):
                f["length"] = num(seg.length, 2)
                f.update({k: v for k, v in seg.shape.items() if k != "width" or v})
            elif seg.kind == "turn":
                f.update(radius=seg.shape["radius"], angle=seg.shape["angle"])
                for k in ("bank", "rise"):
                    if seg.shape.get(k):
                        f[k] = seg.shape[k]
            else:
                f.update(length=seg.shape.get("length", num(seg.length, 2)), height=seg.shape["height"])
                f["length"] = num(seg.length, 2)
            out.append(make_piece(name, (seg.x, seg.y, seg.z), seg.yaw, f, material, seg))
        return out

    def bounds(self, margin=0.0):
        xs, zs = [], []
        for seg in self.segments:
            for i in range(9):
                (x, _, z), _ = self.at(0, 0, seg.s0 + seg.length * i / 8)
                xs.append(x)
                zs.append(z)
        return min(xs) - margin, max(xs) + margin, min(zs) - margin, max(zs) + margin


def laser_barrier(name, half, on, off, phase, places=3):
    """A laser across the whole deck between posts `half` metres either side
    of the centre line: the laser gate's beam, lamps and sound, widened, `on`
    s lit and `off` s dark, `phase` s into its cycle at the start. Timed,
    never dodged: its lamps flash before it lights."""
    with open(os.path.join(CONTENT, "resources", "Hazards", "LaserGate.json"), encoding="utf-8") as f:
        gate = json.load(f)["object"]
    gate["name"] = name
    gate["comment"] = ("A laser across the whole deck, %s s lit and %s s dark; the lamps on its posts flash before it "
                       "lights. A car in the live beam blows up and the level fails: wait for a dark spell."
                       % (num(on, places), num(off, places)))
    gate["components"][0]["size"][0] = 2 * half
    for ch in gate["children"]:
        if ch["name"] in ("PostL", "PostR"):
            ch["position"][0] = -half if ch["name"] == "PostL" else half
        if ch["name"] == "Beam":
            for pt in ch["components"][0]["points"]:
                pt[0] = math.copysign(half, pt[0])
            for c in ch["components"]:
                if c["type"] == "BeamCycle":
                    c["onSeconds"], c["offSeconds"] = on, off
                    if phase:
                        c["phase"] = phase
    return gate
