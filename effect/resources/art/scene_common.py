# Helpers shared by the Blender scenes (run inside `blender -b --python`).
#
# Every scene is measured in editor pixels: one Blender unit is one pixel of
# the finished image, x to the right, y up, z towards the viewer. The one key
# light of the whole editor comes from the upper left and a little from the
# front; every scene takes it from light_direction() so the composited
# editor reads as one lit object.
import math

import bpy


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    return bpy.context.scene


def light_direction():
    # Towards the light: up-left, 50 degrees above the panel's plane.
    d = (-0.55, 0.55, 1.1)
    n = math.sqrt(sum(c * c for c in d))
    return tuple(c / n for c in d)


def add_key_light(scene, strength=3.2, angle_deg=12.0):
    data = bpy.data.lights.new("key", type='SUN')
    data.energy = strength
    data.angle = math.radians(angle_deg)
    obj = bpy.data.objects.new("key", data)
    scene.collection.objects.link(obj)
    lx, ly, lz = light_direction()
    from mathutils import Vector
    # A sun shines along its local -Z; point that axis away from the light.
    obj.rotation_euler = Vector((lx, ly, lz)).to_track_quat('Z', 'Y').to_euler()
    return obj


def add_softbox(scene, strength=150000.0, size=700.0, distance=700.0):
    """A large soft area light along the key direction: what polished metal
    reflects, so knobs and the microphone show a broad highlight up-left."""
    from mathutils import Vector
    data = bpy.data.lights.new("softbox", type='AREA')
    data.shape = 'DISK'
    data.size = size
    data.energy = strength
    obj = bpy.data.objects.new("softbox", data)
    scene.collection.objects.link(obj)
    # Steeper than the key so that faces looking at the viewer catch it too.
    lx, ly, lz = light_direction()
    d = Vector((lx * 0.6, ly * 0.6, lz)).normalized()
    obj.location = d * distance
    obj.rotation_euler = d.to_track_quat('Z', 'Y').to_euler()
    return obj


def set_world(scene, grey=0.035):
    world = bpy.data.worlds.new("world")
    world.use_nodes = True
    bg = world.node_tree.nodes["Background"]
    bg.inputs[0].default_value = (grey, grey, grey, 1.0)
    bg.inputs[1].default_value = 1.0
    scene.world = world


def setup_render(scene, width, height, samples, transparent):
    scene.render.engine = 'CYCLES'
    scene.cycles.device = 'CPU'
    scene.cycles.samples = samples
    scene.cycles.use_adaptive_sampling = False
    scene.cycles.use_denoising = False
    scene.cycles.seed = 7
    scene.cycles.use_animated_seed = False
    scene.cycles.max_bounces = 6
    scene.cycles.diffuse_bounces = 2
    scene.cycles.glossy_bounces = 3
    scene.cycles.transparent_max_bounces = 8
    scene.cycles.caustics_reflective = False
    scene.cycles.caustics_refractive = False
    scene.cycles.filter_width = 1.5
    scene.cycles.blur_glossy = 1.0
    scene.cycles.sample_clamp_indirect = 4.0
    scene.render.threads_mode = 'FIXED'
    scene.render.threads = 2
    scene.render.resolution_x = width
    scene.render.resolution_y = height
    scene.render.resolution_percentage = 100
    scene.render.film_transparent = transparent
    scene.render.image_settings.file_format = 'PNG'
    scene.render.image_settings.color_mode = 'RGBA' if transparent else 'RGB'
    scene.render.image_settings.color_depth = '16'
    scene.render.image_settings.compression = 15
    scene.view_settings.view_transform = 'Standard'
    scene.view_settings.look = 'None'
    scene.view_settings.exposure = 0.0
    scene.view_settings.gamma = 1.0
    scene.render.dither_intensity = 0.0


def add_ortho_camera(scene, cx, cy, scale, z=1000.0):
    data = bpy.data.cameras.new("cam")
    data.type = 'ORTHO'
    data.ortho_scale = scale
    data.clip_start = 1.0
    data.clip_end = 5000.0
    obj = bpy.data.objects.new("cam", data)
    obj.location = (cx, cy, z)
    scene.collection.objects.link(obj)
    scene.camera = obj
    return obj


def add_persp_camera(scene, cx, cy, distance, plane_width):
    """A camera straight above (cx, cy) that shows exactly plane_width units
    across at z = 0 and a little of the sides of anything standing up."""
    data = bpy.data.cameras.new("cam")
    data.type = 'PERSP'
    data.sensor_fit = 'HORIZONTAL'
    data.sensor_width = 36.0
    data.lens = 36.0 * distance / plane_width
    data.clip_start = 1.0
    data.clip_end = distance * 4
    obj = bpy.data.objects.new("cam", data)
    obj.location = (cx, cy, distance)
    scene.collection.objects.link(obj)
    scene.camera = obj
    return obj


def lathe(name, profile, segments=128, radius_fn=None, closed_top=True):
    """A surface of revolution about the local Z axis through the (r, z)
    profile points, listed from the axis outwards or bottom upwards.
    radius_fn(i, angle, r) may reshape a ring (knurling, flutes)."""
    verts, faces = [], []
    rings = len(profile)
    for i, (r, z) in enumerate(profile):
        for s in range(segments):
            a = 2 * math.pi * s / segments
            rr = radius_fn(i, a, r) if radius_fn else r
            verts.append((rr * math.cos(a), rr * math.sin(a), z))
    for i in range(rings - 1):
        for s in range(segments):
            a0 = i * segments + s
            a1 = i * segments + (s + 1) % segments
            b0 = (i + 1) * segments + s
            b1 = (i + 1) * segments + (s + 1) % segments
            faces.append((a0, a1, b1, b0))
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(verts, [], faces)
    mesh.update()
    for p in mesh.polygons:
        p.use_smooth = True
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    return obj


def principled(name, base, metallic=0.0, roughness=0.5, specular=0.5,
               anisotropic=0.0, radial_tangent=False, clearcoat=0.0):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nt = mat.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (base[0], base[1], base[2], 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Specular"].default_value = specular
    bsdf.inputs["Anisotropic"].default_value = anisotropic
    bsdf.inputs["Clearcoat"].default_value = clearcoat
    if radial_tangent:
        tan = nt.nodes.new("ShaderNodeTangent")
        tan.direction_type = 'RADIAL'
        tan.axis = 'Z'
        nt.links.new(tan.outputs[0], bsdf.inputs["Tangent"])
    return mat


def assign(obj, mat):
    obj.data.materials.clear()
    obj.data.materials.append(mat)
