#!/usr/bin/env python3
"""Makes screenshots small enough for the README: reads RGBA PNGs, optionally tiles several into one
picture, and writes an indexed PNG of at most 256 colours (the most used colours at 5 bits a
channel, each pixel taking the nearest). Plain Python.

    shrink.py OUT.png IN.png                 one picture
    shrink.py --tile COLS OUT.png IN.png...  several side by side, COLS to a row
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    pos, idat, w, palette = 8, b"", 0, None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 3, 6), path + ": 8-bit RGB, RGBA or indexed only"
            bpp = {2: 3, 3: 1, 6: 4}[ctype]
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if palette:
            rows.append([palette[v] for v in line])
        else:
            rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return rows


def write_indexed(path, rows):
    h, w = len(rows), len(rows[0])
    counts = {}
    for r in rows:
        for c in r:
            k = (c[0] >> 3, c[1] >> 3, c[2] >> 3)
            counts[k] = counts.get(k, 0) + 1
    top = sorted(counts, key=counts.get, reverse=True)[:256]
    palette = [((k[0] << 3) | 4, (k[1] << 3) | 4, (k[2] << 3) | 4) for k in top]
    index = {k: i for i, k in enumerate(top)}
    memo = {}

    def nearest(k):
        if k in index:
            return index[k]
        if k not in memo:
            memo[k] = min(range(len(top)), key=lambda i: (top[i][0] - k[0]) ** 2 * 3 + (top[i][1] - k[1]) ** 2 * 4 +
                          (top[i][2] - k[2]) ** 2 * 2)
        return memo[k]
    raw = bytearray()
    for r in rows:
        raw.append(0)
        raw.extend(nearest((c[0] >> 3, c[1] >> 3, c[2] >> 3)) for c in r)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0))
    out += chunk(b"PLTE", bytes(v for c in palette for v in c)) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    open(path, "wb").write(out)
    return len(out)


def main():
    args = sys.argv[1:]
    cols = 1
    if args and args[0] == "--tile":
        cols, args = int(args[1]), args[2:]
    out, ins = args[0], args[1:]
    pics = [read_png(p) for p in ins]
    h, w = len(pics[0]), len(pics[0][0])
    rows = []
    for start in range(0, len(pics), cols):
        group = pics[start:start + cols]
        for y in range(h):
            line = []
            for p in group:
                line.extend(p[y])
            line.extend([(0, 0, 0)] * (w * (cols - len(group))))
            rows.append(line)
    print("%s: %d bytes" % (out, write_indexed(out, rows)))


if __name__ == "__main__":
    main()
