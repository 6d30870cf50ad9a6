"""Indexed 8-bit drawing: images, palettes, shapes, our font and PNG output.

Standard library only. An image is a dict with w, h and px (one palette index
a byte, row by row).
"""
import math
import os
import re
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def newImage(w, h, fill=0):
    return {"w": w, "h": h, "px": bytearray([fill]) * (w * h)}


def crop(img, x, y, w, h):
    out = newImage(w, h)
    for row in range(h):
        start = (y + row) * img["w"] + x
        out["px"][row * w:(row + 1) * w] = img["px"][start:start + w]
    return out


def paste(dst, src, x, y, transparent=None):
    for row in range(src["h"]):
        for col in range(src["w"]):
            v = src["px"][row * src["w"] + col]
            if v != transparent:
                put(dst, x + col, y + row, v)


def put(img, x, y, c):
    if 0 <= x < img["w"] and 0 <= y < img["h"]:
        img["px"][y * img["w"] + x] = c


def get(img, x, y):
    return img["px"][y * img["w"] + x]


def colourAt(c, x, y):
    return c(x, y) if callable(c) else c


def fillRect(img, x0, y0, x1, y1, c):
    """Fills x0..x1, y0..y1, bounds included."""
    x0, y0 = max(x0, 0), max(y0, 0)
    x1, y1 = min(x1, img["w"] - 1), min(y1, img["h"] - 1)
    if x1 < x0:
        return
    w = img["w"]
    for y in range(y0, y1 + 1):
        if callable(c):
            for x in range(x0, x1 + 1):
                img["px"][y * w + x] = c(x, y)
        else:
            img["px"][y * w + x0:y * w + x1 + 1] = bytes([c]) * (x1 - x0 + 1)


def ramp(start, count):
    """A colour function factory: t in 0..1 to an index of a ramp, dithered."""
    def at(t, x, y):
        v = max(0.0, min(1.0, t)) * (count - 1)
        i = int(v + (BAYER4[y & 3][x & 3] + 0.5) / 16.0)
        return start + min(i, count - 1)
    return at


def streakRamp(start, count, run=8):
    """Like ramp(), but the pattern's cells are run pixels wide: the dither
    then comes in short horizontal runs, which the PCX run-length coding
    stores in two bytes each instead of one or two bytes a pixel."""
    def at(t, x, y):
        v = max(0.0, min(1.0, t)) * (count - 1)
        i = int(v + (BAYER4[y & 3][(x // run) & 3] + 0.5) / 16.0)
        return start + min(i, count - 1)
    return at


def vgrad(rampAt, y0, y1, t0=0.0, t1=1.0):
    span = max(1, y1 - y0)
    return lambda x, y: rampAt(t0 + (t1 - t0) * (y - y0) / span, x, y)


def hgrad(rampAt, x0, x1, t0=0.0, t1=1.0):
    span = max(1, x1 - x0)
    return lambda x, y: rampAt(t0 + (t1 - t0) * (x - x0) / span, x, y)


def fillPolygon(img, points, c):
    ys = [p[1] for p in points]
    for y in range(max(0, int(min(ys))), min(img["h"], int(math.ceil(max(ys))) + 1)):
        yc = y + 0.5
        xs = []
        for i in range(len(points)):
            (xa, ya), (xb, yb) = points[i], points[(i + 1) % len(points)]
            if (ya <= yc < yb) or (yb <= yc < ya):
                xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
        xs.sort()
        for a, b in zip(xs[0::2], xs[1::2]):
            for x in range(max(0, int(round(a))), min(img["w"], int(round(b)))):
                img["px"][y * img["w"] + x] = colourAt(c, x, y)


def fillEllipse(img, cx, cy, rx, ry, c):
    for y in range(max(0, int(cy - ry)), min(img["h"], int(cy + ry) + 2)):
        dy = (y + 0.5 - cy) / ry
        if abs(dy) > 1:
            continue
        half = rx * math.sqrt(1 - dy * dy)
        for x in range(max(0, int(round(cx - half))), min(img["w"], int(round(cx + half)))):
            img["px"][y * img["w"] + x] = colourAt(c, x, y)


def fillRing(img, cx, cy, r0, r1, c):
    for y in range(max(0, int(cy - r1)), min(img["h"], int(cy + r1) + 2)):
        for x in range(max(0, int(cx - r1)), min(img["w"], int(cx + r1) + 2)):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if r0 <= d < r1:
                img["px"][y * img["w"] + x] = colourAt(c, x, y)


def line(img, x0, y0, x1, y1, c, width=1):
    steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for dx in range(width):
            for dy in range(width):
                px, py = int(round(x)) + dx - width // 2, int(round(y)) + dy - width // 2
                put(img, px, py, colourAt(c, px, py))


def frame(img, x0, y0, x1, y1, light, dark):
    """A one-pixel bevel: light on top and left, dark on bottom and right."""
    fillRect(img, x0, y0, x1, y0, light)
    fillRect(img, x0, y0, x0, y1, light)
    fillRect(img, x0, y1, x1, y1, dark)
    fillRect(img, x1, y0, x1, y1, dark)


# --- Palettes: 256 (r, g, b) triples ---------------------------------------

def newPalette():
    return [(0, 0, 0)] * 256


def setRamp(pal, start, count, stops):
    """Fills count entries from start along colour stops spread evenly."""
    for i in range(count):
        t = i / max(1, count - 1) * (len(stops) - 1)
        k = min(int(t), len(stops) - 2)
        f = t - k
        a, b = stops[k], stops[k + 1]
        pal[start + i] = tuple(int(round(a[j] + (b[j] - a[j]) * f)) for j in range(3))


UI_COLOURS = [(180, 180, 180), (90, 180, 200), (30, 30, 120), (250, 0, 0), (0, 250, 0),
              (0, 0, 250), (250, 250, 0), (90, 180, 200), (255, 255, 255), (0, 0, 0)]


def setUiColours(pal):
    for i, c in enumerate(UI_COLOURS):
        pal[100 + i] = c


# --- Our font ------------------------------------------------------------------

_glyphs = None


def glyphs():
    """The 256 glyphs (16 rows each) of src/screen/font_glyphs.cpp."""
    global _glyphs
    if _glyphs is None:
        with open(os.path.join(ROOT, "src/screen/font_glyphs.cpp"), encoding="utf-8") as f:
            rows = re.findall(r"\{((?:0x[0-9A-F]{2}, ){31}0x[0-9A-F]{2})\}", f.read())
        if len(rows) != 256:
            raise SystemExit("src/screen/font_glyphs.cpp: expected 256 glyphs")
        _glyphs = [[int(v, 16) for v in r.split(", ")[:16]] for r in rows]
    return _glyphs


_HUNGARIAN = {"Í": 0x8D, "Á": 0x8F, "ő": 0x93, "Ó": 0x95, "ű": 0x96, "Ú": 0x97,
              "Ű": 0x98, "§": 0x9D, "Ő": 0xA7}


def encode(text):
    out = []
    for ch in text:
        if ch in _HUNGARIAN:
            out.append(_HUNGARIAN[ch])
        else:
            try:
                out.append(ch.encode("cp437")[0])
            except UnicodeEncodeError:
                raise SystemExit(f"no code for {ch!r} in {text!r}")
    return out


def scale2x(bits):
    """EPX / Scale2x on a list of rows of 0/1: doubles and rounds diagonals."""
    h, w = len(bits), len(bits[0])
    out = [[0] * (2 * w) for _ in range(2 * h)]
    for y in range(h):
        for x in range(w):
            p = bits[y][x]
            a = bits[y - 1][x] if y > 0 else 0
            b = bits[y][x + 1] if x + 1 < w else 0
            c = bits[y][x - 1] if x > 0 else 0
            d = bits[y + 1][x] if y + 1 < h else 0
            e0 = a if (c == a and c != d and a != b) else p
            e1 = b if (a == b and a != c and b != d) else p
            e2 = c if (d == c and d != b and c != a) else p
            e3 = d if (b == d and b != a and d != c) else p
            out[2 * y][2 * x], out[2 * y][2 * x + 1] = e0, e1
            out[2 * y + 1][2 * x], out[2 * y + 1][2 * x + 1] = e2, e3
    return out


def textBitmap(text, smooth=0, scale=1, spacing=0):
    """Rows of 0/1 for a text in our font, smoothed 2x `smooth` times, then scaled."""
    codes = encode(text)
    g = glyphs()
    rows = [[] for _ in range(16)]
    for i, code in enumerate(codes):
        for r in range(16):
            rows[r].extend((g[code][r] >> (7 - c)) & 1 for c in range(8))
            if i + 1 < len(codes):
                rows[r].extend([0] * spacing)
    if not codes:
        return [[0]]
    for _ in range(smooth):
        rows = scale2x(rows)
    if scale > 1:
        rows = [[v for v in row for _ in range(scale)] for row in rows for _ in range(scale)]
    return rows


def inkBox(bits):
    ys = [y for y, row in enumerate(bits) if any(row)]
    xs = [x for x in range(len(bits[0])) if any(row[x] for row in bits)]
    if not ys:
        return 0, 0, 0, 0
    return min(xs), min(ys), max(xs), max(ys)


def drawBits(img, bits, x, y, c):
    for r, row in enumerate(bits):
        for col, v in enumerate(row):
            if v:
                px, py = x + col, y + r
                if 0 <= px < img["w"] and 0 <= py < img["h"]:
                    img["px"][py * img["w"] + px] = colourAt(c, px, py)


def drawText(img, x, y, text, c, smooth=0, scale=1, shadow=None, spacing=0):
    """Text with its cell's top-left at (x, y); an optional shadow one pixel down-right."""
    bits = textBitmap(text, smooth, scale, spacing)
    if shadow is not None:
        drawBits(img, bits, x + 1, y + 1, shadow)
    drawBits(img, bits, x, y, c)
    return bits


def drawTextCentred(img, cx, cy, text, c, smooth=0, scale=1, shadow=None, spacing=0):
    """Text whose ink box is centred on (cx, cy)."""
    bits = textBitmap(text, smooth, scale, spacing)
    x0, y0, x1, y1 = inkBox(bits)
    x = int(round(cx - (x0 + x1 + 1) / 2))
    y = int(round(cy - (y0 + y1 + 1) / 2))
    if shadow is not None:
        drawBits(img, bits, x + 1, y + 1, shadow)
    drawBits(img, bits, x, y, c)
    return x + x0, y + y0, x + x1, y + y1


def embossBits(img, bits, x, y, face, light, dark):
    """Chiselled text: light on the upper-left edges, dark on the lower-right."""
    h, w = len(bits), len(bits[0])
    for r in range(h):
        for col in range(w):
            if not bits[r][col]:
                continue
            up = bits[r - 1][col] if r > 0 else 0
            left = bits[r][col - 1] if col > 0 else 0
            down = bits[r + 1][col] if r + 1 < h else 0
            right = bits[r][col + 1] if col + 1 < w else 0
            c = face
            if not up or not left:
                c = light
            elif not down or not right:
                c = dark
            put(img, x + col, y + r, colourAt(c, x + col, y + r))


def outlineBits(bits, radius=1):
    """The bits grown by `radius` pixels (for outlines and glows)."""
    h, w = len(bits) + 2 * radius, len(bits[0]) + 2 * radius
    out = [[0] * w for _ in range(h)]
    for r, row in enumerate(bits):
        for c, v in enumerate(row):
            if v:
                for dy in range(-radius, radius + 1):
                    for dx in range(-radius, radius + 1):
                        if dx * dx + dy * dy <= radius * radius + radius:
                            out[r + radius + dy][c + radius + dx] = 1
    return out


# --- PNG --------------------------------------------------------------------------

def _chunk(kind, payload):
    return (struct.pack(">I", len(payload)) + kind + payload
            + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF))


def writePng(path, img, pal):
    w, h = img["w"], img["h"]
    raw = b"".join(b"\x00" + bytes(img["px"][y * w:(y + 1) * w]) for y in range(h))
    data = b"\x89PNG\r\n\x1a\n"
    data += _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0))
    data += _chunk(b"PLTE", b"".join(bytes(c) for c in pal))
    data += _chunk(b"IDAT", zlib.compress(raw, 9))
    data += _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# --- Texture: hashed noise, so a pixel's grain depends only on where it is -------

def hashUnit(x, y, seed=0):
    """A repeatable pseudo-random value in 0..1 for a pixel position."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0


def grainAt(x, y, seed=0):
    """Film grain: triangular noise in -1..1, denser near 0."""
    return hashUnit(x, y, seed) + hashUnit(x, y, seed + 7919) - 1.0


def smoothNoise(x, y, scale, seed=0, octaves=4):
    """Value noise in about 0..1: clouds, marble veins, wood."""
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        fx, fy = x / scale, y / scale
        ix, iy = math.floor(fx), math.floor(fy)
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        s = seed + o * 101
        a = hashUnit(ix, iy, s) + (hashUnit(ix + 1, iy, s) - hashUnit(ix, iy, s)) * tx
        b = hashUnit(ix, iy + 1, s) + (hashUnit(ix + 1, iy + 1, s) - hashUnit(ix, iy + 1, s)) * tx
        total += amp * (a + (b - a) * ty)
        norm += amp
        amp *= 0.5
        scale /= 2.0
    return total / norm


def grainRamp(start, count, amount=0.9, seed=0):
    """Like ramp(), but dithered by film grain instead of a regular pattern."""
    def at(t, x, y):
        v = max(0.0, min(1.0, t)) * (count - 1) + 0.5 + amount * grainAt(x, y, seed)
        return start + max(0, min(count - 1, int(math.floor(v))))
    return at


def grain(img, ramps, amount=0.8, seed=0, x0=0, y0=0, x1=None, y1=None):
    """Adds grain to every pixel of the given (start, count) ramps in a box:
    each moves up or down its own ramp by a level now and then, so flat
    fills and patterns read as scanned paint instead of flat colour."""
    x1 = img["w"] - 1 if x1 is None else x1
    y1 = img["h"] - 1 if y1 is None else y1
    owner = {}
    for start, count in ramps:
        for v in range(start, start + count):
            owner[v] = (start, count)
    w, px = img["w"], img["px"]
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            v = px[y * w + x]
            r = owner.get(v)
            if r is None:
                continue
            n = int(round(amount * grainAt(x, y, seed) * 1.6))
            px[y * w + x] = max(r[0], min(r[0] + r[1] - 1, v + n))
