# Shared by the art scripts: building meshes in the game's axes, the palette
# textures the models are coloured from, occlusion baked into vertex
# colours, and the glTF export.
#
# The game's axes are x right, y up, z forward; Blender's are z up with the
# front towards -y. G() carries a game point into Blender, so a script
# thinks in the game's metres and the exporter's +y-up conversion brings it
# back out facing +z.
import math
import os
import random

import bpy
import bmesh
from mathutils import Vector
from mathutils.bvhtree import BVHTree

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content"))


def G(x, y, z):
    return Vector((-x, -z, y))


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)


def hexrgb(h, a=1.0):
    return ((h >> 16 & 255) / 255.0, (h >> 8 & 255) / 255.0, (h & 255) / 255.0, a)


def mix(c, d, t):
    return tuple(c[i] + (d[i] - c[i]) * t for i in range(4))


class Palette:
    """A 64x64 texture of 16x16 swatches; a face's material picks its swatch.
    Alpha 0 marks what glows at night (the materials' glow mask). A swatch
    may be a vertical gradient (glass that is sky above and dark below)."""

    SIZE = 64
    CELL = 16

    def __init__(self):
        self.swatches = []  # (top rgba, bottom rgba)
        self.index = {}

    def add(self, name, top, bottom=None):
        self.index[name] = len(self.swatches)
        self.swatches.append((top, bottom or top))
        return self.index[name]

    def uv(self, name, t=0.5):
        """Texture coordinates of a swatch; t runs 0 (bottom) to 1 (top)."""
        i = self.index[name]
        cx, cy = i % 4, i // 4
        u = (cx * self.CELL + self.CELL * 0.5) / self.SIZE
        # glTF's v counts down from the top row of the image.
        row_top = cy * self.CELL + 2
        row_bottom = cy * self.CELL + self.CELL - 2
        v = (row_bottom + (row_top - row_bottom) * t) / self.SIZE
        return (u, 1.0 - v)  # Blender's v counts up; the exporter flips it

    def save(self, rel):
        img = bpy.data.images.new("palette", self.SIZE, self.SIZE, alpha=True)
        px = [0.0] * (self.SIZE * self.SIZE * 4)
        for i, (top, bottom) in enumerate(self.swatches):
            cx, cy = i % 4, i // 4
            for y in range(self.CELL):
                t = 1.0 - (y - 2) / (self.CELL - 5) if self.CELL > 5 else 0.5
                t = min(1.0, max(0.0, t))
                c = mix(bottom, top, t)
                for x in range(self.CELL):
                    X, Y = cx * self.CELL + x, cy * self.CELL + y
                    row = self.SIZE - 1 - Y  # Blender's pixel rows run bottom-up
                    o = (row * self.SIZE + X) * 4
                    px[o:o + 4] = list(c)
        img.pixels = px
        img.filepath_raw = os.path.join(CONTENT, rel)
        img.file_format = "PNG"
        img.alpha_mode = "STRAIGHT"
        img.save()
        bpy.data.images.remove(img)


class Builder:
    """Collects faces, each tagged with a swatch name, into one bmesh."""

    def __init__(self):
        self.bm = bmesh.new()
        self.tags = []  # swatch per face, in face order
        self.grad = []  # whether the swatch is read as a gradient by height

    def face(self, pts, tag, gradient=False):
        vs = [self.bm.verts.new(p) for p in pts]
        f = self.bm.faces.new(vs)
        self.tags.append(tag)
        self.grad.append(gradient)
        return f

    def box(self, lo, hi, tag, bevel=0.0):
        """An axis-aligned box in game coordinates, optionally with bevelled edges."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        c = [G(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
        quads = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
        bm = bmesh.new()
        vs = [bm.verts.new(p) for p in c]
        for q in quads:
            bm.faces.new([vs[i] for i in q])
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        if bevel > 0:
            bmesh.ops.bevel(bm, geom=list(bm.edges), offset=bevel, segments=1, affect="EDGES", profile=0.5)
        self.merge(bm, tag)
        bm.free()

    def merge(self, other, tag, gradient=False, tag_of=None):
        """Copies another bmesh's faces in; tag_of(face centre in game axes, normal, face) may pick a swatch per face."""
        vmap = {v: self.bm.verts.new(v.co) for v in other.verts}
        for f in other.faces:
            try:
                nf = self.bm.faces.new([vmap[v] for v in f.verts])
            except ValueError:
                continue
            c = f.calc_center_median()
            gc = Vector((-c.x, c.z, -c.y))
            n = f.normal
            gn = Vector((-n.x, n.z, -n.y))
            self.tags.append(tag_of(gc, gn, f) if tag_of else tag)
            self.grad.append(gradient)
            nf.smooth = f.smooth

    def lathe(self, profile, segments, tag, axis="x", smooth=True, tag_of=None, offset=(0, 0, 0)):
        """Turns a (radius, along-axis) profile about the game's x (or y) axis through `offset`."""
        bm = bmesh.new()
        rings = []
        for i in range(segments):
            a = 2 * math.pi * i / segments
            ring = []
            for r, x in profile:
                ox, oy, oz = offset
                if axis == "x":
                    ring.append(bm.verts.new(G(ox + x, oy + r * math.cos(a), oz + r * math.sin(a))))
                else:  # about y
                    ring.append(bm.verts.new(G(ox + r * math.cos(a), oy + x, oz + r * math.sin(a))))
            rings.append(ring)
        for i in range(segments):
            a, b = rings[i], rings[(i + 1) % segments]
            for k in range(len(profile) - 1):
                quad = [a[k], b[k], b[k + 1], a[k + 1]]
                if len({id(v) for v in quad}) == 4:
                    f = bm.faces.new(quad)
                    f.smooth = smooth
        bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        self.merge(bm, tag, tag_of=tag_of)
        bm.free()

    def orient_faces(self, rays=24, reach=1.5):
        """Turns every face to look out of the model. recalc_face_normals
        guesses per island and fails on what booleans leave behind; here a
        face whose back sees more open sky than its front is turned over."""
        bmesh.ops.recalc_face_normals(self.bm, faces=self.bm.faces)
        self.bm.normal_update()
        tree = BVHTree.FromBMesh(self.bm)
        dirs = hemisphere(rays, seed=7)
        flip = []
        for f in self.bm.faces:
            c, n = f.calc_center_median(), f.normal
            if n.length < 0.5:
                continue
            front = openness(tree, c, n, dirs, reach)
            back = openness(tree, c, -n, dirs, reach)
            if back > front + 0.2:
                flip.append(f)
        bmesh.ops.reverse_faces(self.bm, faces=flip)
        self.bm.normal_update()

    def to_object(self, name, palette, auto_smooth=math.radians(35)):
        self.orient_faces()
        me = bpy.data.meshes.new(name)
        uv = self.bm.loops.layers.uv.new("UVMap")
        for f, tag, grad in zip(self.bm.faces, self.tags, self.grad):
            for loop in f.loops:
                t = 0.5
                if grad:
                    # Glass facing up shows the sky, glass facing sideways the
                    # horizon's darker band: a reflection without a probe.
                    t = max(0.0, min(1.0, 0.5 + 0.5 * (f.normal.z * 1.2 + (loop.vert.co.z - 1.0) * 0.6)))
                loop[uv].uv = palette.uv(tag, t)
        self.bm.to_mesh(me)
        self.bm.free()
        me.use_auto_smooth = True
        me.auto_smooth_angle = auto_smooth
        ob = bpy.data.objects.new(name, me)
        bpy.context.scene.collection.objects.link(ob)
        return ob


def hemisphere(rays, seed):
    """Fixed-seed cosine-weighted directions round +z."""
    rng = random.Random(seed)
    dirs = []
    for _ in range(rays):
        u, v = rng.random(), rng.random()
        r, a = math.sqrt(u), 2 * math.pi * v
        dirs.append(Vector((r * math.cos(a), r * math.sin(a), math.sqrt(max(0.0, 1 - u)))))
    return dirs


def openness(tree, co, n, dirs, reach):
    """The share of rays round n from co that escape within reach (hits nearer count more)."""
    t = n.orthogonal().normalized()
    b = n.cross(t)
    origin = co + n * 0.004
    hit = 0.0
    for d in dirs:
        w = t * d.x + b * d.y + n * d.z
        loc, _, _, dist = tree.ray_cast(origin, w, reach)
        if loc is not None:
            hit += 1.0 - 0.5 * dist / reach
    return 1.0 - hit / len(dirs)


def bake_occlusion(ob, rays=48, reach=0.7, strength=0.7, seed=1):
    """Ambient occlusion into the mesh's vertex colours: the share of a
    hemisphere of rays round each vertex's normal that hit the model within
    `reach` metres. Our own fixed-seed rays, so the files come out the same
    on every run. One value per vertex, not per face corner: the exporter
    of Blender 3.4 reads corner colours by vertex index and scrambles them."""
    me = ob.data
    bm = bmesh.new()
    bm.from_mesh(me)
    tree = BVHTree.FromBMesh(bm)
    bm.free()
    dirs = hemisphere(rays, seed)
    attr = me.color_attributes.new(name="Col", type="FLOAT_COLOR", domain="POINT")
    me.color_attributes.active_color = attr
    me.color_attributes.render_color_index = me.color_attributes.find("Col")
    for v in me.vertices:
        n = Vector(v.normal)
        ao = 1.0 - strength * (1.0 - openness(tree, v.co, n, dirs, reach)) if n.length > 0.5 else 1.0
        attr.data[v.index].color = (ao, ao, ao, 1.0)


def export(ob, rel):
    for o in bpy.context.scene.objects:
        o.select_set(o == ob)
    bpy.context.view_layer.objects.active = ob
    path = os.path.join(CONTENT, rel)
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", use_selection=True, export_apply=True,
                              export_colors=True, export_normals=True, export_texcoords=True,
                              export_materials="NONE", export_yup=True, export_extras=False)
    print("art: wrote", rel, os.path.getsize(path), "bytes")
