# The pieces along the course: the coin, the hammer's head, handle and pivot
# frame, the laser gate's emitters. One palette (textures/props.png) colours
# them all; occlusion is baked into the vertex colours.
#
#   blender --background --python tools/art/props.py [-- coin hammer laser]
import math
import os
import sys

import bmesh
from mathutils import Matrix, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
from common import G, hexrgb  # noqa: E402


def palette():
    p = common.Palette()
    # Gold that reads as metal: a bright band and a dark one, picked by the
    # way a face looks (see Builder.to_object's gradient).
    p.add("gold", hexrgb(0xfff0a0), hexrgb(0x9a6a10))
    p.add("gold_dark", hexrgb(0xc8901c))
    p.add("steel", hexrgb(0xd8dce4), hexrgb(0x4a505a))
    p.add("iron", hexrgb(0x34383e))
    p.add("hazard", hexrgb(0xf2c012))
    p.add("black", hexrgb(0x18181a))
    p.add("red", hexrgb(0xd42a1c))
    p.add("lens", hexrgb(0xff3020, 0.0))   # glows
    p.add("lamp", hexrgb(0xffb020, 0.0))   # glows
    p.add("wood", hexrgb(0x8a5a2e))
    return p


PAL = palette()


def coin():
    """0.9 m across, 0.12 m thick, its faces towards +-z: a bevelled rim
    standing proud of a dished face with a raised star in the middle."""
    common.reset()
    b = common.Builder()
    r, hw = 0.45, 0.06
    # Rim and faces in one profile, turned about z: edge bevels, the rim's
    # lip, the dish, the boss in the middle.
    prof = [(0.0, hw - 0.02), (0.16, hw - 0.02), (0.3, hw - 0.035), (0.36, hw - 0.03), (0.38, hw), (0.43, hw),
            (r, hw - 0.02), (r, -hw + 0.02), (0.43, -hw), (0.38, -hw), (0.36, -hw + 0.03), (0.3, -hw + 0.035),
            (0.16, -hw + 0.02), (0.0, -hw + 0.02)]
    bm = bmesh.new()
    segs = 12
    rings = []
    for i in range(segs):
        a = 2 * math.pi * i / segs
        rings.append([bm.verts.new(G(rr * math.cos(a), rr * math.sin(a), z)) for rr, z in prof])
    for i in range(segs):
        p, q = rings[i], rings[(i + 1) % segs]
        for k in range(len(prof) - 1):
            quad = [p[k], q[k], q[k + 1], p[k + 1]]
            f = bm.faces.new(quad) if p[k].co != q[k].co else None
            if f:
                f.smooth = True
    bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    b.merge(bm, "gold", gradient=True,
            tag_of=lambda c, n, f: "gold_dark" if math.hypot(c.x, c.y) > 0.372 and abs(n.z) < 0.5 else "gold")
    bm.free()
    # A five-pointed star on each face.
    for s in (-1, 1):
        bm = bmesh.new()
        pts = []
        for k in range(10):
            a = math.pi / 2 + k * math.pi / 5
            rr = 0.2 if k % 2 == 0 else 0.085
            pts.append((rr * math.cos(a), rr * math.sin(a)))
        z0, z1 = s * (hw - 0.025), s * (hw + 0.004)
        lo = [bm.verts.new(G(x, y, z0)) for x, y in pts]
        hi = [bm.verts.new(G(x * 0.9, y * 0.9, z1)) for x, y in pts]
        centre = bm.verts.new(G(0, 0, z1 + s * 0.006))
        for k in range(10):
            bm.faces.new([lo[k], lo[(k + 1) % 10], hi[(k + 1) % 10], hi[k]])
            bm.faces.new([hi[k], hi[(k + 1) % 10], centre])
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        b.merge(bm, "gold", gradient=True)
        bm.free()
    for i, t in enumerate(b.tags):
        b.grad[i] = t == "gold"
    ob = b.to_object("coin", PAL, auto_smooth=math.radians(30))
    common.bake_occlusion(ob, reach=0.08, strength=0.5)
    common.export(ob, "meshes/coin.glb")


def rotated_box(b, centre, size, angle_about_z, tag, bevel=0.0):
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    sx, sy, sz = size
    bmesh.ops.scale(bm, vec=Vector((sx, sz, sy)), verts=bm.verts)
    if bevel:
        bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=1, affect="EDGES")
    # The game's z is Blender's -y: a turn about the game's z is one about Blender's y.
    bmesh.ops.transform(bm, matrix=Matrix.Rotation(angle_about_z, 4, "Y"), verts=bm.verts)
    bmesh.ops.translate(bm, vec=G(*centre), verts=bm.verts)
    b.merge(bm, tag)
    bm.free()


def hammer():
    """The head: a steel drum 2.4 m long on the x axis, 1.4 m across, with
    striped hazard bands and flat striking faces; the handle and the pivot
    frame it swings from."""
    common.reset()
    b = common.Builder()
    R, L = 0.66, 1.2
    prof = [(0.0, -L), (R - 0.12, -L), (R - 0.04, -L + 0.05), (R, -L + 0.14), (R, -L + 0.3), (R - 0.05, -L + 0.34),
            (R - 0.05, L - 0.34), (R, L - 0.3), (R, L - 0.14), (R - 0.04, L - 0.05), (R - 0.12, L), (0.0, L)]
    b.lathe(prof, 20, "steel", axis="x",
            tag_of=lambda c, n, f: "hazard" if abs(c.x) < L - 0.34 and (int((c.x + L) / 0.24) % 2 == 0)
            else ("iron" if abs(n.x) > 0.9 else "steel"))
    # The socket the handle enters.
    b.lathe([(0.0, 0.62), (0.24, 0.62), (0.24, 0.9), (0.18, 0.96), (0.0, 0.96)], 12, "iron", axis="y")
    for i, t in enumerate(b.tags):
        b.grad[i] = t == "steel"
    ob = b.to_object("hammer_head", PAL)
    common.bake_occlusion(ob, reach=0.5)
    common.export(ob, "meshes/hammer_head.glb")

    common.reset()
    b = common.Builder()
    # Handle: 6 m along y, centred, a steel tube with grip bands.
    b.lathe([(0.0, -3.0), (0.17, -3.0), (0.15, -2.9), (0.15, 2.9), (0.2, 2.95), (0.2, 3.0), (0.0, 3.0)], 12, "steel", axis="y",
            tag_of=lambda c, n, f: "black" if int((c.y + 3) / 0.5) % 4 == 0 else "steel")
    ob = b.to_object("hammer_handle", PAL)
    common.bake_occlusion(ob, reach=0.3)
    common.export(ob, "meshes/hammer_handle.glb")

    common.reset()
    b = common.Builder()
    # The frame at the top of the post: a yoke holding the pivot axle and
    # the seat of the warning lamp.
    b.box((-0.45, -0.5, -0.55), (0.45, -0.2, 0.55), "iron", bevel=0.04)
    for s in (-1, 1):
        b.box((-0.3, -0.25, s * 0.42 - 0.08), (0.3, 0.55, s * 0.42 + 0.08), "hazard", bevel=0.03)
    b.box((-0.12, -0.12, -0.6), (0.12, 0.12, 0.6), "steel", bevel=0.03)  # the axle
    b.box((-0.16, 0.55, -0.16), (0.16, 0.62, 0.16), "black")  # the warning lamp's seat
    ob = b.to_object("hammer_frame", PAL)
    common.bake_occlusion(ob, reach=0.4)
    common.export(ob, "meshes/hammer_frame.glb")


def laser():
    """Bolted to the inner side of each post of the laser gate (the post's
    foot is the origin, the road towards +x): a housing with a glowing lens
    at each beam's height (0.6, 1.2 and 1.8 m), cooling fins, and a cap
    with a warning lamp on the post's top."""
    common.reset()
    b = common.Builder()
    b.box((0.18, 0.25, -0.2), (0.4, 2.15, 0.2), "black", bevel=0.04)
    b.box((0.16, 0.2, -0.24), (0.3, 0.3, 0.24), "hazard", bevel=0.02)
    b.box((0.16, 2.1, -0.24), (0.3, 2.2, 0.24), "hazard", bevel=0.02)
    for y in (0.6, 1.2, 1.8):
        b.box((0.38, y - 0.14, -0.14), (0.46, y + 0.14, 0.14), "iron", bevel=0.02)
        b.lathe([(0.0, 0.46), (0.09, 0.46), (0.1, 0.49), (0.06, 0.52), (0.0, 0.53)], 14, "lens", axis="x", offset=(0, y, 0))
    for k in range(5):
        y = 0.8 + k * 0.18 if k < 3 else 1.4 + (k - 3) * 0.18
        b.box((0.17, y, -0.23), (0.36, y + 0.04, 0.23), "steel")
    b.lathe([(0.0, 2.6), (0.3, 2.6), (0.3, 2.7), (0.0, 2.7)], 14, "iron", axis="y")
    ob = b.to_object("laser_emitter", PAL)
    common.bake_occlusion(ob, reach=0.3)
    common.export(ob, "meshes/laser_emitter.glb")


def lamp():
    """The warning lamp hazards carry: an amber dome in a cage on a base,
    standing on y = 0. Drawn with a material of its own, whose emission the
    hazard's tell switches."""
    common.reset()
    b = common.Builder()
    b.lathe([(0.0, 0.0), (0.15, 0.0), (0.15, 0.05), (0.12, 0.06), (0.0, 0.06)], 14, "black", axis="y")
    b.lathe([(0.12, 0.06), (0.12, 0.2), (0.09, 0.27), (0.0, 0.3)], 14, "lamp", axis="y")
    for k in range(4):
        a = k * math.pi / 2
        b.box((0.125 * math.cos(a) - 0.012, 0.05, 0.125 * math.sin(a) - 0.012),
              (0.125 * math.cos(a) + 0.012, 0.24, 0.125 * math.sin(a) + 0.012), "black")
    ob = b.to_object("warning_lamp", PAL)
    common.bake_occlusion(ob, reach=0.1, strength=0.4)
    common.export(ob, "meshes/warning_lamp.glb")


only = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
if not only or "coin" in only:
    coin()
if not only or "hammer" in only:
    hammer()
if not only or "laser" in only:
    laser()
if not only or "hammer" in only or "laser" in only:
    lamp()
if not only or any(k in only for k in ("coin", "hammer", "laser")):
    PAL.save("textures/props.png")
