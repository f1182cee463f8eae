#!/usr/bin/env python3
"""Marks the eight jobs on a screenshot of the Map scene (Port Ashby from straight above) and
writes the README's map. Each job gets a numbered disc where its vehicle starts and small squares
of the same colour on the zones of its chain, joined by a thin line in the order they are played.
Positions come from the level files and the camera from the Map scene, so the marks follow any
change to either. Plain Python.

    map.py OUT.png SHOT.png [CONTENT_DIR]
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shrink  # noqa: E402

COLOURS = [(230, 57, 70), (244, 162, 97), (233, 196, 106), (42, 157, 143),
           (38, 70, 83), (131, 56, 236), (58, 134, 255), (255, 0, 110)]

# 5x7 digits, one string of five columns' bits per row.
DIGITS = {
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
}


def camera(content):
    scene = json.load(open(os.path.join(content, "scenes", "Map.json")))
    cam = next(o for o in scene["objects"] if o.get("name") == "mapCam")
    fields = cam["components"][0].get("fields", {})
    return cam["position"], fields.get("fieldOfView", 60.0)


def places(content, level):
    """The start and the zones of a level, in file order (the order the chain plays them)."""
    found = []

    def walk(o, base):
        p = [a + b for a, b in zip(base, o.get("position", [0, 0, 0]))]
        name = o.get("name", "")
        if name == "startPoint":
            found.insert(0, p)
        elif name.startswith("zone") or o.get("prefab") == "zone":
            found.append(p)
        for c in o.get("children", []):
            walk(c, p)
    walk(json.load(open(os.path.join(content, "levels", "level%d.json" % level))), [0, 0, 0])
    return found


def main():
    out, shot = sys.argv[1], sys.argv[2]
    content = sys.argv[3] if len(sys.argv) > 3 else "content"
    rows = [list(r) for r in shrink.read_png(shot)]
    h, w = len(rows), len(rows[0])
    (cx, cy, cz), fov = camera(content)
    half = cy * math.tan(math.radians(fov) / 2)  # metres from the middle to the top edge, on the ground

    def to_pixel(p):
        return (w / 2 + (p[0] - cx) / half * (h / 2), h / 2 - (p[2] - cz) / half * (h / 2))

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            rows[y][x] = c

    def disc(px, py, r, c):
        for y in range(int(py - r), int(py + r) + 1):
            for x in range(int(px - r), int(px + r) + 1):
                if (x - px) ** 2 + (y - py) ** 2 <= r * r:
                    put(x, y, c)

    def line(a, b, c):
        n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]))) + 1
        for i in range(n + 1):
            t = i / n
            x, y = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            for dx in (0, 1):
                put(int(x) + dx, int(y), c)

    for level in range(1, 9):
        c = COLOURS[level - 1]
        pts = [to_pixel(p) for p in places(content, level)]
        for a, b in zip(pts, pts[1:]):
            line(a, b, c)
        for px, py in pts[1:]:
            for y in range(int(py) - 4, int(py) + 5):
                for x in range(int(px) - 4, int(px) + 5):
                    put(x, y, (255, 255, 255) if abs(x - int(px)) == 4 or abs(y - int(py)) == 4 else c)
        px, py = pts[0]
        disc(px, py, 15, (255, 255, 255))
        disc(px, py, 13, c)
        glyph, scale = DIGITS[str(level)], 3
        for gy, bits in enumerate(glyph):
            for gx, bit in enumerate(bits):
                if bit == "1":
                    for sy in range(scale):
                        for sx in range(scale):
                            put(int(px) - 7 + gx * scale + sx, int(py) - 10 + gy * scale + sy, (255, 255, 255))
    print("%s: %d bytes" % (out, shrink.write_indexed(out, rows)))


if __name__ == "__main__":
    main()
