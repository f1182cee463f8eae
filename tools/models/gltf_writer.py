"""A small glTF 2.0 binary (.glb) writer and a builder of low-poly parts, plain Python only.

Parts are flat-shaded boxes, cylinders, cones and wedges, grouped by material. Colours are given
in sRGB like the game's materials and written as linear factors, as the format wants.
"""
import json
import math
import struct
import zlib


def srgb_to_linear(c):
    return [pow(max(0.0, min(1.0, x)), 2.2) for x in c]


def png(width, height, pixel):
    """A PNG of RGBA pixels from pixel(x, y) -> (r, g, b, a) in 0..255."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(bytes(max(0, min(255, int(v))) for v in pixel(x, y)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def v_add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def v_sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def v_scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def v_cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def v_norm(a):
    l = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) or 1.0
    return [a[0] / l, a[1] / l, a[2] / l]


def rot_y(p, deg):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return [c * p[0] + s * p[2], p[1], -s * p[0] + c * p[2]]


def rot_x(p, deg):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return [p[0], c * p[1] - s * p[2], s * p[1] + c * p[2]]


def rot_z(p, deg):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return [c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]]


class Mesh:
    """Triangles grouped by material name; each group becomes one primitive."""

    def __init__(self):
        self.groups = {}
        self.xform = []  # stack of functions applied to points (and normals) of new parts
        # A skinned mesh: a function giving a placed point's joints and weights, [(joint, weight)...]
        # of at most four joints; set it before adding the parts it weights.
        self.skin_fn = None

    def _g(self, mat):
        return self.groups.setdefault(mat, {"p": [], "n": [], "uv": [], "i": [], "j": [], "w": []})

    def _vertex(self, g, p, n, uv):
        g["p"].append(p)
        g["n"].append(n)
        g["uv"].append(uv)
        if self.skin_fn:
            pairs = [(j, w) for j, w in self.skin_fn(p) if w > 0][:4]
            total = sum(w for _, w in pairs)
            pairs += [(0, 0.0)] * (4 - len(pairs))
            g["j"].append([j for j, _ in pairs])
            g["w"].append([w / total for _, w in pairs])

    def _tp(self, p):
        for f in reversed(self.xform):
            p = f(p, True)
        return p

    def _tn(self, n):
        for f in reversed(self.xform):
            n = f(n, False)
        return v_norm(n)

    def push(self, offset=(0, 0, 0), ry=0.0, rx=0.0, rz=0.0):
        def f(p, is_point):
            q = rot_z(rot_x(rot_y(p, ry), rx), rz)
            return v_add(q, offset) if is_point else q
        self.xform.append(f)

    def pop(self):
        self.xform.pop()

    def tri(self, mat, a, b, c, uva=(0, 0), uvb=(1, 0), uvc=(1, 1)):
        g = self._g(mat)
        a, b, c = self._tp(a), self._tp(b), self._tp(c)
        n = v_norm(v_cross(v_sub(b, a), v_sub(c, a)))
        base = len(g["p"])
        for p, uv in ((a, uva), (b, uvb), (c, uvc)):
            self._vertex(g, p, n, uv)
        g["i"].extend([base, base + 1, base + 2])

    def quad(self, mat, a, b, c, d, uv=((0, 0), (1, 0), (1, 1), (0, 1))):
        """Counter-clockwise seen from the front."""
        g = self._g(mat)
        pts = [self._tp(p) for p in (a, b, c, d)]
        n = v_norm(v_cross(v_sub(pts[1], pts[0]), v_sub(pts[2], pts[0])))
        base = len(g["p"])
        for p, t in zip(pts, uv):
            self._vertex(g, p, n, t)
        g["i"].extend([base, base + 1, base + 2, base, base + 2, base + 3])

    def tube(self, mat, x, z, y0, y1, r0, r1, rings=6, segments=8):
        """A smooth upright tube from y0 (radius r0) up to y1 (radius r1), capped, in `rings` bands:
        rings bend where a skin weights them."""
        g = self._g(mat)
        base = len(g["p"])
        for ri in range(rings + 1):
            t = ri / rings
            y, r = y0 + (y1 - y0) * t, r0 + (r1 - r0) * t
            for k in range(segments + 1):
                a = 2 * math.pi * k / segments
                n = [math.cos(a), 0.0, math.sin(a)]
                self._vertex(g, self._tp([x + n[0] * r, y, z + n[2] * r]), self._tn(n), (k / segments, t))
        row = segments + 1
        for ri in range(rings):
            for k in range(segments):
                a, b = base + ri * row + k, base + (ri + 1) * row + k
                g["i"].extend([a, b, b + 1, a, b + 1, a + 1])
        for ri, y, up in ((0, y0, False), (rings, y1, True)):
            centre = len(g["p"])
            self._vertex(g, self._tp([x, y, z]), self._tn([0, 1 if up else -1, 0]), (0.5, 0.5))
            for k in range(segments):
                a, b = base + ri * row + k, base + ri * row + k + 1
                g["i"].extend([centre, b, a] if up else [centre, a, b])

    def box(self, mat, center, size, uv_scale=1.0, skip=()):
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        x0, x1, y0, y1, z0, z1 = cx - hx, cx + hx, cy - hy, cy + hy, cz - hz, cz + hz
        s = uv_scale

        def uv(w, h):
            return ((0, 0), (w * s, 0), (w * s, h * s), (0, h * s))
        faces = {
            "+z": ([x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1], uv(size[0], size[1])),
            "-z": ([x1, y0, z0], [x0, y0, z0], [x0, y1, z0], [x1, y1, z0], uv(size[0], size[1])),
            "+x": ([x1, y0, z1], [x1, y0, z0], [x1, y1, z0], [x1, y1, z1], uv(size[2], size[1])),
            "-x": ([x0, y0, z0], [x0, y0, z1], [x0, y1, z1], [x0, y1, z0], uv(size[2], size[1])),
            "+y": ([x0, y1, z1], [x1, y1, z1], [x1, y1, z0], [x0, y1, z0], uv(size[0], size[2])),
            "-y": ([x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1], uv(size[0], size[2])),
        }
        for k, (a, b, c, d, t) in faces.items():
            if k not in skip:
                self.quad(mat, a, b, c, d, t)

    def cylinder(self, mat, center, radius, length, axis="y", segments=12, cap_mat=None, radius2=None):
        """A prism along an axis; radius2 makes it a cone frustum."""
        r2 = radius if radius2 is None else radius2
        cap = cap_mat or mat

        def place(a, r, h):
            x, y = math.cos(a) * r, math.sin(a) * r
            if axis == "y":
                p = [x, h, y]
            elif axis == "x":
                p = [h, x, y]
            else:
                p = [x, y, h]
            return v_add(p, center)
        h0, h1 = -length / 2, length / 2
        for k in range(segments):
            a0 = 2 * math.pi * k / segments
            a1 = 2 * math.pi * (k + 1) / segments
            u0, u1 = k / segments, (k + 1) / segments
            p00, p01 = place(a0, radius, h0), place(a1, radius, h0)
            p10, p11 = place(a0, r2, h1), place(a1, r2, h1)
            if axis == "y":
                self.quad(mat, p00, p10, p11, p01, ((u0, 0), (u0, 1), (u1, 1), (u1, 0)))
            else:
                self.quad(mat, p00, p01, p11, p10, ((u0, 0), (u1, 0), (u1, 1), (u0, 1)))
            c0, c1 = place(0, 0, h0), place(0, 0, h1)
            if axis == "y":
                self.tri(cap, c0, p00, p01)
                if r2 > 0:
                    self.tri(cap, c1, p11, p10)
            else:
                self.tri(cap, c0, p01, p00)
                if r2 > 0:
                    self.tri(cap, c1, p10, p11)

    def wedge(self, mat, center, size, top_front=0.0):
        """A box whose top slopes down toward +z: the top's front edge is at height top_front."""
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        x0, x1, y0, y1, z0, z1 = cx - hx, cx + hx, cy - hy, cy + hy, cz - hz, cz + hz
        yf = y0 + top_front
        self.quad(mat, [x0, y0, z1], [x1, y0, z1], [x1, yf, z1], [x0, yf, z1])
        self.quad(mat, [x1, y0, z0], [x0, y0, z0], [x0, y1, z0], [x1, y1, z0])
        self.quad(mat, [x0, yf, z1], [x1, yf, z1], [x1, y1, z0], [x0, y1, z0])
        self.quad(mat, [x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1])
        self.quad(mat, [x1, y0, z1], [x1, y0, z0], [x1, y1, z0], [x1, yf, z1])
        self.quad(mat, [x0, y0, z0], [x0, y0, z1], [x0, yf, z1], [x0, y1, z0])

    def triangles(self):
        return sum(len(g["i"]) // 3 for g in self.groups.values())


class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "Yard Shift tools/models"}, "scenes": [{"nodes": []}],
                    "scene": 0, "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": [],
                    "buffers": []}
        self.bin = bytearray()
        self.mat_index = {}
        self.textures = {}
        self.mesh_index = {}  # id of a Mesh already written: nodes share it

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin.extend(data)
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def _accessor(self, values, kind, comp=5126, target=34962, minmax=False):
        n = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = [x for v in values for x in (v if isinstance(v, (list, tuple)) else [v])]
        fmt = {5126: "f", 5123: "H", 5125: "I"}[comp]
        view = self._view(struct.pack("<%d%s" % (len(flat), fmt), *flat), target)
        acc = {"bufferView": view, "componentType": comp, "count": len(values), "type": kind}
        if minmax:
            vals = [v if isinstance(v, (list, tuple)) else [v] for v in values]
            acc["min"] = [min(v[k] for v in vals) for k in range(n)]
            acc["max"] = [max(v[k] for v in vals) for k in range(n)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def texture(self, key, png_bytes):
        if key in self.textures:
            return self.textures[key]
        view = self._view(png_bytes)
        self.doc.setdefault("images", []).append({"bufferView": view, "mimeType": "image/png"})
        self.doc.setdefault("samplers", [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}])
        self.doc.setdefault("textures", []).append({"sampler": 0, "source": len(self.doc["images"]) - 1})
        self.textures[key] = len(self.doc["textures"]) - 1
        return self.textures[key]

    def material(self, name, props):
        if name in self.mat_index:
            return self.mat_index[name]
        color = props.get("color", (0.8, 0.8, 0.8, 1.0))
        m = {"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": srgb_to_linear(color[:3]) + [color[3] if len(color) > 3 else 1.0],
            "metallicFactor": props.get("metallic", 0.0), "roughnessFactor": props.get("roughness", 0.8)}}
        if "emissive" in props:
            m["emissiveFactor"] = srgb_to_linear(props["emissive"])
        for key, slot in (("baseTex", None), ("mrTex", None), ("normalTex", None), ("emissiveTex", None)):
            if key in props:
                idx = self.texture(props[key][0], props[key][1])
                if key == "baseTex":
                    m["pbrMetallicRoughness"]["baseColorTexture"] = {"index": idx}
                elif key == "mrTex":
                    m["pbrMetallicRoughness"]["metallicRoughnessTexture"] = {"index": idx}
                elif key == "normalTex":
                    m["normalTexture"] = {"index": idx}
                else:
                    m["emissiveTexture"] = {"index": idx}
        if len(color) > 3 and color[3] < 1.0:
            m["alphaMode"] = "BLEND"
        self.doc["materials"].append(m)
        self.mat_index[name] = len(self.doc["materials"]) - 1
        return self.mat_index[name]

    def mesh(self, name, mesh, materials):
        if id(mesh) in self.mesh_index:
            return self.mesh_index[id(mesh)][0]
        prims = []
        for mat, g in mesh.groups.items():
            if not g["i"]:
                continue
            attributes = {"POSITION": self._accessor(g["p"], "VEC3", minmax=True),
                          "NORMAL": self._accessor(g["n"], "VEC3"),
                          "TEXCOORD_0": self._accessor(g["uv"], "VEC2")}
            if g["j"]:
                attributes["JOINTS_0"] = self._accessor(g["j"], "VEC4", 5123)
                attributes["WEIGHTS_0"] = self._accessor(g["w"], "VEC4")
            prims.append({
                "attributes": attributes,
                "indices": self._accessor(g["i"], "SCALAR", 5123 if len(g["p"]) < 65536 else 5125, 34963),
                "material": self.material(mat, materials[mat]),
            })
        self.doc["meshes"].append({"name": name, "primitives": prims})
        self.mesh_index[id(mesh)] = (len(self.doc["meshes"]) - 1, mesh)
        return len(self.doc["meshes"]) - 1

    def node(self, name, mesh=None, materials=None, translation=None, rotation=None, parent=None, skin=None):
        n = {"name": name}
        if mesh is not None and mesh.triangles():
            n["mesh"] = self.mesh(name, mesh, materials)
        if skin is not None:
            n["skin"] = skin
        if translation and any(translation):
            n["translation"] = list(translation)
        if rotation:
            n["rotation"] = list(rotation)
        self.doc["nodes"].append(n)
        idx = len(self.doc["nodes"]) - 1
        if parent is None:
            self.doc["scenes"][0]["nodes"].append(idx)
        else:
            self.doc["nodes"][parent].setdefault("children", []).append(idx)
        return idx

    def skin(self, name, joints, inverse_bind):
        acc = self._accessor(inverse_bind, "MAT4", target=None)
        self.doc.setdefault("skins", []).append({"name": name, "joints": joints, "inverseBindMatrices": acc})
        return len(self.doc["skins"]) - 1

    def animation(self, name, channels, loop=True):
        """channels: list of (node, path, times, values); loop=False marks a one-shot clip."""
        anim = {"name": name, "samplers": [], "channels": []}
        if not loop:
            anim["extras"] = {"loop": False}
        for node, path, times, values in channels:
            kind = "VEC4" if path == "rotation" else "VEC3"
            s = {"input": self._accessor(times, "SCALAR", target=None, minmax=True),
                 "output": self._accessor(values, kind, target=None), "interpolation": "LINEAR"}
            anim["samplers"].append(s)
            anim["channels"].append({"sampler": len(anim["samplers"]) - 1, "target": {"node": node, "path": path}})
        self.doc.setdefault("animations", []).append(anim)

    def write(self, path):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        doc = {k: v for k, v in self.doc.items() if v != []}
        js = json.dumps(doc, separators=(",", ":")).encode()
        while len(js) % 4:
            js += b" "
        total = 12 + 8 + len(js) + 8 + len(self.bin)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(js), 0x4E4F534A) + js)
            f.write(struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))
        return total
