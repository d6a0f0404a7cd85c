# The eight cars and their shared wheel: bodies lofted from sections, rounded
# by subdivision, wheel arches cut by booleans, a greenhouse of glass with
# painted pillars and roof, lights, bumpers and a livery each; occlusion
# baked into the vertex colours. Every body stands on y = 0 with its
# footprint centred and its nose towards +z, axles 1.35 m either side of the
# middle, as the vehicles' wheel colliders expect.
#
#   blender --background --python tools/art/vehicles.py
import math
import os
import sys

import bpy
import bmesh
from mathutils import Matrix, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
from common import G, hexrgb, mix  # noqa: E402

AXLE_Z = 1.35
AXLE_Y = 0.36   # where the wheel's centre sits with the car at rest
ARCH_R = 0.47   # wheel arch radius: the 0.72 m wheel and room to travel

# name, paint, stripe, length, width, clearance, belt, nose drop, tail drop,
# roof, cabin front, cabin back, roof front, roof back, roof narrowing,
# extras, livery
CARS = [
    ("car_0", 0xd0221c, 0xf2f2f2, 4.0, 1.8, 0.34, 0.98, 0.12, 0.02, 1.5, 0.75, -1.6, 0.35, -1.45, 0.16, {"spoiler"}, "side_band"),
    ("car_1", 0x1f5fd0, 0xf0c020, 4.2, 1.8, 0.32, 0.95, 0.18, 0.08, 1.42, 0.55, -0.95, 0.05, -0.6, 0.2, {"spoiler"}, "twin_stripes"),
    ("car_2", 0xf2b705, 0x111111, 4.5, 1.95, 0.26, 0.78, 0.3, 0.05, 1.18, 0.35, -0.7, -0.15, -0.45, 0.25, {"spoiler", "wing"}, "dark_lower"),
    ("car_3", 0x4a6b2a, 0xd9c48a, 4.3, 1.9, 0.55, 1.25, 0.05, 0.0, 1.95, 0.95, -1.85, 0.75, -1.8, 0.08, {"bullbar", "rooflights", "spare"}, "two_tone"),
    ("car_4", 0x101418, 0xe03a1a, 4.7, 1.9, 0.3, 0.92, 0.1, 0.06, 1.36, 0.4, -1.2, 0.0, -0.95, 0.22, {"spoiler", "scoop"}, "wide_stripes"),
    ("car_5", 0x4cc4b0, 0xffffff, 3.5, 1.68, 0.3, 0.95, 0.2, 0.1, 1.55, 0.85, -1.3, 0.5, -1.2, 0.18, set(), "white_roof"),
    ("car_6", 0xb8401a, 0xe8e0d0, 4.8, 1.92, 0.45, 1.1, 0.08, 0.0, 1.8, 0.95, -0.2, 0.75, -0.15, 0.1, {"bullbar", "bed"}, "flank_band"),
    ("car_7", 0xeeeeee, 0x1b3fa0, 4.1, 1.82, 0.36, 0.98, 0.14, 0.04, 1.46, 0.6, -1.45, 0.25, -1.35, 0.18, {"spoiler", "wing", "rooflights"}, "rally_sweep"),
]


def palette_for(paint, stripe):
    p = common.Palette()
    p.add("paint", hexrgb(paint))
    p.add("paint_dark", mix(hexrgb(paint), (0, 0, 0, 1), 0.45))
    # Glass: the sky above, a dark interior below it (see Builder.to_object).
    p.add("glass", hexrgb(0xa8cdf0), hexrgb(0x121a24))
    p.add("headlight", hexrgb(0xfff4d0, 0.0))
    p.add("taillight", hexrgb(0xe01010, 0.0))
    p.add("trim", hexrgb(0x16171a))
    p.add("chrome", hexrgb(0xd0d4da))
    p.add("under", hexrgb(0x1e1e20))
    p.add("rim", hexrgb(0xb8bcc4))
    p.add("stripe", hexrgb(stripe))
    p.add("tyre", hexrgb(0x101012))
    p.add("indicator", hexrgb(0xffa020, 0.0))
    p.add("plate", hexrgb(0xf4f0e0))
    return p


def section_ring(bm, z, lo, top, w):
    """One cross-section of the lower body at z: a rounded box outline."""
    pts = [(0.0, lo), (w - 0.12, lo), (w - 0.02, lo + 0.1), (w, lo + (top - lo) * 0.45),
           (w - 0.03, top - 0.08), (w - 0.14, top), (0.0, top)]
    ring = [(-x, y) for x, y in reversed(pts[1:-1])]
    ring = [pts[0]] + [(x, y) for x, y in pts[1:-1]] + [pts[-1]] + [(-x, y) for x, y in reversed(pts[1:-1])]
    return [bm.verts.new(G(x, y, z)) for x, y in ring]


def loft(bm, rings, cap=True):
    n = len(rings[0])
    for a, b in zip(rings, rings[1:]):
        for k in range(n):
            bm.faces.new([a[k], a[(k + 1) % n], b[(k + 1) % n], b[k]])
    if cap:
        bm.faces.new(list(reversed(rings[0])))
        bm.faces.new(rings[-1])


def apply_modifiers(ob):
    bpy.context.view_layer.objects.active = ob
    for m in list(ob.modifiers):
        bpy.ops.object.modifier_apply(modifier=m.name)


def new_object(name, bm):
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    ob = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(ob)
    return ob


def object_bmesh(ob):
    bm = bmesh.new()
    bm.from_mesh(ob.data)
    bm.normal_update()
    return bm


def livery_rule(kind, L, W, lo, belt):
    """Which swatch a face of the lower body takes, from its centre and normal (game axes)."""
    def rule(c, n, f=None):
        side = abs(n.x) > 0.6
        top = n.y > 0.55
        if n.y < -0.6 or c.y < lo + 0.03:
            return "under"
        if kind == "side_band" and side and belt - 0.3 < c.y < belt - 0.2:
            return "stripe"
        if kind == "twin_stripes" and top and 0.12 < abs(c.x) < 0.3:
            return "stripe"
        if kind == "wide_stripes" and top and abs(c.x) < 0.34 and not abs(c.x) < 0.08:
            return "stripe"
        if kind == "dark_lower" and c.y < lo + 0.2:
            return "stripe"
        if kind == "dark_lower" and top and c.z > L - 1.2 and abs(c.x) < 0.25:
            return "stripe"
        if kind == "two_tone" and c.y < lo + (belt - lo) * 0.42:
            return "stripe"
        if kind == "white_roof" and c.y < lo + 0.16:
            return "stripe"
        if kind == "flank_band" and side and lo + 0.2 < c.y < lo + 0.34:
            return "stripe"
        if kind == "rally_sweep" and side and c.y < lo + 0.15 + (c.z + L) * 0.14 and c.y > lo + 0.02 + (c.z + L) * 0.1:
            return "stripe"
        if kind == "rally_sweep" and top and abs(c.x) < 0.18 and c.z > 0:
            return "stripe"
        return "paint"
    return rule


def obox(b, centre, size, rot, tag, bevel=0.0):
    """A box turned by `rot` (a Blender matrix) about its centre, in game axes."""
    bm = bmesh.new()
    bmesh.ops.create_cube(bm, size=1.0)
    sx, sy, sz = size
    # The cube is made in Blender's axes: size it in game axes first.
    bmesh.ops.scale(bm, vec=Vector((sx, sz, sy)), verts=bm.verts)
    if bevel > 0:
        bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=2, affect="EDGES", profile=0.5)
    bmesh.ops.transform(bm, matrix=rot, verts=bm.verts)
    bmesh.ops.translate(bm, vec=G(*centre), verts=bm.verts)
    b.merge(bm, tag)
    bm.free()


def make_car(design):
    (name, paint, stripe, length, width, lo, belt, nose_drop, tail_drop, roof, cab_f, cab_b, roof_f, roof_b,
     roof_narrow, extras, livery) = design
    common.reset()
    pal = palette_for(paint, stripe)
    L, W = length * 0.5, width * 0.5
    b = common.Builder()

    # Lower body: sections along the car, rounded by a level of subdivision.
    bm = bmesh.new()
    stations = [(-L, lo + 0.08, belt - tail_drop - 0.04, W - 0.1), (-L + 0.12, lo + 0.02, belt - tail_drop, W - 0.03),
                (-L + 0.45, lo, belt, W), (-AXLE_Z, lo, belt, W), (0.0, lo, belt - nose_drop * 0.1, W),
                (AXLE_Z, lo, belt - nose_drop * 0.45, W), (L - 0.4, lo, belt - nose_drop * 0.75, W - 0.01),
                (L - 0.1, lo + 0.04, belt - nose_drop - 0.04, W - 0.06), (L, lo + 0.1, belt - nose_drop - 0.12, W - 0.16)]
    loft(bm, [section_ring(bm, z, y0, y1, w) for z, y0, y1, w in stations])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    body = new_object(name + "_body", bm)
    body.modifiers.new("round", "SUBSURF").levels = 1
    # Arches: cylinders across the car at each axle, cut out of the body.
    cutters = []
    for z in (AXLE_Z, -AXLE_Z):
        bpy.ops.mesh.primitive_cylinder_add(vertices=28, radius=ARCH_R, depth=width + 0.6, location=G(0, AXLE_Y, z),
                                            rotation=(0, math.pi / 2, 0))
        cutters.append(bpy.context.active_object)
    for c in cutters:
        m = body.modifiers.new("arch", "BOOLEAN")
        m.operation = "DIFFERENCE"
        m.solver = "EXACT"
        m.object = c
    apply_modifiers(body)
    for c in cutters:
        bpy.data.objects.remove(c)
    rule = livery_rule(livery, L, W, lo, belt)

    def body_tag(c, n, f):
        # The cut faces inside the arches are the dark liners.
        for z in (AXLE_Z, -AXLE_Z):
            if math.hypot(c.y - AXLE_Y, c.z - z) < ARCH_R + 0.015 and abs(n.x) < 0.5:
                return "under"
        return rule(c, n)

    bm = object_bmesh(body)
    for f in bm.faces:
        f.smooth = True
    b.merge(bm, "paint", tag_of=body_tag)
    bm.free()
    bpy.data.objects.remove(body)

    # Greenhouse: a bevelled cabin; faces looking up are the painted roof,
    # the bevels at its corners the painted pillars, the rest glass.
    bm = bmesh.new()
    bw, rw = W - 0.07, W - roof_narrow
    y0 = belt - 0.04
    rings = []
    mid = (roof_f + roof_b) * 0.5
    for z, top, w_top in ((cab_b, y0 + 0.02, bw), (roof_b, roof, rw), (mid, roof, rw), (roof_f, roof, rw), (cab_f, y0 + 0.02, bw)):
        yb = y0
        rings.append([bm.verts.new(G(x, y, z)) for x, y in ((-bw, yb), (bw, yb), (w_top, top), (-w_top, top))])
    loft(bm, rings)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    pillars = set(bmesh.ops.bevel(bm, geom=list(bm.edges), offset=0.05, segments=2, affect="EDGES", profile=0.6)["faces"])
    bm.normal_update()

    def cabin_tag(c, n, f):
        if c.y < y0 + 0.015:
            return "trim"
        if n.y > 0.8 and c.y > roof - 0.06:
            return "stripe" if livery == "white_roof" else ("stripe" if livery in ("twin_stripes", "wide_stripes") and 0.12 < abs(c.x) < 0.32 else "paint")
        if f in pillars:
            return "paint"
        return "glass"

    b.merge(bm, "glass", tag_of=cabin_tag)
    bm.free()
    # The glass faces read the gradient swatch by height.
    for i, t in enumerate(b.tags):
        if t == "glass":
            b.grad[i] = True

    # The middle pillars: painted strips just proud of the side glass.
    if roof_f - roof_b > 0.5:
        for s in (-1, 1):
            e = 0.008
            b.face([G(s * (bw + e), y0 + 0.03, mid - 0.05), G(s * (bw + e), y0 + 0.03, mid + 0.05),
                    G(s * (rw + e), roof - 0.03, mid + 0.05), G(s * (rw + e), roof - 0.03, mid - 0.05)], "paint")

    # Lights, grille, bumpers, plates, mirrors.
    ny = belt - nose_drop - 0.2
    ty = belt - tail_drop - 0.16
    for s in (-1, 1):
        b.box((s * (W - 0.42) - 0.2, ny - 0.06, L - 0.2), (s * (W - 0.42) + 0.2, ny + 0.06, L + 0.0), "headlight", bevel=0.02)
        b.box((s * (W - 0.12) - 0.05, ny - 0.04, L - 0.35), (s * (W - 0.12) + 0.05, ny + 0.02, L - 0.12), "indicator", bevel=0.01)
        b.box((s * (W - 0.36) - 0.22, ty - 0.06, -L - 0.01), (s * (W - 0.36) + 0.22, ty + 0.06, -L + 0.16), "taillight", bevel=0.02)
        # Mirrors on the doors, just ahead of the screen.
        b.box((s * (W + 0.03) - 0.07, belt + 0.02, cab_f - 0.18), (s * (W + 0.03) + 0.07, belt + 0.13, cab_f - 0.04), "paint", bevel=0.02)
    b.box((-0.42, lo + 0.16, L - 0.12), (0.42, ny - 0.08, L + 0.02), "trim", bevel=0.02)
    b.box((-W + 0.06, lo - 0.02, L - 0.22), (W - 0.06, lo + 0.14, L + 0.06), "trim", bevel=0.04)
    b.box((-W + 0.06, lo - 0.02, -L - 0.06), (W - 0.06, lo + 0.14, -L + 0.22), "trim", bevel=0.04)
    b.box((-0.26, ty - 0.32, -L - 0.08), (0.26, ty - 0.2, -L - 0.04), "plate", bevel=0.005)
    for s in (-1, 1):  # side skirts between the arches
        b.box((s * (W - 0.01) - 0.03, lo - 0.02, -AXLE_Z + ARCH_R + 0.05), (s * (W - 0.01) + 0.03, lo + 0.08, AXLE_Z - ARCH_R - 0.05), "trim", bevel=0.01)
    # Exhausts under the tail.
    for s in (-1, 1):
        b.box((s * 0.5 - 0.05, lo + 0.02, -L - 0.12), (s * 0.5 + 0.05, lo + 0.1, -L + 0.1), "chrome", bevel=0.02)

    if "spoiler" in extras:
        y = belt + (0.32 if "wing" in extras else 0.08)
        z = -L + 0.25
        tag = "stripe" if livery in ("twin_stripes", "wide_stripes", "rally_sweep", "dark_lower") else "trim"
        b.box((-W + 0.08, y, z - 0.24), (W - 0.08, y + 0.05, z + 0.12), tag, bevel=0.015)
        for s in (-1, 1):
            b.box((s * 0.6 - 0.04, belt - tail_drop - 0.04, z - 0.1), (s * 0.6 + 0.04, y, z + 0.02), "trim", bevel=0.01)
            if "wing" in extras:
                b.box((s * (W - 0.08) - 0.02, y - 0.12, z - 0.26), (s * (W - 0.08) + 0.02, y + 0.1, z + 0.14), tag)
    if "scoop" in extras:
        top = belt - nose_drop * 0.45
        b.box((-0.3, top - 0.02, AXLE_Z - 0.6), (0.3, top + 0.1, AXLE_Z + 0.1), "trim", bevel=0.04)
    if "bullbar" in extras:
        for s in (-1, 1):
            b.box((s * 0.55 - 0.04, lo, L + 0.04), (s * 0.55 + 0.04, belt - 0.02, L + 0.14), "chrome", bevel=0.02)
        b.box((-0.62, belt - 0.14, L + 0.04), (0.62, belt - 0.06, L + 0.14), "chrome", bevel=0.02)
        b.box((-0.62, lo + 0.18, L + 0.04), (0.62, lo + 0.26, L + 0.14), "chrome", bevel=0.02)
    if "rooflights" in extras:
        rw2 = W - roof_narrow
        b.box((-rw2 + 0.1, roof, roof_f - 0.28), (rw2 - 0.1, roof + 0.06, roof_f - 0.1), "trim", bevel=0.01)
        for i in range(4):
            x = -rw2 + 0.25 + i * (2 * rw2 - 0.5) / 3.0
            b.box((x - 0.09, roof + 0.06, roof_f - 0.16), (x + 0.09, roof + 0.2, roof_f - 0.1), "headlight", bevel=0.015)
    if "spare" in extras:
        b.box((-0.3, ty - 0.15, -L - 0.24), (0.3, ty + 0.45, -L - 0.02), "tyre", bevel=0.1)
    if "bed" in extras:
        z0, z1, yb, yt = -L + 0.15, cab_b - 0.05, belt - 0.06, belt + 0.14
        b.box((-W + 0.05, yb, z0), (W - 0.05, yb + 0.03, z1), "under")
        for s in (-1, 1):
            b.box((s * (W - 0.05) - 0.04, yb, z0), (s * (W - 0.05) + 0.04, yt, z1), "paint", bevel=0.02)
        b.box((-W + 0.05, yb, z0), (W - 0.05, yt, z0 + 0.06), "paint", bevel=0.02)
        b.box((-W + 0.2, yt + 0.1, z1 - 0.05), (W - 0.2, yt + 0.14, z1), "chrome", bevel=0.01)

    ob = b.to_object(name, pal)
    common.bake_occlusion(ob)
    common.export(ob, "meshes/%s.glb" % name)
    pal.save("textures/%s.png" % name)


def make_wheel():
    """1 m across on the x axis, 0.35 m wide: a tyre with a rounded shoulder
    and tread blocks, a dished rim with five spokes, a hub and nut caps. The
    spokes are what shows the wheel turning."""
    common.reset()
    pal = common.Palette()
    pal.add("tyre", hexrgb(0x141416))
    pal.add("wall", hexrgb(0x202024))
    pal.add("rim", hexrgb(0xc4c8d0))
    pal.add("dish", hexrgb(0x5a5e66))
    pal.add("chrome", hexrgb(0xe8ecf2))
    pal.add("brake", hexrgb(0xc02818))
    b = common.Builder()
    segs = 16
    hw = 0.175
    # Tread blocks: every other segment of the tread stands a little proud.
    bm = bmesh.new()
    prof = [(0.34, -hw + 0.02), (0.44, -hw), (0.485, -hw + 0.01), (0.5, -hw + 0.045), (0.5, hw - 0.045), (0.485, hw - 0.01), (0.44, hw), (0.34, hw - 0.02)]
    rings = []
    for i in range(segs * 2):
        a = 2 * math.pi * i / (segs * 2)
        k = 1.0 if (i // 2) % 2 == 0 else 0.975
        ring = []
        for j, (r, x) in enumerate(prof):
            rr = r * (k if 2 <= j <= 5 else 1.0)
            ring.append(bm.verts.new(G(x, rr * math.cos(a), rr * math.sin(a))))
        rings.append(ring)
    for i in range(len(rings)):
        p, q = rings[i], rings[(i + 1) % len(rings)]
        for j in range(len(prof) - 1):
            f = bm.faces.new([p[j], q[j], q[j + 1], p[j + 1]])
            f.smooth = True
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    b.merge(bm, "tyre", tag_of=lambda c, n, f: "tyre" if math.hypot(c.y, c.z) > 0.47 else "wall")
    bm.free()
    # The rim: a barrel inside the tyre and a dish each side.
    for s in (-1, 1):
        b.lathe([(0.34, s * (hw - 0.02)), (0.335, s * (hw - 0.035)), (0.3, s * (hw - 0.05)), (0.12, s * (hw - 0.11)), (0.0, s * (hw - 0.11))],
                segs, "dish")
        # Five spokes from hub to rim, standing proud of the dish.
        for k in range(5):
            a = 2 * math.pi * k / 5
            rot = Matrix.Rotation(-a, 4, Vector((1, 0, 0)))
            centre = (s * (hw - 0.06), 0.2 * math.cos(a), 0.2 * math.sin(a))
            bm = bmesh.new()
            bmesh.ops.create_cube(bm, size=1.0)
            # A spoke along the game's radial direction: long in local y.
            bmesh.ops.scale(bm, vec=Vector((0.05, 0.07, 0.3)), verts=bm.verts)
            bmesh.ops.bevel(bm, geom=list(bm.edges), offset=0.012, segments=1, affect="EDGES")
            bmesh.ops.transform(bm, matrix=rot, verts=bm.verts)
            bmesh.ops.translate(bm, vec=G(*centre), verts=bm.verts)
            b.merge(bm, "rim")
            bm.free()
        b.lathe([(0.0, s * (hw - 0.02)), (0.08, s * (hw - 0.03)), (0.1, s * (hw - 0.06)), (0.1, s * (hw - 0.1))], 16, "chrome")
    # A brake disc and calliper glimpsed behind the spokes.
    b.lathe([(0.27, -0.04), (0.27, 0.04)], segs, "dish", smooth=False)
    b.box((-0.05, 0.2, -0.08), (0.05, 0.3, 0.08), "brake", bevel=0.01)
    ob = b.to_object("wheel", pal, auto_smooth=math.radians(40))
    common.bake_occlusion(ob, reach=0.25)
    common.export(ob, "meshes/wheel.glb")
    pal.save("textures/wheel.png")


only = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
for design in CARS:
    if not only or design[0] in only:
        make_car(design)
if not only or "wheel" in only:
    make_wheel()
