# The cabinet front right of the panel: a perforated steel grille in a
# tolex-covered frame with piping, and a 12-inch speaker behind it.
#   blender -b --python grille_scene.py -- OUTDIR
# Writes OUTDIR/grille.png: the editor's columns 118..701, all 436 rows,
# at twice the size (1168 x 872), opaque.
import math
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_common as sc  # noqa: E402

OVERSAMPLE = 2
LEFT, RIGHT, HEIGHT = 118, 702, 436
SAMPLES = 48
# The grille opening inside the frame, in editor pixels (y down).
OPEN_L, OPEN_T, OPEN_R, OPEN_B = 134, 12, 690, 424
SPEAKER_X, SPEAKER_Y = 372.0, 218.0
HOLE_PITCH = 6.0


def Y(y):
    """Editor row (down) to scene y (up)."""
    return HEIGHT - y


def hole_mask(nodes, links, coords):
    """Staggered round holes: two rectangular lattices of period
    (pitch, pitch * sqrt 3), the second shifted by half a period each way.
    Returns a socket that is 1 on metal and 0 in a hole, with a rounded rim
    so the bump shows the punched edges."""
    period = (HOLE_PITCH, HOLE_PITCH * math.sqrt(3.0), 1.0)
    hole_r, edge = 0.37 * HOLE_PITCH, 0.06 * HOLE_PITCH

    def vmath(op, a, b=None):
        n = nodes.new("ShaderNodeVectorMath")
        n.operation = op
        for i, v in enumerate((a, b)):
            if v is None:
                continue
            if isinstance(v, tuple):
                n.inputs[i].default_value = v
            else:
                links.new(v, n.inputs[i])
        return n.outputs["Value"] if op == 'LENGTH' else n.outputs["Vector"]

    def lattice_distance(shift):
        p = vmath('SUBTRACT', coords, (shift[0] * period[0], shift[1] * period[1], 0.0))
        p = vmath('DIVIDE', p, period)
        p = vmath('ADD', p, (0.5, 0.5, 0.0))
        p = vmath('FRACTION', p)
        p = vmath('SUBTRACT', p, (0.5, 0.5, 0.0))
        p = vmath('MULTIPLY', p, (period[0], period[1], 0.0))
        return vmath('LENGTH', p)

    mn = nodes.new("ShaderNodeMath")
    mn.operation = 'MINIMUM'
    links.new(lattice_distance((0.0, 0.0)), mn.inputs[0])
    links.new(lattice_distance((0.5, 0.5)), mn.inputs[1])
    ramp = nodes.new("ShaderNodeMapRange")
    ramp.interpolation_type = 'SMOOTHSTEP'
    ramp.inputs["From Min"].default_value = hole_r
    ramp.inputs["From Max"].default_value = hole_r + edge
    links.new(mn.outputs[0], ramp.inputs["Value"])
    return ramp.outputs[0]


def grille_material():
    mat = bpy.data.materials.new("grille")
    mat.use_nodes = True
    nt = mat.node_tree
    nodes, links = nt.nodes, nt.links
    out = nodes["Material Output"]
    metal = nodes["Principled BSDF"]
    metal.inputs["Base Color"].default_value = (0.075, 0.075, 0.08, 1.0)
    metal.inputs["Metallic"].default_value = 0.6
    metal.inputs["Roughness"].default_value = 0.4
    hole = nodes.new("ShaderNodeBsdfTransparent")
    mix = nodes.new("ShaderNodeMixShader")

    coords = nodes.new("ShaderNodeTexCoord")
    mask = hole_mask(nodes, links, coords.outputs["Object"])

    # Powder coat: a fine grain in the bump.
    grain = nodes.new("ShaderNodeTexNoise")
    grain.inputs["Scale"].default_value = 1.3
    grain.inputs["Detail"].default_value = 6.0
    links.new(coords.outputs["Object"], grain.inputs["Vector"])
    height = nodes.new("ShaderNodeMath")
    height.operation = 'MULTIPLY_ADD'
    links.new(grain.outputs["Fac"], height.inputs[0])
    height.inputs[1].default_value = 0.08
    links.new(mask, height.inputs[2])
    bump = nodes.new("ShaderNodeBump")
    bump.inputs["Strength"].default_value = 0.8
    bump.inputs["Distance"].default_value = 0.6
    links.new(height.outputs[0], bump.inputs["Height"])
    links.new(bump.outputs[0], metal.inputs["Normal"])

    links.new(mask, mix.inputs[0])
    links.new(hole.outputs[0], mix.inputs[1])
    links.new(metal.outputs[0], mix.inputs[2])
    links.new(mix.outputs[0], out.inputs["Surface"])
    return mat


def tolex_material():
    mat = sc.principled("tolex", (0.014, 0.014, 0.015), roughness=0.55, specular=0.45)
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    coords = nt.nodes.new("ShaderNodeTexCoord")
    vor = nt.nodes.new("ShaderNodeTexVoronoi")
    vor.feature = 'SMOOTH_F1'
    vor.inputs["Scale"].default_value = 0.55
    nt.links.new(coords.outputs["Object"], vor.inputs["Vector"])
    bump = nt.nodes.new("ShaderNodeBump")
    bump.inputs["Strength"].default_value = 0.55
    bump.inputs["Distance"].default_value = 0.5
    nt.links.new(vor.outputs["Distance"], bump.inputs["Height"])
    nt.links.new(bump.outputs[0], bsdf.inputs["Normal"])
    return mat


def cone_material():
    """Pressed paper: dark grey with a faint radial fibre and ribs."""
    mat = sc.principled("cone", (0.05, 0.048, 0.045), roughness=0.85, specular=0.3)
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    coords = nt.nodes.new("ShaderNodeTexCoord")
    noise = nt.nodes.new("ShaderNodeTexNoise")
    noise.inputs["Scale"].default_value = 0.6
    noise.inputs["Detail"].default_value = 8.0
    nt.links.new(coords.outputs["Object"], noise.inputs["Vector"])
    bump = nt.nodes.new("ShaderNodeBump")
    bump.inputs["Strength"].default_value = 0.3
    nt.links.new(noise.outputs["Fac"], bump.inputs["Height"])
    nt.links.new(bump.outputs[0], bsdf.inputs["Normal"])
    return mat


def box(name, x0, y0, x1, y1, z0, z1, mat, bevel):
    bpy.ops.mesh.primitive_cube_add(size=1.0)
    obj = bpy.context.active_object
    obj.name = name
    obj.scale = (x1 - x0, y1 - y0, z1 - z0)
    obj.location = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    mod = obj.modifiers.new("bevel", 'BEVEL')
    mod.width = bevel
    mod.segments = 5
    mod.limit_method = 'NONE'
    for p in obj.data.polygons:
        p.use_smooth = True
    obj.data.use_auto_smooth = True
    sc.assign(obj, mat)
    return obj


def rounded_rect_points(x0, y0, x1, y1, r, per_corner=10):
    pts = []
    corners = [(x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180),
               (x1 - r, y0 + r, 270)]
    for cx, cy, a0 in corners:
        for k in range(per_corner + 1):
            a = math.radians(a0 + 90.0 * k / per_corner)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def build():
    scene = sc.reset_scene()
    sc.set_world(scene, 0.03)
    sc.add_key_light(scene, strength=2.6, angle_deg=6.0)
    sc.add_softbox(scene, strength=900000.0, size=1400.0, distance=1600.0)
    width = RIGHT - LEFT
    sc.setup_render(scene, width * OVERSAMPLE, HEIGHT * OVERSAMPLE, SAMPLES, transparent=False)
    sc.add_ortho_camera(scene, (LEFT + RIGHT) / 2.0, HEIGHT / 2.0, float(width))

    tolex = tolex_material()
    piping = sc.principled("piping", (0.62, 0.58, 0.48), roughness=0.3, clearcoat=0.5)
    basket = sc.principled("basket", (0.06, 0.06, 0.065), metallic=0.8, roughness=0.4)
    surround = sc.principled("surround", (0.012, 0.012, 0.012), roughness=0.45)
    cap = sc.principled("cap", (0.02, 0.02, 0.02), roughness=0.95, specular=0.2)
    baffle = sc.principled("baffle", (0.006, 0.006, 0.006), roughness=0.9)

    # The frame around the opening, standing 8 px proud of the grille: one
    # solid with the opening cut out. Four overlapping boxes would put two
    # faces in one plane at each corner, where every light ray starting on
    # one is shadowed by the other and the corner renders black.
    t, b, l, r = Y(OPEN_T), Y(OPEN_B), OPEN_L, OPEN_R
    frame = box("frame", 100, -30, 720, 460, -2, 8, tolex, 3.0)
    bpy.ops.mesh.primitive_cube_add(size=1.0)
    opening = bpy.context.active_object
    opening.name = "opening"
    opening.scale = (r - l, t - b, 40.0)
    opening.location = ((l + r) / 2, (t + b) / 2, 0.0)
    opening.hide_render = True
    opening.hide_viewport = True
    cut = frame.modifiers.new("opening", 'BOOLEAN')
    cut.operation = 'DIFFERENCE'
    cut.object = opening
    # The cut first, then the bevel rounds the opening's edges as well.
    bpy.context.view_layer.objects.active = frame
    bpy.ops.object.modifier_move_to_index(modifier="opening", index=0)

    # Piping along the inner edge of the frame.
    cu = bpy.data.curves.new("piping", 'CURVE')
    cu.dimensions = '3D'
    cu.bevel_depth = 2.6
    cu.bevel_resolution = 6
    sp = cu.splines.new('POLY')
    pts = rounded_rect_points(l, b, r, t, 4.0)
    sp.points.add(len(pts) - 1)
    for p, (x, y) in zip(sp.points, pts):
        p.co = (x, y, 6.0, 1.0)
    sp.use_cyclic_u = True
    pipe = bpy.data.objects.new("piping", cu)
    scene.collection.objects.link(pipe)
    pipe.data.materials.append(piping)

    # The perforated sheet.
    bpy.ops.mesh.primitive_plane_add(size=1.0)
    sheet = bpy.context.active_object
    sheet.scale = (r - l + 10, t - b + 10, 1.0)
    sheet.location = ((l + r) / 2, (t + b) / 2, 0.0)
    # Object coordinates drive the hole pattern: they must be in pixels.
    bpy.ops.object.transform_apply(location=False, rotation=False, scale=True)
    sc.assign(sheet, grille_material())

    # The speaker on its baffle: flange, surround roll, ribbed cone, dust cap.
    prof = [(0.0, -44.0), (14.0, -45.0), (26.0, -47.5), (36.0, -51.0), (41.0, -54.0)]
    cap_rings = len(prof)
    for k in range(1, 25):
        rr = 42.0 + (148.0 - 42.0) * k / 24
        z = -56.0 + 40.0 * (k / 24) ** 0.8 + (0.7 if k % 4 == 0 else 0.0)
        prof.append((rr, z))
    cone_rings = len(prof)
    for k in range(0, 13):
        a = math.pi * k / 12
        prof.append((163.0 - 14.0 * math.cos(a), -16.0 + 9.0 * math.sin(a)))
    roll_rings = len(prof)
    prof += [(178.0, -15.0), (182.0, -13.0), (192.0, -13.0), (194.0, -14.0), (196.0, -16.0),
             (900.0, -16.0)]
    speaker = sc.lathe("speaker", prof, segments=256)
    speaker.location = (SPEAKER_X, Y(SPEAKER_Y), 0.0)
    for m in (cap, cone_material(), surround, basket, baffle):
        speaker.data.materials.append(m)
    nring = len(prof)
    for p in speaker.data.polygons:
        ring = p.vertices[0] // 256
        if ring < cap_rings - 1:
            idx = 0
        elif ring < cone_rings - 1:
            idx = 1
        elif ring < roll_rings - 1:
            idx = 2
        elif ring < nring - 2:
            idx = 3
        else:
            idx = 4
        p.material_index = idx
    return scene


def main():
    out = sys.argv[sys.argv.index("--") + 1]
    os.makedirs(out, exist_ok=True)
    scene = build()
    # An optional second argument renders a quick preview at that percentage.
    args = sys.argv[sys.argv.index("--") + 1:]
    if len(args) > 1:
        scene.render.resolution_percentage = int(args[1])
        scene.cycles.samples = 8
    scene.render.filepath = os.path.join(out, "grille.png")
    bpy.ops.render.render(write_still=True)


main()
