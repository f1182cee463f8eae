#!/usr/bin/env python3
"""Builds every model of the game into content/models/*.glb. Rerun after changing a part:

    python3 tools/models/make_models.py [--out content/models]

Vehicles are authored in the frames of their prefab's child objects (read from
content/prefabs/*.json), so a node named after a prefab child (wheelFL, cabin, mast/forks) dresses
that child where it stands. Each vehicle's origin is its chassis origin; loads, machines, people
and yard pieces stand on y = 0 and face +Z. Plain Python, no third-party modules.
"""
import argparse
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gltf_writer import Gltf, Mesh, png  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


# ---- small textures, made here (no outside pictures)

def tex_wood():
    rnd = random.Random(3)
    rows = [rnd.uniform(-12, 12) for _ in range(64)]

    def px(x, y):
        grain = 18 * math.sin(x * 0.35 + math.sin(y * 0.9) * 2.0) + rows[y]
        return (150 + grain, 108 + grain * 0.8, 62 + grain * 0.5, 255)
    return ("wood", png(64, 64, px))


def tex_corrugated_normal():
    # Ridges across u: the normal leans left and right along x.
    def px(x, y):
        s = math.cos(x / 64 * 2 * math.pi * 8)
        return (128 + 90 * s, 128, 200, 255)
    return ("corrugated_n", png(64, 8, px))


def tex_container_mr():
    rnd = random.Random(5)

    def px(x, y):
        rust = rnd.random() < 0.08
        return (0, 210 if rust else 120, 40 if rust else 180, 255)
    return ("container_mr", png(32, 32, px))


def tex_windows_emissive():
    # Lit windows of the skyline at dusk-free daylight: a few glow warm.
    rnd = random.Random(9)
    lit = {(cx, cy): rnd.random() < 0.25 for cx in range(8) for cy in range(8)}

    def px(x, y):
        cx, cy, fx, fy = x // 8, y // 8, x % 8, y % 8
        if 1 <= fx <= 5 and 2 <= fy <= 6 and lit[(cx, cy)]:
            return (255, 214, 150, 255)
        return (0, 0, 0, 255)
    return ("windows_e", png(64, 64, px))


def tex_windows_base():
    def px(x, y):
        fx, fy = x % 8, y % 8
        if 1 <= fx <= 5 and 2 <= fy <= 6:
            return (70, 90, 110, 255)
        return (205, 198, 184, 255)
    return ("windows_b", png(64, 64, px))


def tex_tread_normal():
    def px(x, y):
        s = math.sin(x / 32 * 2 * math.pi * 6)
        return (128 + 80 * s, 128, 210, 255)
    return ("tread_n", png(32, 4, px))


WOOD = tex_wood()

M = {
    "yellow": {"color": (0.96, 0.72, 0.08, 1), "roughness": 0.45},
    "orange": {"color": (0.95, 0.45, 0.08, 1), "roughness": 0.5},
    "black": {"color": (0.08, 0.08, 0.09, 1), "roughness": 0.6},
    "tyre": {"color": (0.07, 0.07, 0.07, 1), "roughness": 0.9, "normalTex": tex_tread_normal()},
    "hub": {"color": (0.78, 0.78, 0.76, 1), "metallic": 0.8, "roughness": 0.35},
    "steel": {"color": (0.45, 0.46, 0.48, 1), "metallic": 0.7, "roughness": 0.45},
    "dark_steel": {"color": (0.2, 0.21, 0.23, 1), "metallic": 0.6, "roughness": 0.5},
    "seat": {"color": (0.12, 0.12, 0.13, 1), "roughness": 0.7},
    "glass": {"color": (0.25, 0.38, 0.48, 1), "metallic": 0.1, "roughness": 0.08},
    "light": {"color": (1.0, 0.95, 0.8, 1), "emissive": (1.0, 0.9, 0.7)},
    "red_light": {"color": (0.8, 0.05, 0.05, 1), "emissive": (0.6, 0.0, 0.0)},
    "white": {"color": (0.92, 0.92, 0.9, 1), "roughness": 0.5},
    "blue": {"color": (0.12, 0.3, 0.72, 1), "roughness": 0.45},
    "red": {"color": (0.75, 0.1, 0.08, 1), "roughness": 0.45},
    "green": {"color": (0.2, 0.5, 0.25, 1), "roughness": 0.5},
    "wood": {"color": (1, 1, 1, 1), "roughness": 0.85, "baseTex": WOOD},
    "rust": {"color": (0.48, 0.26, 0.14, 1), "metallic": 0.3, "roughness": 0.9},
    "concrete": {"color": (0.66, 0.65, 0.62, 1), "roughness": 0.95},
    "cardboard": {"color": (0.7, 0.53, 0.33, 1), "roughness": 0.9},
    "brick": {"color": (0.62, 0.27, 0.18, 1), "roughness": 0.9},
    "skin": {"color": (0.85, 0.64, 0.5, 1), "roughness": 0.7},
    "vest": {"color": (1.0, 0.5, 0.05, 1), "roughness": 0.6, "emissive": (0.15, 0.07, 0.0)},
    "jeans": {"color": (0.18, 0.24, 0.38, 1), "roughness": 0.8},
    "helmet": {"color": (1.0, 0.85, 0.1, 1), "roughness": 0.35},
    "container_red": {"color": (0.62, 0.15, 0.1, 1), "baseTex": None, "normalTex": tex_corrugated_normal(),
                      "mrTex": tex_container_mr()},
    "container_blue": {"color": (0.12, 0.3, 0.55, 1), "normalTex": tex_corrugated_normal(),
                       "mrTex": tex_container_mr()},
    "container_green": {"color": (0.15, 0.42, 0.25, 1), "normalTex": tex_corrugated_normal(),
                        "mrTex": tex_container_mr()},
    "wall": {"color": (0.78, 0.76, 0.7, 1), "roughness": 0.9},
    "roof": {"color": (0.36, 0.38, 0.4, 1), "metallic": 0.4, "roughness": 0.6},
    "door": {"color": (0.55, 0.58, 0.6, 1), "metallic": 0.5, "roughness": 0.5,
             "normalTex": tex_corrugated_normal()},
    "leaf": {"color": (0.25, 0.45, 0.18, 1), "roughness": 0.9},
    "bark": {"color": (0.36, 0.26, 0.18, 1), "roughness": 0.95},
    "town": {"color": (0.78, 0.78, 0.8, 1), "roughness": 0.9, "baseTex": tex_windows_base(),
             "emissiveTex": tex_windows_emissive(), "emissive": (0.6, 0.5, 0.35)},
    "sign": {"color": (0.1, 0.35, 0.2, 1), "roughness": 0.6},
    "stripe": {"color": (0.95, 0.8, 0.1, 1), "roughness": 0.5},
}
for k in list(M):
    M[k] = {a: b for a, b in M[k].items() if b is not None}


def prefab_positions(name):
    """Local positions of a prefab's children by path ("mast/forks")."""
    path = os.path.join(ROOT, "content", "prefabs", name + ".json")
    out = {}
    if not os.path.exists(path):
        return out

    def walk(obj, prefix):
        for c in obj.get("children", []):
            p = prefix + c["name"]
            out[p] = c.get("position", [0, 0, 0])
            walk(c, p + "/")
    with open(path) as f:
        walk(json.load(f), "")
    return out


_wheels = {}


def wheel(radius, width, twin=0.0, spokes=5):
    key = (radius, width, twin, spokes)
    if key in _wheels:
        return _wheels[key]
    m = _wheels[key] = Mesh()
    offsets = [0.0] if not twin else [-twin, twin]
    for ox in offsets:
        m.cylinder("tyre", [ox, 0, 0], radius, width, axis="x", segments=16)
        m.cylinder("hub", [ox + (width / 2 + 0.005) * (1 if ox >= 0 else -1), 0, 0], radius * 0.55, 0.02, axis="x",
                   segments=10)
        # Spokes in a dark colour make the spin visible.
        for k in range(spokes):
            a = 360.0 * k / spokes
            m.push(offset=(ox + (width / 2 + 0.02) * (1 if ox >= 0 else -1), 0, 0), rx=a)
            m.box("dark_steel", [0, radius * 0.3, 0], [0.025, radius * 0.42, 0.05])
            m.pop()
    return m


def local(pos, origin):
    return [pos[0] - origin[0], pos[1] - origin[1], pos[2] - origin[2]]


# ---- vehicles

def forklift(out):
    g = Gltf()
    pos = prefab_positions("forklift")
    body = Mesh()
    # Chassis, floor plate and the rounded counterweight at the back.
    body.box("yellow", [0, 0.68, -0.1], [1.1, 0.62, 1.85])
    body.box("dark_steel", [0, 1.0, 0.35], [1.0, 0.05, 0.95])
    body.box("yellow", [0, 0.85, -1.25], [1.18, 1.0, 0.6])
    body.cylinder("yellow", [0, 0.85, -1.3], 0.6, 1.0, axis="y", segments=14)
    body.box("black", [0, 1.36, -1.25], [1.12, 0.04, 0.56])
    for x in (-0.55, 0.55):
        body.box("black", [x, 0.68, 0.55], [0.3, 0.05, 0.78])  # mudguards over the drive wheels
    # Overhead guard: four posts and a roof grid.
    for x in (-0.52, 0.52):
        body.box("black", [x, 1.68, -0.75], [0.07, 1.36, 0.07])
        body.box("black", [x, 1.68, 0.72], [0.07, 1.36, 0.07])
    body.box("black", [0, 2.38, 0.0], [1.11, 0.06, 1.6])
    for z in (-0.45, -0.15, 0.15, 0.45):
        body.box("dark_steel", [0, 2.42, z], [1.04, 0.03, 0.05])
    # Seat, steering column and wheel.
    body.box("seat", [0, 1.12, -0.55], [0.55, 0.16, 0.5])
    body.box("seat", [0, 1.42, -0.78], [0.55, 0.5, 0.12])
    body.push(offset=(0, 1.05, 0.42), rx=-30)
    body.box("black", [0, 0.2, 0], [0.07, 0.45, 0.07])
    body.cylinder("black", [0, 0.45, 0], 0.19, 0.04, axis="y", segments=12)
    body.box("dark_steel", [0, 0.45, 0], [0.36, 0.03, 0.04])
    body.pop()
    for x in (-0.45, 0.45):
        body.box("light", [x, 2.3, 0.76], [0.12, 0.1, 0.05])
        body.box("red_light", [x, 1.15, -1.7], [0.1, 0.08, 0.1])
    g.node("body", body, M)
    for name in ("wheelFL", "wheelFR", "wheelRL", "wheelRR"):
        front = name.startswith("wheelF")
        # Big drive wheels under the mast, small steered wheels under the counterweight.
        g.node(name, wheel(0.33 if front else 0.29, 0.24 if front else 0.2), M, translation=pos.get(name))
    mast_o = pos.get("mast", [0, 0.86, 2.45])
    mast = Mesh()
    # Outer stage: two channels with cross ties and the lift cylinder.
    for x in (-0.4, 0.4):
        mast.box("dark_steel", local([x, 1.35, 1.0], mast_o), [0.08, 2.5, 0.1])
    for y in (0.25, 2.5):
        mast.box("dark_steel", local([0, y, 1.0], mast_o), [0.88, 0.08, 0.08])
    mast.box("black", local([0, 1.4, 0.94], mast_o), [0.14, 1.4, 0.1])
    mast_n = g.node("mast", mast, M, translation=mast_o)
    car_o = pos.get("mast/carriage", [-1.2134, -0.8, -1.35])
    carriage = Mesh()
    # The inner stage rides up with the carriage: a two-stage mast once lifted.
    for x in (-0.32, 0.32):
        carriage.box("steel", [x, 1.2, -0.1], [0.07, 2.3, 0.07])
    carriage.box("steel", [0, 2.32, -0.1], [0.72, 0.06, 0.06])
    carriage.box("dark_steel", [0, 0.18, -0.06], [1.0, 0.36, 0.05])  # carriage plate
    car_n = g.node("carriage", carriage, M, translation=car_o, parent=mast_n)
    back = Mesh()
    for x in (-0.45, -0.15, 0.15, 0.45):
        back.box("black", [x, 0.05, 0], [0.04, 0.9, 0.03])
    back.box("black", [0, 0.48, 0], [1.0, 0.05, 0.04])
    back.box("black", [0, -0.05, 0], [1.0, 0.04, 0.04])
    g.node("backrest", back, M, translation=pos.get("mast/carriage/backrest"), parent=car_n)
    tine = Mesh()
    tine.box("steel", [0, 0, 0], [0.12, 0.05, 1.1])
    tine.box("steel", [0, 0.2, -0.57], [0.12, 0.45, 0.05])
    for name in ("tineLeft", "tineRight"):
        g.node(name, tine, M, translation=pos.get("mast/carriage/" + name), parent=car_n)
    return g.write(os.path.join(out, "forklift.glb"))


def truck_like(out, name, flat=False, color="blue"):
    g = Gltf()
    pos = prefab_positions("truck")
    cab_o = pos.get("cabin", [0, 1.6, 2.6])
    bed_o = pos.get("bed", [0, 1.1, -1.0])
    body = Mesh()
    body.box("dark_steel", [0, 0.72, -0.3], [1.1, 0.26, 6.4])  # frame rails
    body.box("dark_steel", [0, 0.75, 1.05], [2.2, 0.3, 1.3])
    body.box("black", [0, 0.62, 3.55], [2.4, 0.3, 0.2])  # bumper
    for x in (-1.0, 1.0):
        body.box("red_light", [x, 0.72, -3.42], [0.25, 0.12, 0.04])
        body.box("black", [x * 1.03, 1.0, 2.5], [0.42, 0.05, 1.1])  # front mudguards
        body.box("black", [x * 1.03, 1.0, -2.4], [0.46, 0.05, 1.5])
    body.box("orange", [0, 0.55, -3.42], [1.6, 0.1, 0.04])
    g.node("body", body, M)
    cab = Mesh()
    c = lambda p: local(p, cab_o)  # noqa: E731
    cab.box(color, c([0, 1.45, 2.6]), [2.3, 1.8, 1.8])
    cab.box("white", c([0, 2.42, 2.55]), [2.3, 0.14, 1.7])
    cab.box("glass", c([0, 1.85, 3.51]), [2.05, 0.8, 0.04])
    for x in (-1.16, 1.16):
        cab.box("glass", c([x, 1.85, 2.8]), [0.04, 0.6, 0.8])
        cab.box("black", c([x * 1.1, 1.8, 3.3]), [0.06, 0.3, 0.2])  # mirrors
        cab.box("light", c([x * 0.8, 0.9, 3.51]), [0.3, 0.16, 0.04])
    cab.box("dark_steel", c([0, 0.9, 3.51]), [1.0, 0.3, 0.04])  # grille
    g.node("cabin", cab, M, translation=cab_o)
    bed = Mesh()
    b = lambda p: local(p, bed_o)  # noqa: E731
    bed.box("wood", b([0, 1.03, -1.0]), [2.4, 0.14, 4.8], uv_scale=0.5)
    bed.box("dark_steel", b([0, 0.9, -1.0]), [2.42, 0.12, 4.8])
    if flat:
        for z in (-3.38, 1.35):
            bed.box("orange", b([0, 1.22, z]), [2.4, 0.25, 0.08])
    else:
        # Drop sides, hinged at the floor, a tail board and a head board behind the cab.
        for x in (-1.18, 1.18):
            bed.box(color, b([x, 1.35, -1.0]), [0.05, 0.5, 4.8])
            for z in (-3.0, -1.8, -0.6, 0.6):
                bed.box("dark_steel", b([x * 1.02, 1.35, z]), [0.03, 0.5, 0.06])
        bed.box(color, b([0, 1.35, -3.38]), [2.4, 0.5, 0.05])
        bed.box("dark_steel", b([0, 1.6, 1.45]), [2.4, 1.0, 0.08])
    g.node("bed", bed, M, translation=bed_o)
    for wname in ("wheelFL", "wheelFR", "wheelRL", "wheelRR"):
        rear = wname.startswith("wheelR")
        g.node(wname, wheel(0.5, 0.3, twin=0.17 if rear else 0.0), M, translation=pos.get(wname))
    return g.write(os.path.join(out, name + ".glb"))


def car_body(m, paint, length=4.0, width=1.7, hatch=False, wreck=False):
    hl = length / 2
    roof_len = 1.6 if hatch else 1.9
    roof_z = -0.45 if hatch else -0.2
    m.box(paint, [0, 0.35, 0], [width, 0.5, length])
    m.wedge(paint, [0, 0.66, hl - 0.55], [width * 0.98, 0.12, 1.1], top_front=0.05)
    m.box(paint, [0, 0.85, roof_z], [width * 0.86, 0.5, roof_len])
    m.box("glass", [0, 0.87, roof_z + roof_len / 2 + 0.01], [width * 0.8, 0.4, 0.02])
    m.box("glass", [0, 0.87, roof_z - roof_len / 2 - 0.01], [width * 0.8, 0.38, 0.02])
    for x in (-1, 1):
        m.box("glass", [x * width * 0.431, 0.87, roof_z], [0.02, 0.36, roof_len * 0.85])
        if not wreck:
            m.box("light", [x * width * 0.35, 0.45, hl + 0.005], [0.3, 0.12, 0.02])
            m.box("red_light", [x * width * 0.38, 0.5, -hl - 0.005], [0.25, 0.12, 0.02])
    m.box("black", [0, 0.18, hl + 0.03], [width, 0.15, 0.08])
    m.box("black", [0, 0.18, -hl - 0.03], [width, 0.15, 0.08])


def cars(out):
    g = Gltf()
    for name, paint, hatch in (("carA", "red", False), ("carB", "blue", True)):
        root = g.node(name, None, M)
        body = Mesh()
        car_body(body, paint, hatch=hatch, length=3.8 if hatch else 4.2)
        g.node("body", body, M, parent=root)
        for wname, x, z in (("wheelFL", -0.75, 1.3), ("wheelFR", 0.75, 1.3), ("wheelRL", -0.75, -1.3),
                            ("wheelRR", 0.75, -1.3)):
            g.node(wname, wheel(0.32, 0.2), M, translation=[x, 0.32, z], parent=root)
    # Wrecks: a crushed body on a pallet (the load), and a plain wreck for the junk piles.
    for name, on_pallet in (("wreckOnPallet", True), ("wreck", False)):
        m = Mesh()
        y0 = 0.15 if on_pallet else 0.0
        if on_pallet:
            pallet_mesh(m)
        m.push(offset=(0, y0 + 0.05, 0), rz=4, ry=3)
        car_body(m, "rust", length=3.2, width=1.5, wreck=True)
        m.box("black", [0.3, 1.12, -0.2], [0.6, 0.05, 0.8])  # caved roof
        m.pop()
        g.node(name, m, M)
    return g.write(os.path.join(out, "cars.glb"))


def machines(out):
    """Work machines: base, turret, boom, arm and tool are separate nodes at their pivots."""
    g = Gltf()

    def tracks(m):
        for x in (-0.95, 0.95):
            m.box("black", [x, 0.4, 0], [0.55, 0.8, 3.4])
            m.cylinder("black", [x, 0.4, 1.7], 0.4, 0.55, axis="x", segments=10)
            m.cylinder("black", [x, 0.4, -1.7], 0.4, 0.55, axis="x", segments=10)
        m.box("dark_steel", [0, 0.7, 0], [1.4, 0.4, 2.6])

    def machine(name, tool_fn, boom_len=3.4, arm_len=2.6, paint="yellow"):
        root = g.node(name, None, M)
        base = Mesh()
        tracks(base)
        base_n = g.node("base", base, M, parent=root)
        turret = Mesh()
        turret.box(paint, [0, 0.55, -0.3], [2.2, 1.1, 2.6])
        turret.box(paint, [0, 0.55, -1.7], [2.3, 1.0, 0.5])  # counterweight
        turret.box("glass", [0.55, 1.7, 0.3], [0.95, 1.2, 1.0])
        turret.box(paint, [0.55, 2.35, 0.3], [1.0, 0.1, 1.1])
        turret_n = g.node("turret", turret, M, translation=[0, 0.9, 0], parent=base_n)
        boom = Mesh()
        boom.push(rx=-35)
        boom.box(paint, [0, 0, boom_len / 2], [0.4, 0.5, boom_len])
        boom.box("black", [0, -0.35, boom_len * 0.4], [0.15, 0.15, boom_len * 0.6])
        boom.pop()
        tip = [0, math.sin(math.radians(35)) * boom_len, math.cos(math.radians(35)) * boom_len]
        boom_n = g.node("boom", boom, M, translation=[-0.4, 0.9, 0.9], parent=turret_n)
        arm = Mesh()
        arm.push(rx=60)
        arm.box(paint, [0, 0, arm_len / 2], [0.3, 0.4, arm_len])
        arm.pop()
        arm_tip = [0, -math.sin(math.radians(60)) * arm_len, math.cos(math.radians(60)) * arm_len]
        arm_n = g.node("arm", arm, M, translation=tip, parent=boom_n)
        tool = Mesh()
        tool_fn(tool)
        g.node("tool", tool, M, translation=arm_tip, parent=arm_n)

    def bucket(m):
        m.wedge("dark_steel", [0, -0.25, 0.2], [0.9, 0.6, 0.7], top_front=0.1)
        for x in (-0.3, -0.1, 0.1, 0.3):
            m.box("steel", [x, -0.55, 0.55], [0.06, 0.05, 0.15])

    def hammer(m):
        m.box("dark_steel", [0, -0.5, 0], [0.45, 1.0, 0.45])
        m.cylinder("steel", [0, -1.2, 0], 0.08, 0.5, segments=8, radius2=0.03)

    def cutter(m):
        m.box("dark_steel", [0, -0.3, 0], [0.3, 0.6, 0.3])
        m.cylinder("steel", [0, -0.7, 0.2], 0.45, 0.05, axis="x", segments=16)
        m.box("orange", [0.05, -0.7, 0.2], [0.07, 0.45, 0.5])

    machine("excavator", bucket)
    machine("hammer", hammer, paint="orange")
    machine("cutter", cutter, boom_len=3.0, arm_len=2.2, paint="red")

    # Basket truck: a small truck with a two-part boom and a basket.
    root = g.node("basketTruck", None, M)
    base = Mesh()
    base.box("white", [0, 1.3, 2.0], [2.1, 1.6, 1.5])
    base.box("glass", [0, 1.55, 2.76], [1.9, 0.7, 0.03])
    base.box("dark_steel", [0, 0.7, -0.4], [2.1, 0.3, 5.5])
    base.box("white", [0, 1.0, -0.9], [2.1, 0.5, 3.6])
    for x in (-0.95, 0.95):
        for z in (1.9, -2.0):
            base.cylinder("tyre", [x, 0.48, z], 0.48, 0.3, axis="x", segments=14)
        base.box("stripe", [x * 1.01, 1.0, -0.9], [0.02, 0.12, 3.6])
    base_n = g.node("base", base, M, parent=root)
    turret = Mesh()
    turret.cylinder("dark_steel", [0, 0.2, 0], 0.45, 0.4, segments=12)
    turret_n = g.node("turret", turret, M, translation=[0, 1.25, -1.8], parent=base_n)
    boom = Mesh()
    boom.push(rx=-40)
    boom.box("white", [0, 0, 2.0], [0.3, 0.3, 4.0])
    boom.pop()
    boom_n = g.node("boom", boom, M, translation=[0, 0.4, 0], parent=turret_n)
    arm = Mesh()
    arm.push(rx=-10)
    arm.box("white", [0, 0, 1.6], [0.22, 0.22, 3.2])
    arm.pop()
    arm_n = g.node("arm", arm, M, translation=[0, math.sin(math.radians(40)) * 4, math.cos(math.radians(40)) * 4],
                   parent=boom_n)
    basket = Mesh()
    basket.box("orange", [0, 0.0, 0.5], [1.0, 0.08, 0.8])
    for x in (-0.48, 0.48):
        basket.box("orange", [x, 0.5, 0.5], [0.05, 1.0, 0.8])
    basket.box("orange", [0, 0.5, 0.88], [1.0, 1.0, 0.05])
    basket.box("orange", [0, 0.95, 0.12], [1.0, 0.06, 0.05])
    g.node("tool", basket, M, translation=[0, math.sin(math.radians(10)) * 3.2, math.cos(math.radians(10)) * 3.2],
           parent=arm_n)
    return g.write(os.path.join(out, "machines.glb"))


def worker(out):
    """A worker in one skinned mesh: legs, arms and body bend at their joints (bones named as the
    game's humanoid figures name them), with the clips idle, walk, run, aim, reach, wave and death."""
    g = Gltf()
    root = g.node("worker", None, M)
    # The skeleton in its bind pose (metres, standing on y = 0, facing +Z; the right side is +X).
    bones = {}
    world = {}

    def bone(name, parent, at):
        base = world[parent] if parent else [0, 0, 0]
        bones[name] = g.node(name, None, M, translation=[at[k] - base[k] for k in range(3)],
                             parent=bones[parent] if parent else root)
        world[name] = at
    bone("Hips", None, [0, 0.95, 0])
    bone("Spine", "Hips", [0, 1.05, 0])
    bone("Head", "Spine", [0, 1.55, 0])
    for side, x in (("Left", -1), ("Right", 1)):
        bone(side + "UpLeg", "Hips", [x * 0.1, 0.92, 0])
        bone(side + "Leg", side + "UpLeg", [x * 0.1, 0.5, 0])
    bone("LeftArm", "Spine", [-0.25, 1.5, 0])
    bone("LeftForeArm", "LeftArm", [-0.25, 1.21, 0])
    bone("RightUpperArm", "Spine", [0.25, 1.5, 0])
    bone("RightLowerArm", "RightUpperArm", [0.25, 1.21, 0])
    bone("RightHand", "RightLowerArm", [0.25, 0.94, 0])
    order = ["Hips", "Spine", "Head", "LeftUpLeg", "LeftLeg", "RightUpLeg", "RightLeg", "LeftArm", "LeftForeArm",
             "RightUpperArm", "RightLowerArm", "RightHand"]
    J = {n: i for i, n in enumerate(order)}

    def blend(y, at, upper, lower, width=0.05):
        """Weights across a joint at height `at`: `upper` above it, `lower` below, mixed near it."""
        t = min(1.0, max(0.0, (y - (at - width)) / (2 * width)))
        return [(J[upper], t), (J[lower], 1.0 - t)]

    body = Mesh()
    for side, x in (("Left", -1), ("Right", 1)):
        up, low = side + "UpLeg", side + "Leg"
        body.skin_fn = lambda p, up=up, low=low: blend(p[1], 0.5, up, low) if p[1] < 0.86 else \
            blend(p[1], 0.9, "Hips", up, 0.04)
        body.tube("jeans", x * 0.1, 0, 0.1, 0.94, 0.07, 0.09, rings=10, segments=8)
        body.skin_fn = lambda p, low=low: [(J[low], 1.0)]
        body.box("black", [x * 0.1, 0.05, 0.04], [0.14, 0.1, 0.26])  # boot
    body.skin_fn = lambda p: blend(p[1], 1.06, "Spine", "Hips", 0.04)
    body.box("jeans", [0, 0.96, 0], [0.34, 0.16, 0.2])
    body.box("vest", [0, 1.3, 0], [0.42, 0.52, 0.24])
    body.skin_fn = lambda p: [(J["Spine"], 1.0)]
    body.box("white", [0, 1.34, 0.125], [0.3, 0.04, 0.01])  # reflective band
    body.skin_fn = lambda p: blend(p[1], 1.56, "Head", "Spine", 0.03)
    body.tube("skin", 0, 0, 1.5, 1.6, 0.06, 0.06, rings=2, segments=8)  # neck
    body.skin_fn = lambda p: [(J["Head"], 1.0)]
    body.box("skin", [0, 1.7, 0], [0.2, 0.24, 0.22])
    body.cylinder("helmet", [0, 1.84, 0], 0.14, 0.1, segments=10, radius2=0.11)
    body.box("helmet", [0, 1.8, 0.1], [0.26, 0.03, 0.08])
    for side, x, upper, lower, hand in (("Left", -1, "LeftArm", "LeftForeArm", "LeftForeArm"),
                                        ("Right", 1, "RightUpperArm", "RightLowerArm", "RightHand")):
        body.skin_fn = lambda p, u=upper, lo=lower: blend(p[1], 1.21, u, lo) if p[1] > 1.1 else [(J[lo], 1.0)]
        body.tube("vest", x * 0.27, 0, 1.18, 1.52, 0.055, 0.065, rings=6, segments=8)
        body.tube("skin", x * 0.27, 0, 0.95, 1.2, 0.045, 0.05, rings=4, segments=8)
        body.skin_fn = lambda p, h=hand: [(J[h], 1.0)]
        body.box("skin", [x * 0.27, 0.9, 0], [0.07, 0.1, 0.09])
    g.doc["nodes"][root]["mesh"] = g.mesh("worker", body, M)
    inverse = []
    for n in order:
        w = world[n]
        inverse.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w[0], -w[1], -w[2], 1])
    g.doc["nodes"][root]["skin"] = g.skin("workerSkin", [bones[n] for n in order], inverse)

    def qx(deg):
        r = math.radians(deg) / 2
        return [math.sin(r), 0, 0, math.cos(r)]

    def qz(deg):
        r = math.radians(deg) / 2
        return [0, 0, math.sin(r), math.cos(r)]

    def qxz(dx, dz):
        a, b = qx(dx), qz(dz)  # b * a: turned about x, then about z
        return [b[3] * a[0], b[2] * a[0], b[2] * a[3], b[3] * a[3]]

    def rot(name, times, degrees):
        return (bones[name], "rotation", times, [qx(d) for d in degrees])
    hip = world["Hips"]

    def bob(times, ys):
        return (bones["Hips"], "translation", times, [[0, y, 0] for y in ys])
    # Positive turns about x swing a hanging limb backward (-Z); a bent knee swings the shin back.
    t5 = [0.0, 0.25, 0.5, 0.75, 1.0]
    g.animation("walk", [
        rot("LeftUpLeg", t5, [-25, 0, 25, 0, -25]),
        rot("LeftLeg", t5, [5, 10, 10, 45, 5]),
        rot("RightUpLeg", t5, [25, 0, -25, 0, 25]),
        rot("RightLeg", t5, [10, 45, 5, 10, 10]),
        rot("LeftArm", t5, [20, 0, -20, 0, 20]),
        rot("LeftForeArm", t5, [-10, -15, -25, -15, -10]),
        rot("RightUpperArm", t5, [-20, 0, 20, 0, -20]),
        rot("RightLowerArm", t5, [-25, -15, -10, -15, -25]),
        bob(t5, [hip[1], hip[1] + 0.03, hip[1], hip[1] + 0.03, hip[1]]),
    ])
    r5 = [t * 0.6 for t in t5]
    g.animation("run", [
        rot("LeftUpLeg", r5, [-45, 0, 40, 0, -45]),
        rot("LeftLeg", r5, [15, 20, 30, 90, 15]),
        rot("RightUpLeg", r5, [40, 0, -45, 0, 40]),
        rot("RightLeg", r5, [30, 90, 15, 20, 30]),
        rot("LeftArm", r5, [40, 0, -40, 0, 40]),
        rot("LeftForeArm", r5, [-80, -70, -80, -70, -80]),
        rot("RightUpperArm", r5, [-40, 0, 40, 0, -40]),
        rot("RightLowerArm", r5, [-80, -70, -80, -70, -80]),
        rot("Spine", [0.0], [12]),
        bob(r5, [hip[1] - 0.03, hip[1] + 0.04, hip[1] - 0.03, hip[1] + 0.04, hip[1] - 0.03]),
    ])
    g.animation("idle", [
        rot("Spine", [0.0, 1.5, 3.0], [0, 3, 0]),
        rot("Head", [0.0, 1.5, 3.0], [0, -4, 0]),
        (bones["LeftArm"], "rotation", [0.0, 1.5, 3.0], [qz(-4), qz(-6), qz(-4)]),
        (bones["RightUpperArm"], "rotation", [0.0, 1.5, 3.0], [qz(4), qz(6), qz(4)]),
    ])
    # The right arm held out forward, as if pointing or aiming; the forearm follows a target in game.
    g.animation("aim", [
        rot("RightUpperArm", [0.0], [-85]),
        rot("RightLowerArm", [0.0], [-5]),
        rot("Spine", [0.0, 1.0, 2.0], [0, 2, 0]),
        rot("Head", [0.0], [5]),
    ])
    g.animation("reach", [
        rot("RightUpperArm", [0.0], [-40]),
        rot("RightLowerArm", [0.0], [-40]),
        rot("Spine", [0.0], [10]),
    ])
    g.animation("wave", [
        (bones["RightUpperArm"], "rotation", [0.0, 0.3, 0.6, 0.9, 1.2], [qz(0), qz(150), qz(120), qz(150), qz(0)]),
    ])
    g.animation("death", [
        (bones["Hips"], "rotation", [0.0, 0.8], [qx(0), qx(-88)]),
        bob([0.0, 0.8], [hip[1], 0.15]),
        rot("LeftUpLeg", [0.0, 0.8], [0, 5]),
        rot("RightUpLeg", [0.0, 0.8], [0, 2]),
        rot("RightLeg", [0.0, 0.8], [0, 8]),
        (bones["LeftArm"], "rotation", [0.0, 0.8], [qxz(0, 0), qxz(-30, -40)]),
        (bones["RightUpperArm"], "rotation", [0.0, 0.8], [qxz(0, 0), qxz(-30, 40)]),
    ], loop=False)
    return g.write(os.path.join(out, "worker.glb"))


# ---- loads

def pallet_mesh(m, w=1.2, d=1.0):
    for z in (-0.43, -0.215, 0.0, 0.215, 0.43):
        m.box("wood", [0, 0.13, z * d], [w, 0.03, 0.12], uv_scale=0.8)
    for x in (-0.5, 0.0, 0.5):
        for z in (-0.42, 0.0, 0.42):
            m.box("wood", [x * w / 1.2, 0.06, z * d], [0.12, 0.1, 0.14], uv_scale=0.8)
        m.box("wood", [x * w / 1.2, 0.005, 0], [0.12, 0.01, d], uv_scale=0.8)


def loads(out):
    g = Gltf()
    pallet = Mesh()
    pallet_mesh(pallet)
    g.node("pallet", pallet, M)
    on_pallet = []
    # Concrete pipe pallet: three pipes on timber.
    m = Mesh()
    for x in (-0.36, 0.36):
        m.cylinder("concrete", [x, 0.5, 0], 0.35, 1.0, axis="z", segments=12, cap_mat="dark_steel")
    m.cylinder("concrete", [0, 1.1, 0], 0.35, 1.0, axis="z", segments=12, cap_mat="dark_steel")
    m.box("orange", [0, 0.5, 0.3], [1.2, 0.03, 0.05])
    on_pallet.append(("pipePallet", m))
    # Packages: cardboard boxes under a strap.
    m = Mesh()
    rnd = random.Random(2)
    for layer in range(3):
        for x in (-0.3, 0.3):
            for z in (-0.25, 0.25):
                h = 0.28
                m.box("cardboard", [x + rnd.uniform(-0.02, 0.02), 0.3 + layer * 0.3, z], [0.56, h, 0.46])
                m.box("white", [x, 0.3 + layer * 0.3 + 0.145, z], [0.2, 0.005, 0.12])
    m.box("black", [0, 0.6, 0], [1.22, 0.9, 0.03])
    on_pallet.append(("packages", m))
    # Construction material: bricks and a timber bundle.
    m = Mesh()
    for layer in range(4):
        for x in range(4):
            m.box("brick", [-0.42 + x * 0.28, 0.22 + layer * 0.13, -0.2], [0.26, 0.12, 0.55])
    for k in range(5):
        m.box("wood", [-0.4 + k * 0.2, 0.27, 0.3], [0.18, 0.18, 0.38], uv_scale=0.7)
    m.box("black", [0, 0.5, -0.2], [1.2, 0.02, 0.6])
    on_pallet.append(("constructionMaterial", m))
    # Barrel rack: a wooden cradle with three barrels.
    m = Mesh()
    for x in (-0.55, 0.55):
        m.box("wood", [x, 0.6, 0], [0.08, 0.9, 0.9], uv_scale=0.8)
    for x in (-0.38, 0.0, 0.38):
        m.cylinder("blue", [x, 0.58, 0], 0.18, 0.85, segments=10)
        m.cylinder("dark_steel", [x, 0.75, 0], 0.185, 0.04, segments=10)
    on_pallet.append(("barrelRack", m))
    # Crate.
    m = Mesh()
    m.box("wood", [0, 0.6, 0], [1.1, 0.8, 0.9], uv_scale=0.9)
    for y in (0.25, 0.95):
        m.box("dark_steel", [0, y, 0], [1.12, 0.05, 0.92])
    on_pallet.append(("crate", m))
    # Each load on a pallet: its own goods and the one shared pallet mesh under it.
    for name, goods in on_pallet:
        n = g.node(name, goods, M)
        g.node("pallet", pallet, M, parent=n)
    # A wooden rack (shelf) load.
    m = Mesh()
    for x in (-0.55, 0.55):
        for z in (-0.4, 0.4):
            m.box("wood", [x, 0.6, z], [0.08, 1.2, 0.08], uv_scale=0.8)
    for y in (0.15, 0.6, 1.15):
        m.box("wood", [0, y, 0], [1.2, 0.05, 0.9], uv_scale=0.8)
    g.node("woodenRack", m, M)
    m = Mesh()
    m.cylinder("red", [0, 0.45, 0], 0.3, 0.9, segments=12)
    for y in (0.15, 0.75):
        m.cylinder("dark_steel", [0, y, 0], 0.31, 0.04, segments=12)
    g.node("barrel", m, M)
    return g.write(os.path.join(out, "loads.glb"))


# ---- yard dressing

def yard(out):
    """Dressing for the town: pieces without colliders, placed by content/prefabs/dressing.json."""
    g = Gltf()
    # Lamp post with a glowing head.
    m = Mesh()
    m.cylinder("dark_steel", [0, 4.0, 0], 0.1, 8.0, segments=8, radius2=0.07)
    m.box("dark_steel", [0, 7.95, 0.6], [0.12, 0.1, 1.3])
    m.box("light", [0, 7.85, 1.15], [0.35, 0.08, 0.5])
    g.node("lampPost", m, M)
    # Fence panel 3 m long.
    m = Mesh()
    for x in (-1.5, 1.5):
        m.cylinder("steel", [x, 1.0, 0], 0.04, 2.0, segments=6)
    for y in (0.1, 1.0, 1.95):
        m.box("steel", [0, y, 0], [3.0, 0.04, 0.04])
    for k in range(8):
        m.box("steel", [-1.3 + k * 0.37, 1.0, 0], [0.015, 1.9, 0.015], skip=("+y", "-y"))
    g.node("fence", m, M)
    # Tree.
    m = Mesh()
    m.cylinder("bark", [0, 1.25, 0], 0.18, 2.5, segments=7, radius2=0.12)
    m.cylinder("leaf", [0, 3.2, 0], 1.6, 2.4, segments=8, radius2=0.9)
    m.cylinder("leaf", [0, 4.8, 0], 1.0, 1.6, segments=8, radius2=0.0)
    g.node("tree", m, M)
    # Sign on two posts.
    m = Mesh()
    for x in (-0.9, 0.9):
        m.box("dark_steel", [x, 1.2, 0], [0.08, 2.4, 0.08])
    m.box("sign", [0, 2.2, 0.05], [2.2, 0.9, 0.04])
    m.box("white", [0, 2.2, 0.075], [1.9, 0.08, 0.01])
    g.node("sign", m, M)
    # Bollard, barrier pole, traffic cone.
    m = Mesh()
    m.cylinder("dark_steel", [0, 0.35, 0], 0.22, 0.7, segments=10, radius2=0.17)
    m.cylinder("dark_steel", [0, 0.75, 0], 0.3, 0.1, segments=10)
    g.node("bollard", m, M)
    m = Mesh()
    m.cylinder("orange", [0, 0.38, 0], 0.2, 0.75, segments=10, radius2=0.03)
    m.cylinder("white", [0, 0.4, 0], 0.125, 0.1, segments=10, radius2=0.11)
    m.box("black", [0, 0.02, 0], [0.45, 0.04, 0.45])
    g.node("cone", m, M)
    # Town skyline: a ring of blocks seen far off, windows lit by an emissive texture.
    m = Mesh()
    rnd = random.Random(11)
    count = 56
    radius = 370.0
    for k in range(count):
        a = 360.0 * k / count
        hgt = rnd.uniform(9, 34)
        wdt = rnd.uniform(18, 34)
        m.push(offset=(0, 0, 0), ry=a)
        m.box("town", [0, hgt / 2, radius + rnd.uniform(-25, 25)], [wdt, hgt, 16], uv_scale=1 / 16.0, skip=("-y",))
        m.pop()
    g.node("skyline", m, M)
    return g.write(os.path.join(out, "yard.glb"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "content", "models"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for fn in (forklift, lambda o: truck_like(o, "truck"), lambda o: truck_like(o, "flatbed", flat=True,
                                                                                 color="green"),
               cars, machines, worker, loads, yard):
        total += fn(args.out)
    print("models: %d bytes in %s" % (total, args.out))


if __name__ == "__main__":
    main()
