# The microphone, hanging head down by its cable, seen from the front:
#   blender -b --python mic_scene.py -- OUTDIR
# Writes OUTDIR/mic.png: 320 x 1504 (four times an 80 x 376 strip), with
# transparent film; the compositor scales it down and places it 61 times.
import math
import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_common as sc  # noqa: E402

OVERSAMPLE = 4
STRIP_W, STRIP_H = 80, 376
SAMPLES = 48


def mesh_grille_material():
    """Woven wire over dark foam: a diamond lattice in the object's own
    coordinates, so it keeps its pitch wherever the head is placed."""
    mat = bpy.data.materials.new("grille")
    mat.use_nodes = True
    nt = mat.node_tree
    nodes, links = nt.nodes, nt.links
    out = nodes["Material Output"]
    wire = nodes["Principled BSDF"]
    wire.inputs["Base Color"].default_value = (0.62, 0.62, 0.64, 1.0)
    wire.inputs["Metallic"].default_value = 1.0
    wire.inputs["Roughness"].default_value = 0.32
    foam = nodes.new("ShaderNodeBsdfDiffuse")
    foam.inputs["Color"].default_value = (0.008, 0.008, 0.009, 1.0)
    mix = nodes.new("ShaderNodeMixShader")

    coords = nodes.new("ShaderNodeTexCoord")
    sep = nodes.new("ShaderNodeSeparateXYZ")
    links.new(coords.outputs["Object"], sep.inputs[0])
    pitch = 4.2

    def lattice(op):
        m = nodes.new("ShaderNodeMath")
        m.operation = op
        links.new(sep.outputs["X"], m.inputs[0])
        links.new(sep.outputs["Z"], m.inputs[1])
        d = nodes.new("ShaderNodeMath")
        d.operation = 'DIVIDE'
        links.new(m.outputs[0], d.inputs[0])
        d.inputs[1].default_value = pitch
        f = nodes.new("ShaderNodeMath")
        f.operation = 'FRACT'
        links.new(d.outputs[0], f.inputs[0])
        s = nodes.new("ShaderNodeMath")
        s.operation = 'SUBTRACT'
        links.new(f.outputs[0], s.inputs[0])
        s.inputs[1].default_value = 0.5
        a = nodes.new("ShaderNodeMath")
        a.operation = 'ABSOLUTE'
        links.new(s.outputs[0], a.inputs[0])
        return a

    mx = nodes.new("ShaderNodeMath")
    mx.operation = 'MAXIMUM'
    links.new(lattice('ADD').outputs[0], mx.inputs[0])
    links.new(lattice('SUBTRACT').outputs[0], mx.inputs[1])
    ramp = nodes.new("ShaderNodeMapRange")
    ramp.interpolation_type = 'SMOOTHSTEP'
    ramp.inputs["From Min"].default_value = 0.26
    ramp.inputs["From Max"].default_value = 0.40
    links.new(mx.outputs[0], ramp.inputs["Value"])
    links.new(ramp.outputs[0], mix.inputs[0])
    links.new(foam.outputs[0], mix.inputs[1])
    links.new(wire.outputs[0], mix.inputs[2])
    bump = nodes.new("ShaderNodeBump")
    bump.inputs["Strength"].default_value = 0.6
    bump.inputs["Distance"].default_value = 0.4
    links.new(ramp.outputs[0], bump.inputs["Height"])
    links.new(bump.outputs[0], wire.inputs["Normal"])
    links.new(mix.outputs[0], out.inputs["Surface"])
    return mat


def build():
    scene = sc.reset_scene()
    sc.set_world(scene, 0.03)
    sc.add_key_light(scene, strength=2.8, angle_deg=10.0)
    sc.add_softbox(scene)
    sc.setup_render(scene, STRIP_W * OVERSAMPLE, STRIP_H * OVERSAMPLE, SAMPLES, transparent=True)
    sc.add_ortho_camera(scene, 0.0, STRIP_H / 2.0, float(STRIP_H))

    satin_black = sc.principled("body", (0.018, 0.018, 0.02), metallic=0.3, roughness=0.3,
                                clearcoat=0.6)
    silver = sc.principled("band", (0.75, 0.75, 0.77), metallic=1.0, roughness=0.22)
    rubber = sc.principled("rubber", (0.012, 0.012, 0.012), roughness=0.6)

    # Built along +Z (height above the bottom of the strip), then stood up.
    mic = bpy.data.objects.new("mic", None)
    scene.collection.objects.link(mic)
    mic.rotation_euler = (-math.pi / 2, 0.0, 0.0)

    centre, radius = 74.0, 27.0
    ball = [(radius * math.cos(math.radians(a)), centre + radius * math.sin(math.radians(a)))
            for a in range(-90, 36, 3)]
    ball[0] = (0.0, ball[0][1])
    parts = [
        (ball, mesh_grille_material()),
        ([(22.6, 89.2), (23.6, 90.0), (24.0, 91.2), (24.0, 99.5), (23.4, 100.6), (21.8, 101.2)],
         silver),
        ([(21.8, 101.2), (21.4, 104.0), (19.2, 150.0), (16.8, 208.0), (16.6, 213.0),
          (16.0, 214.2)], satin_black),
        ([(16.0, 214.2), (16.3, 215.0), (16.3, 221.0), (15.8, 222.0)], silver),
        ([(15.8, 222.0), (14.8, 223.0), (14.8, 233.0), (13.6, 234.2), (12.0, 234.6)],
         satin_black),
        ([(12.0, 234.6), (11.6, 240.0), (11.2, 258.0), (9.0, 268.0), (6.0, 279.0),
          (4.2, 290.0), (3.6, 300.0), (3.6, 440.0)], rubber),
    ]
    for i, (profile, mat) in enumerate(parts):
        obj = sc.lathe("part%d" % i, profile, segments=160)
        sc.assign(obj, mat)
        obj.parent = mic
    return scene


def main():
    out = sys.argv[sys.argv.index("--") + 1]
    os.makedirs(out, exist_ok=True)
    scene = build()
    scene.render.filepath = os.path.join(out, "mic.png")
    bpy.ops.render.render(write_still=True)


main()
