#!/usr/bin/env python3
"""Draws the ground and wall textures of the town into content/textures/ (small, tileable, greyish
so the scene's own colours tint them). Rerun after changing one:

    python3 tools/models/make_textures.py
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gltf_writer import png  # noqa: E402

OUT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "content", "textures"))


def noise_grid(n, seed):
    rnd = random.Random(seed)
    return [[rnd.random() for _ in range(n)] for _ in range(n)]


def smooth(grid, x, y, size):
    n = len(grid)
    fx, fy = x / size * n, y / size * n
    x0, y0 = int(fx) % n, int(fy) % n
    x1, y1 = (x0 + 1) % n, (y0 + 1) % n
    tx, ty = fx - int(fx), fy - int(fy)
    a = grid[y0][x0] * (1 - tx) + grid[y0][x1] * tx
    b = grid[y1][x0] * (1 - tx) + grid[y1][x1] * tx
    return a * (1 - ty) + b * ty


def concrete():
    g1, g2 = noise_grid(8, 1), noise_grid(32, 2)
    rnd = random.Random(3)

    def px(x, y):
        v = 200 + 30 * (smooth(g1, x, y, 128) - 0.5) + 24 * (smooth(g2, x, y, 128) - 0.5) + rnd.uniform(-8, 8)
        if x < 2 or y < 2:
            v -= 70  # the joint between slabs
        return (v, v * 0.98, v * 0.94, 255)
    return png(128, 128, px)


def road():
    g = noise_grid(32, 4)
    rnd = random.Random(5)

    def px(x, y):
        v = 92 + 26 * (smooth(g, x, y, 128) - 0.5) + rnd.uniform(-12, 12)
        c = (v, v, v * 1.02)
        edge = 6 <= y <= 9 or 118 <= y <= 121
        centre = 62 <= y <= 65 and (x // 32) % 2 == 0
        if edge or centre:
            c = (250, 250, 245) if not centre else (250, 215, 90)
        return (c[0], c[1], c[2], 255)
    return png(128, 128, px)


def grass():
    g1, g2 = noise_grid(8, 6), noise_grid(32, 7)
    rnd = random.Random(8)

    def px(x, y):
        v = 0.85 + 0.3 * (smooth(g1, x, y, 64) - 0.5) + 0.2 * (smooth(g2, x, y, 64) - 0.5) + rnd.uniform(-0.08, 0.08)
        return (200 * v, 235 * v, 170 * v, 255)
    return png(64, 64, px)


def cladding():
    # Vertical ribs of a metal wall, light so the building's colour shows through.
    def px(x, y):
        s = math.cos(x / 64 * 2 * math.pi * 4)
        v = 215 + 30 * s
        return (v, v, v, 255)
    return png(64, 16, px)


def ripples():
    # A tileable normal map of small crossing waves for the water.
    def px(x, y):
        a = 2 * math.pi * x / 64
        b = 2 * math.pi * y / 64
        dx = 0.5 * math.cos(a * 3 + math.sin(b * 2)) + 0.3 * math.cos(a * 5 + b * 4)
        dy = 0.5 * math.cos(b * 4 + math.sin(a)) + 0.3 * math.cos(b * 7 - a * 2)
        return (128 + 60 * dx, 128 + 60 * dy, 230, 255)
    return png(64, 64, px)


def mesh_fence():
    # Wire mesh: posts every texture, a diamond grid between; see-through elsewhere.
    def px(x, y):
        post = x < 3
        wire = (x + y) % 8 == 0 or (x - y) % 8 == 0
        rail = y < 2 or 30 <= y <= 31
        if post or rail:
            return (200, 200, 200, 255)
        return (190, 190, 190, 200) if wire else (0, 0, 0, 0)
    return png(32, 32, px)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, fn in (("concrete", concrete), ("road", road), ("grass", grass), ("cladding", cladding),
                     ("ripples", ripples), ("fence", mesh_fence)):
        data = fn()
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(data)
        print("%s.png: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
