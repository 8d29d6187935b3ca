# The machined knob in its well, 61 frames: blender -b --python knob_scene.py -- OUTDIR
# Writes OUTDIR/knob_00.png .. knob_60.png, 296 x 296 (four times the 74 px
# well), opaque; the compositor cuts the well out and scales it down.
# The pointer turns clockwise seen from the front: frame 0 at -135 degrees
# from straight up, frame 30 up, frame 60 at +135 degrees.
import math
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_common as sc  # noqa: E402

OVERSAMPLE = 4
WELL_RADIUS = 37.0
SAMPLES = 14
FRAMES = 61


def build():
    scene = sc.reset_scene()
    sc.set_world(scene, 0.03)
    sc.add_key_light(scene, strength=2.6, angle_deg=10.0)
    sc.add_softbox(scene)
    sc.setup_render(scene, int(2 * WELL_RADIUS * OVERSAMPLE), int(2 * WELL_RADIUS * OVERSAMPLE),
                    SAMPLES, transparent=False)
    sc.add_persp_camera(scene, 0.0, 0.0, 420.0, 2 * WELL_RADIUS)

    panel = sc.principled("panel", (0.022, 0.022, 0.024), metallic=0.6, roughness=0.45)
    chamfer = sc.principled("chamfer", (0.30, 0.30, 0.31), metallic=1.0, roughness=0.33)
    floor = sc.principled("floor", (0.012, 0.012, 0.013), roughness=0.7)
    silver = sc.principled("silver", (0.78, 0.78, 0.80), metallic=1.0, roughness=0.2,
                           anisotropic=0.75, radial_tangent=True)
    knurl = sc.principled("knurl", (0.70, 0.70, 0.72), metallic=1.0, roughness=0.3)
    skirt = sc.principled("skirt", (0.012, 0.012, 0.013), roughness=0.32, specular=0.6)
    black_paint = sc.principled("pointer", (0.004, 0.004, 0.004), roughness=0.55)
    white_paint = sc.principled("tick", (0.86, 0.85, 0.80), roughness=0.45)

    # The well: a flat floor, then a polished chamfer up to the panel.
    well = sc.lathe("well", [(0.0, -4.0), (31.0, -4.0), (32.2, -3.9), (33.0, -3.2),
                             (37.0, 0.0), (60.0, 0.0)], segments=192)
    well.data.materials.append(floor)
    well.data.materials.append(chamfer)
    well.data.materials.append(panel)
    for p in well.data.polygons:
        ring = p.vertices[0] // 192
        p.material_index = 0 if ring <= 1 else (1 if ring <= 3 else 2)

    knob = bpy.data.objects.new("knob", None)
    scene.collection.objects.link(knob)

    # Skirt: black, rounded over towards the body.
    sk = sc.lathe("skirt", [(0.0, -4.0), (26.0, -4.0), (26.2, -3.5), (26.0, -1.6),
                            (25.2, -0.8), (23.5, -0.3), (21.0, -0.2)], segments=192)
    sc.assign(sk, skirt)
    sk.parent = knob

    # Knurled body: 40 flutes between z 1 and 10.
    segs = 480

    def flutes(i, a, r):
        if 2 <= i <= 5:
            return r - 0.55 * abs(math.sin(20 * a)) ** 0.7
        return r

    body = sc.lathe("body", [(20.6, -0.2), (21.0, 0.4), (21.2, 1.0), (21.2, 3.0),
                             (21.2, 8.5), (21.2, 10.0), (20.8, 11.2), (19.6, 12.4),
                             (19.0, 12.6)], segments=segs, radius_fn=flutes)
    sc.assign(body, knurl)
    body.parent = knob

    top = sc.lathe("top", [(19.0, 12.6), (12.0, 12.45), (4.0, 12.3), (0.0, 12.28)],
                   segments=192)
    sc.assign(top, silver)
    top.parent = knob

    # Pointer: an engraved black line on the face, a white tick on the skirt.
    bpy.ops.mesh.primitive_cube_add(size=1.0)
    line = bpy.context.active_object
    line.scale = (1.9, 14.5, 0.3)
    line.location = (0.0, 4.0 + 14.5 / 2, 12.45)
    sc.assign(line, black_paint)
    line.parent = knob

    bpy.ops.mesh.primitive_cube_add(size=1.0)
    tick = bpy.context.active_object
    tick.scale = (1.7, 3.2, 0.3)
    tick.location = (0.0, 24.1, -0.55)
    tick.rotation_euler = (math.radians(-22), 0.0, 0.0)
    sc.assign(tick, white_paint)
    tick.parent = knob
    return scene, knob


def main():
    out = sys.argv[sys.argv.index("--") + 1]
    os.makedirs(out, exist_ok=True)
    scene, knob = build()
    # An optional comma-separated frame list after OUTDIR renders only those.
    args = sys.argv[sys.argv.index("--") + 1:]
    frames = [int(f) for f in args[1].split(",")] if len(args) > 1 else range(FRAMES)
    for i in frames:
        angle = -135.0 + 270.0 * i / (FRAMES - 1)
        # Clockwise on screen is negative about +Z (the camera looks down -Z).
        knob.rotation_euler = (0.0, 0.0, -math.radians(angle))
        scene.render.filepath = os.path.join(out, "knob_%02d.png" % i)
        bpy.ops.render.render(write_still=True)


main()
