# What stands beside the course: flags, banner boards, grandstands with
# their crowds and light towers, placed by the game along each level's track
# pieces (track/trackside_props.h), and the cars' headlight beams. One
# palette (textures/trackside.png); occlusion baked into the vertex colours.
#
# Each trackside piece stands in the frame the game places it in: y = 0 at
# the deck's top, z along the course, x away from it (the piece's inner side
# at x = 0 faces the road). Masts and props run down below the deck's edge,
# where they would be bolted on.
#
#   blender --background --python tools/art/trackside.py [-- flag banner ...]
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
from common import G, hexrgb  # noqa: E402


def palette():
    p = common.Palette()
    p.add("steel", hexrgb(0xc8ccd4), hexrgb(0x5a606a))
    p.add("dark", hexrgb(0x2a2e34))
    p.add("red", hexrgb(0xd8281c))
    p.add("yellow", hexrgb(0xf8c818))
    p.add("white", hexrgb(0xf4f4f0))
    p.add("blue", hexrgb(0x1c58c8))
    p.add("sign", hexrgb(0xfff2c8, 0.0))    # lit board face: glows at night
    p.add("sign_red", hexrgb(0xff4a30, 0.0))
    p.add("lamp", hexrgb(0xfff8e0, 0.0))    # floodlights: glow at night
    p.add("seat", hexrgb(0x3a68b0))
    p.add("shirt_a", hexrgb(0xe84a3a))
    p.add("shirt_b", hexrgb(0xf0d040))
    p.add("shirt_c", hexrgb(0x40a860))
    p.add("shirt_d", hexrgb(0xf4f4f4))
    p.add("skin", hexrgb(0xd8a07a))
    p.add("beam", hexrgb(0xffffff))
    return p


PAL = palette()


def finish(b, name, reach=1.0, strength=0.6):
    ob = b.to_object(name, PAL, auto_smooth=math.radians(40))
    common.bake_occlusion(ob, rays=24, reach=reach, strength=strength)
    common.export(ob, "meshes/%s.glb" % name)


def post(b, x, z, y0, y1, r, tag):
    b.box((x - r, y0, z - r), (x + r, y1, z + r), tag)


def flag():
    """A pole beside the kerb with a two-colour flag standing out along the
    course, its cloth waved in four folds (a thin solid: seen from both
    sides)."""
    common.reset()
    b = common.Builder()
    post(b, 0.35, 0, -2.5, 5.6, 0.05, "steel")
    b.box((0.25, -0.1, -0.1), (0.45, 0.0, 0.1), "dark")  # the clamp on the deck's edge
    folds, length, top, drop = 8, 1.6, 5.45, 1.0
    for k in range(folds):
        z0, z1 = length * k / folds, length * (k + 1) / folds
        x0 = 0.35 + 0.12 * math.sin(z0 * 4.0)
        x1 = 0.35 + 0.12 * math.sin(z1 * 4.0)
        tag = "red" if k < folds // 2 else "yellow"
        # one slab per fold, a few centimetres thick
        bm = bmesh.new()
        pts = [(x0 - 0.015, top - drop, z0), (x1 - 0.015, top - drop, z1), (x1 - 0.015, top, z1), (x0 - 0.015, top, z0),
               (x0 + 0.015, top - drop, z0), (x1 + 0.015, top - drop, z1), (x1 + 0.015, top, z1), (x0 + 0.015, top, z0)]
        vs = [bm.verts.new(G(*p)) for p in pts]
        for q in ((0, 1, 2, 3), (7, 6, 5, 4), (0, 4, 5, 1), (3, 2, 6, 7), (0, 3, 7, 4), (1, 5, 6, 2)):
            bm.faces.new([vs[i] for i in q])
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        b.merge(bm, tag)
        bm.free()
    b.lathe([(0.0, 5.6), (0.08, 5.62), (0.0, 5.75)], 6, "yellow", axis="y", smooth=False, offset=(0.35, 0, 0))
    finish(b, "flag", reach=0.6)


def banner():
    """A banner board along the kerb, 6 m long: red and white chevrons round
    a lit panel, on two legs that reach down past the deck's edge."""
    common.reset()
    b = common.Builder()
    for z in (-2.6, 2.6):
        post(b, 0.45, z, -1.6, 1.5, 0.06, "dark")
    b.box((0.38, 0.25, -3.0), (0.5, 1.45, 3.0), "white", bevel=0.02)
    # The face towards the road: bands of colour with the lit panel between.
    b.box((0.34, 0.3, -2.95), (0.38, 1.4, -1.4), "sign_red")
    b.box((0.34, 0.3, -1.3), (0.38, 1.4, 1.3), "sign")
    b.box((0.34, 0.3, 1.4), (0.38, 1.4, 2.95), "sign_red")
    b.box((0.34, 0.3, -1.3), (0.38, 0.42, 1.3), "blue")
    finish(b, "banner", reach=0.5)


def crowd():
    """A grandstand of five rows 12 m long, stepping up away from the road,
    with a roof on four columns and a crowd in bright shirts; its frame
    reaches down below the deck."""
    common.reset()
    b = common.Builder()
    rows, depth, rise, half = 5, 1.0, 0.5, 6.0
    b.box((0.5, -6.0, -half), (0.5 + rows * depth, 0.0, half), "dark")  # the frame under the rows
    for r in range(rows):
        x0 = 0.5 + r * depth
        b.box((x0, 0.0, -half), (0.5 + rows * depth, 0.2 + r * rise, half), "steel")
        b.box((x0 + 0.55, 0.2 + r * rise, -half + 0.2), (x0 + 0.95, 0.6 + r * rise, half - 0.2), "seat")
        shirts = ("shirt_a", "shirt_b", "shirt_c", "shirt_d")
        n = 14
        for k in range(n):
            z = -half + 0.6 + (2 * half - 1.2) * (k + 0.5 * (r % 2)) / n
            y = 0.2 + r * rise
            tag = shirts[(k * 7 + r * 3) % 4]
            b.box((x0 + 0.45, y + 0.35, z - 0.2), (x0 + 0.8, y + 1.05, z + 0.2), tag)
            b.box((x0 + 0.5, y + 1.08, z - 0.12), (x0 + 0.74, y + 1.34, z + 0.12), "skin")
    top = 0.2 + rows * rise + 2.6
    for z in (-half + 0.3, half - 0.3):
        post(b, 0.5 + rows * depth - 0.2, z, 0.0, top, 0.12, "steel")
    b.box((0.2, top, -half - 0.3), (0.7 + rows * depth, top + 0.25, half + 0.3), "red", bevel=0.05)
    finish(b, "crowd", reach=1.2)


def light_tower():
    """A floodlight mast bolted to the deck's side: a lattice-like square
    mast 20 m tall from far below, and a bank of six lamps at the top
    leaning towards the road; the lamps glow at night."""
    common.reset()
    b = common.Builder()
    post(b, 1.2, 0, -24.0, 20.0, 0.22, "steel")
    for y in range(-22, 20, 3):
        b.box((1.0, y, -0.3), (1.4, y + 0.15, 0.3), "dark")  # the mast's rungs
    b.box((0.2, -0.3, -0.3), (1.2, 0.0, 0.3), "dark")  # the bracket to the deck
    # The lamp bank: a frame 3.2 m wide (along z), tilted down to the road.
    b.box((0.7, 19.0, -1.7), (1.0, 21.6, 1.7), "dark")
    for row in range(2):
        for col in range(3):
            z = -1.1 + col * 1.1
            y = 19.4 + row * 1.1
            b.box((0.6, y, z - 0.45), (0.72, y + 0.85, z + 0.45), "lamp")
    finish(b, "light_tower", reach=1.0)


def headlight_beam():
    """The cars' headlight beams at night: two open cones 16 m long from the
    lamps (x = +-0.6 at the origin) along +z, drawn additively. The vertex
    colours fade them out along their length (no occlusion bake here)."""
    common.reset()
    b = common.Builder()
    segs = 10
    for s in (-1, 1):
        prof = [(0.12, 0.0), (1.0, 5.0), (2.2, 16.0)]
        bm = bmesh.new()
        rings = []
        for i in range(segs):
            a = 2 * math.pi * i / segs
            ring = []
            for r, z in prof:
                # flatter than round: a beam spreads more across than up
                ring.append(bm.verts.new(G(s * 0.6 + r * math.cos(a), -0.25 * z / 16.0 + 0.45 * r * math.sin(a), z)))
            rings.append(ring)
        for i in range(segs):
            a, c = rings[i], rings[(i + 1) % segs]
            for k in range(len(prof) - 1):
                bm.faces.new([a[k], c[k], c[k + 1], a[k + 1]])
        b.merge(bm, "beam")
        bm.free()
    ob = b.to_object("headlight_beam", PAL)
    me = ob.data
    attr = me.color_attributes.new(name="Col", type="FLOAT_COLOR", domain="POINT")
    me.color_attributes.active_color = attr
    me.color_attributes.render_color_index = me.color_attributes.find("Col")
    for v in me.vertices:
        along = -v.co.y / 16.0  # the game's z is Blender's -y
        k = max(0.0, 1.0 - along) ** 1.6
        attr.data[v.index].color = (k, k, k, 1.0)
    common.export(ob, "meshes/headlight_beam.glb")


PIECES = {"flag": flag, "banner": banner, "crowd": crowd, "light_tower": light_tower, "headlight_beam": headlight_beam}
only = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
chosen = [k for k in PIECES if not only or k in only]
for k in chosen:
    PIECES[k]()
if chosen:
    PAL.save("textures/trackside.png")
