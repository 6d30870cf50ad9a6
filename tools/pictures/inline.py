"""The inline pictures of the articles: entries 110..255 only, one palette."""
from canvas import *  # noqa: F403

GREY0, GREY_N = 110, 32
BLUE0, BLUE_N = 142, 32
GOLD0, GOLD_N = 174, 32
RED0, RED_N = 206, 24
GREEN0, GREEN_N = 230, 26

grey = ramp(GREY0, GREY_N)
blue = ramp(BLUE0, BLUE_N)
gold = ramp(GOLD0, GOLD_N)
red = ramp(RED0, RED_N)
green = ramp(GREEN0, GREEN_N)


def at(start, count, t):
    return start + int(round(max(0.0, min(1.0, t)) * (count - 1)))


def palette():
    pal = newPalette()
    setUiColours(pal)
    setRamp(pal, GREY0, GREY_N, [(0, 0, 0), (110, 114, 124), (250, 250, 252)])
    setRamp(pal, BLUE0, BLUE_N, [(4, 8, 30), (40, 80, 170), (190, 220, 255)])
    setRamp(pal, GOLD0, GOLD_N, [(40, 22, 2), (200, 140, 30), (255, 248, 200)])
    setRamp(pal, RED0, RED_N, [(40, 4, 4), (180, 30, 24), (255, 160, 130)])
    setRamp(pal, GREEN0, GREEN_N, [(2, 24, 8), (40, 140, 60), (200, 250, 180)])
    return pal


def disc():
    """A hard-disk platter seen from above at a slant, with its read arm."""
    import math
    w, h = 160, 120
    img = newImage(w, h, GREY0)
    cx, cy, rx, ry = 78, 58, 72, 46
    fillEllipse(img, cx + 2, cy + 5, rx, ry, at(GREY0, GREY_N, 0.12))

    def platter(x, y):
        dx, dy = (x - cx) / rx, (y - cy) / ry
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        sheen = 0.25 * math.cos(2 * a - 0.8) + 0.15 * math.cos(a + 2.2)
        ring = 0.05 if int(r * 14) % 2 else 0.0
        return grey(0.55 + sheen + ring - 0.15 * r, x, y)
    fillEllipse(img, cx, cy, rx, ry, platter)
    fillEllipse(img, cx, cy, 16, 10, vgrad(grey, cy - 10, cy + 10, 0.9, 0.35))
    fillEllipse(img, cx, cy, 6, 4, at(GREY0, GREY_N, 0.1))
    # Arm from its pivot at the lower right to a track halfway out.
    px, py = 146, 104
    fillEllipse(img, px, py, 10, 7, vgrad(gold, py - 7, py + 7, 0.9, 0.3))
    hx, hy = cx + 34, cy - 12
    line(img, px, py, hx, hy, at(GOLD0, GOLD_N, 0.2), 5)
    line(img, px, py - 1, hx, hy - 1, at(GOLD0, GOLD_N, 0.75), 3)
    fillRect(img, hx - 4, hy - 3, hx + 3, hy + 2, at(RED0, RED_N, 0.7))
    fillEllipse(img, px, py, 4, 3, at(GREY0, GREY_N, 0.9))
    return img


def antenna():
    """A lattice radio mast on a hill, sending. 121 wide: an odd width."""
    import math
    w, h = 121, 90
    img = newImage(w, h)
    fillRect(img, 0, 0, w - 1, h - 1, vgrad(blue, 0, h - 1, 0.05, 0.45))
    for i, (sx, sy) in enumerate(((8, 6), (30, 18), (98, 10), (112, 30), (20, 40), (88, 44))):
        put(img, sx, sy, at(GREY0, GREY_N, 0.9 if i % 2 else 0.6))
    fillEllipse(img, 60, 118, 90, 38, vgrad(green, 80, 90, 0.55, 0.2))
    top, base, half = 10, 84, 13
    for k in range(8):
        y0 = top + (base - top) * k / 8
        y1 = top + (base - top) * (k + 1) / 8
        w0, w1 = half * k / 8, half * (k + 1) / 8
        c = at(GREY0, GREY_N, 0.8)
        line(img, 60 - w0, y0, 60 - w1, y1, c)
        line(img, 60 + w0, y0, 60 + w1, y1, c)
        line(img, 60 - w0, y0, 60 + w1, y1, at(GREY0, GREY_N, 0.55))
        line(img, 60 + w0, y0, 60 - w1, y1, at(GREY0, GREY_N, 0.55))
        line(img, 60 - w1, y1, 60 + w1, y1, c)
    line(img, 60, 2, 60, top, at(GREY0, GREY_N, 0.9))
    fillEllipse(img, 60, 3, 2.5, 2.5, at(RED0, RED_N, 1.0))
    for r in (12, 20, 28):
        for side in (-1, 1):
            for a10 in range(-45, 46, 3):
                a = math.radians(a10)
                x = 60 + side * r * math.cos(a)
                y = 14 + r * math.sin(a) * 0.9
                put(img, int(round(x)), int(round(y)), at(GOLD0, GOLD_N, 1.0 - r / 40))
    return img


def floppy():
    """A 3.5-inch diskette with our label."""
    w, h = 64, 64
    img = newImage(w, h, GREY0)
    fillPolygon(img, [(2, 2), (57, 2), (61, 6), (61, 61), (2, 61)], vgrad(blue, 2, 61, 0.55, 0.25))
    frame(img, 2, 2, 61, 61, at(BLUE0, BLUE_N, 0.8), at(BLUE0, BLUE_N, 0.1))
    fillPolygon(img, [(57, 2), (62, 2), (62, 7)], GREY0)
    # Metal shutter with its window.
    fillRect(img, 16, 2, 46, 22, hgrad(grey, 16, 46, 0.95, 0.5))
    frame(img, 16, 2, 46, 22, at(GREY0, GREY_N, 1.0), at(GREY0, GREY_N, 0.3))
    fillRect(img, 34, 5, 41, 19, at(GREY0, GREY_N, 0.15))
    # Label.
    fillRect(img, 9, 29, 54, 61, at(GREY0, GREY_N, 0.97))
    frame(img, 9, 29, 54, 61, at(GREY0, GREY_N, 1.0), at(GREY0, GREY_N, 0.6))
    fillRect(img, 9, 29, 54, 33, at(RED0, RED_N, 0.6))
    drawTextCentred(img, 32, 43, "KT 11", at(BLUE0, BLUE_N, 0.15))
    for y in (52, 56):
        fillRect(img, 13, y, 50, y, at(BLUE0, BLUE_N, 0.6))
    # Write-protect window.
    fillRect(img, 4, 52, 7, 57, at(GREY0, GREY_N, 0.05))
    return img
