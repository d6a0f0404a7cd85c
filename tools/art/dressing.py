# The world's dressing, seen from the course far above: palms and boats for
# the isles, rock arches and boulders for the canyon, pines for the peaks,
# round trees and farms for the valley, lit towers' street lights for the
# city. Low in polygons (they are small on screen and many), occlusion
# baked into the vertex colours, one palette (textures/dressing.png).
#
#   blender --background --python tools/art/dressing.py [-- palm boat ...]
import math
import os
import random
import sys

import bmesh
from mathutils import Matrix, Vector, noise

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
from common import G, hexrgb  # noqa: E402


def palette():
    p = common.Palette()
    p.add("bark", hexrgb(0x6a4a2a))
    p.add("palm", hexrgb(0x3f9a34), hexrgb(0x1f5a1c))
    p.add("pine", hexrgb(0x2f6a3a), hexrgb(0x183a22))
    p.add("leaf", hexrgb(0x5aa83a), hexrgb(0x2f6a22))
    p.add("rock", hexrgb(0xd48a4a), hexrgb(0x8a4420))
    p.add("stone", hexrgb(0x9a9aa0), hexrgb(0x5a5a62))
    p.add("snow", hexrgb(0xf4f8ff))
    p.add("hull", hexrgb(0xf2f2ee))
    p.add("deck", hexrgb(0xa8743a))
    p.add("sail", hexrgb(0xfff8e8))
    p.add("red", hexrgb(0xb0301c))
    p.add("roof", hexrgb(0x5a3a2a))
    p.add("wall", hexrgb(0xe8dcc0))
    p.add("lamp", hexrgb(0xffe8a0, 0.0))  # glows at night
    p.add("metal", hexrgb(0x3a3e44))
    p.add("blue", hexrgb(0x2a5aa0))
    return p


PAL = palette()


def finish(b, name, reach=1.5, strength=0.6):
    ob = b.to_object(name, PAL, auto_smooth=math.radians(50))
    common.bake_occlusion(ob, rays=24, reach=reach, strength=strength)
    common.export(ob, "meshes/%s.glb" % name)


def blob(b, centre, radius, tag, seed, squash=(1, 1, 1), rough=0.25, subdiv=1, gradient=True):
    """A lumpy ball: crowns of trees, boulders. Displaced by Blender's noise
    at a fixed offset, so it is the same every run."""
    bm = bmesh.new()
    bmesh.ops.create_icosphere(bm, subdivisions=subdiv, radius=1.0)
    off = Vector((seed * 7.31, seed * 3.17, seed * 5.79))
    for v in bm.verts:
        n = v.co.normalized()
        k = 1.0 + rough * noise.noise(n * 1.7 + off)
        v.co = Vector((n.x * squash[0], n.y * squash[2], n.z * squash[1])) * radius * k
    bmesh.ops.translate(bm, vec=G(*centre), verts=bm.verts)
    for f in bm.faces:
        f.smooth = False
    b.merge(bm, tag, gradient=gradient)
    bm.free()


def cone(b, base, radius, height, tag, segs=8, gradient=True):
    b.lathe([(radius, 0.0), (0.0, height)], segs, tag, axis="y", smooth=False, offset=base)
    if gradient:
        for i in range(len(b.grad) - segs, len(b.grad)):
            b.grad[i] = True


def palm():
    common.reset()
    b = common.Builder()
    # A leaning trunk of rings, then fronds drooping from the top.
    lean = 0.0
    x = 0.0
    for k in range(6):
        y0, y1 = k * 1.5, (k + 1) * 1.5
        x0, x1 = lean * y0 * y0, lean * y1 * y1
        b.lathe([(0.32 - k * 0.03, 0.0), (0.28 - k * 0.03, 1.5)], 6, "bark", axis="y", smooth=False, offset=(x0, y0, 0))
        lean = 0.012
        x = x1
    top = (x, 9.0, 0.0)
    for k in range(7):
        a = 2 * math.pi * k / 7
        d = Vector((math.cos(a), 0, math.sin(a)))
        side = Vector((-d.z, 0, d.x))
        tip = Vector(top) + d * 4.2 + Vector((0, -2.0, 0))
        mid = Vector(top) + d * 2.2 + Vector((0, 0.6, 0))
        root = Vector(top)
        w = 0.9
        for p0, p1, w0, w1 in ((root, mid, 0.2, w), (mid, tip, w, 0.05)):
            q = [p0 - side * w0, p0 + side * w0, p1 + side * w1, p1 - side * w1]
            b.face([G(*v) for v in q], "palm", gradient=True)
            b.face([G(*v) for v in reversed(q)], "palm", gradient=True)
    blob(b, top, 0.5, "bark", 3, rough=0.1, gradient=False)
    finish(b, "palm", reach=2.0)


def boat():
    common.reset()
    b = common.Builder()
    bm = bmesh.new()
    # Hull: sections along z, a pointed bow towards +z.
    secs = [(-4.0, 1.2, 0.2), (-2.0, 1.5, 0.0), (1.0, 1.5, 0.0), (3.0, 1.0, 0.3), (4.5, 0.05, 0.9)]
    rings = []
    for z, w, lift in secs:
        rings.append([bm.verts.new(G(x, y, z)) for x, y in ((0, -0.6 + lift), (w, 0.2 + lift * 0.3), (w, 1.2), (-w, 1.2), (-w, 0.2 + lift * 0.3))])
    for r0, r1 in zip(rings, rings[1:]):
        for k in range(5):
            bm.faces.new([r0[k], r0[(k + 1) % 5], r1[(k + 1) % 5], r1[k]])
    bm.faces.new(list(reversed(rings[0])))
    bm.faces.new(rings[-1])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    b.merge(bm, "hull", tag_of=lambda c, n, f: "deck" if n.y > 0.8 else ("blue" if c.y < 0.35 else "hull"))
    bm.free()
    b.box((-1.0, 1.2, -3.0), (1.0, 2.6, -0.6), "hull", bevel=0.1)
    b.box((-1.02, 2.0, -2.8), (1.02, 2.4, -0.8), "metal")
    b.box((-1.1, 2.6, -3.1), (1.1, 2.75, -0.5), "red")
    b.box((-0.08, 1.2, 0.3), (0.08, 9.0, 0.46), "metal")
    b.face([G(0, 2.2, 0.5), G(0, 8.7, 0.5), G(0, 2.2, 4.0)], "sail")
    b.face([G(0, 2.2, 0.5), G(0, 2.2, 4.0), G(0, 8.7, 0.5)], "sail")
    finish(b, "boat", reach=1.5)


def rock_arch():
    common.reset()
    b = common.Builder()
    # Two legs and a span of lumpy red rock: a natural arch about 40 m wide.
    for s in (-1, 1):
        for k in range(4):
            blob(b, (s * 16 + s * k * 0.6, 4 + k * 8, 0), 6.5 - k * 0.5, "rock", 10 + k + (s + 1) * 5, squash=(1, 1.3, 0.8), rough=0.3)
    for k in range(7):
        t = k / 6
        x = -15 + 30 * t
        y = 30 + 6 * math.sin(t * math.pi)
        blob(b, (x, y, 0), 5.5, "rock", 30 + k, squash=(1.2, 0.8, 0.8), rough=0.25)
    finish(b, "rock_arch", reach=8, strength=0.5)


def boulder():
    common.reset()
    b = common.Builder()
    blob(b, (0, 2.5, 0), 4.0, "rock", 51, squash=(1.2, 0.8, 1.0), rough=0.35)
    blob(b, (3.5, 1.5, 1.5), 2.2, "rock", 52, rough=0.35)
    finish(b, "boulder", reach=3)


def pine():
    common.reset()
    b = common.Builder()
    b.lathe([(0.35, 0.0), (0.25, 3.0)], 6, "bark", axis="y", smooth=False)
    for k, (y, r, h) in enumerate(((2.0, 3.2, 5.0), (4.6, 2.5, 4.4), (7.0, 1.8, 4.0))):
        cone(b, (0, y, 0), r, h, "pine")
    # Snow on the upper tiers, read from above as white tips.
    cone(b, (0, 9.2, 0), 0.9, 1.9, "snow", gradient=False)
    finish(b, "pine", reach=3)


def tree():
    common.reset()
    b = common.Builder()
    b.lathe([(0.45, 0.0), (0.3, 4.0)], 6, "bark", axis="y", smooth=False)
    blob(b, (0, 6.5, 0), 3.4, "leaf", 61, squash=(1, 0.9, 1), rough=0.3)
    blob(b, (1.8, 5.2, 1.0), 2.2, "leaf", 62, rough=0.3)
    finish(b, "tree", reach=3)


def farm():
    common.reset()
    b = common.Builder()
    # A red barn with a pitched roof, a silo and a white farmhouse.
    b.box((-5, 0, -8), (5, 5, 8), "red")
    bm = bmesh.new()
    ridge = [bm.verts.new(G(x, y, z)) for x, y, z in ((-5.6, 5, -8.4), (5.6, 5, -8.4), (0, 9, -8.4), (-5.6, 5, 8.4), (5.6, 5, 8.4), (0, 9, 8.4))]
    for q in ((0, 2, 5, 3), (1, 4, 5, 2)):
        bm.faces.new([ridge[i] for i in q])
    bm.faces.new([ridge[0], ridge[1], ridge[2]])
    bm.faces.new([ridge[3], ridge[5], ridge[4]])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    b.merge(bm, "roof", tag_of=lambda c, n, f: "red" if abs(n.z) > 0.9 else "roof")
    bm.free()
    b.box((-1.8, 0, 8.0), (1.8, 3.6, 8.1), "wall")
    b.lathe([(2.6, 0.0), (2.6, 12.0), (2.0, 13.5), (0.0, 14.2)], 10, "stone", axis="y", smooth=False, offset=(9, 0, -2))
    b.box((-16, 0, -3), (-8, 4.5, 5), "wall")
    bm = bmesh.new()
    r = [bm.verts.new(G(x, y, z)) for x, y, z in ((-16.5, 4.5, -3.5), (-7.5, 4.5, -3.5), (-12, 7.5, -3.5), (-16.5, 4.5, 5.5), (-7.5, 4.5, 5.5), (-12, 7.5, 5.5))]
    for q in ((0, 2, 5, 3), (1, 4, 5, 2)):
        bm.faces.new([r[i] for i in q])
    bm.faces.new([r[0], r[1], r[2]])
    bm.faces.new([r[3], r[5], r[4]])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    b.merge(bm, "blue", tag_of=lambda c, n, f: "wall" if abs(n.z) > 0.9 else "blue")
    bm.free()
    # A field fence round the yard.
    for k in range(12):
        a = 2 * math.pi * k / 12
        b.box((22 * math.cos(a) - 0.15, 0, 18 * math.sin(a) - 0.15), (22 * math.cos(a) + 0.15, 1.6, 18 * math.sin(a) + 0.15), "bark")
    finish(b, "farm", reach=5, strength=0.5)


def street_light():
    common.reset()
    b = common.Builder()
    # Tall double lamps lining the city's avenues; the heads glow at night.
    b.lathe([(0.5, 0.0), (0.35, 0.6), (0.22, 0.8), (0.16, 14.0)], 6, "metal", axis="y", smooth=False)
    for s in (-1, 1):
        b.box((min(0, s * 3.2), 13.8, -0.12), (max(0, s * 3.2), 14.1, 0.12), "metal")
        b.box((s * 3.2 - 0.6, 13.4, -0.4), (s * 3.2 + 0.6, 13.9, 0.4), "lamp")
    finish(b, "street_light", reach=1.5)


PIECES = {"palm": palm, "boat": boat, "rock_arch": rock_arch, "boulder": boulder, "pine": pine, "tree": tree,
          "farm": farm, "street_light": street_light}
only = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
chosen = [k for k in PIECES if not only or k in only]
for k in chosen:
    PIECES[k]()
if chosen:
    PAL.save("textures/dressing.png")
