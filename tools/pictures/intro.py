"""The two intro pictures: the publisher's mark and the issue's title.

Both are black (0) wherever the particles may run, and no pixel uses entry
254, the particles' colour."""
import math
import random

from canvas import *  # noqa: F403

PARTICLE = 254
GOLD0, GOLD_N = 1, 64
GREY0, GREY_N = 110, 48
RED0, RED_N = 158, 32
BLUE0, BLUE_N = 190, 64  # 190..253: stops just below the particles' entry

# Dithered in horizontal runs, so that the PCX coding keeps both pictures
# small; setRun picks the run length (longer runs, smaller files).
RUN = 4


def setRun(run):
    global RUN, gold, blue, grey, red
    RUN = run
    gold = streakRamp(GOLD0, GOLD_N, run)
    blue = streakRamp(BLUE0, BLUE_N, 2 * run)
    grey = streakRamp(GREY0, GREY_N, run)
    red = streakRamp(RED0, RED_N, run)


setRun(4)


def at(start, count, t):
    return start + int(round(max(0.0, min(1.0, t)) * (count - 1)))


def palette():
    pal = newPalette()
    setRamp(pal, GOLD0, GOLD_N, [(40, 20, 2), (150, 88, 14), (240, 186, 60), (255, 250, 214)])
    setRamp(pal, BLUE0, BLUE_N, [(2, 4, 16), (16, 30, 80), (60, 110, 200), (190, 220, 255)])
    setRamp(pal, GREY0, GREY_N, [(20, 20, 24), (120, 124, 136), (236, 238, 244)])
    setRamp(pal, RED0, RED_N, [(40, 4, 6), (170, 30, 24), (255, 140, 90)])
    setUiColours(pal)
    pal[PARTICLE] = (255, 236, 170)
    return pal


def bigText(img, text, cx, top, smooth, faceRamp, light, dark, spacing=1, glow=None):
    bits = textBitmap(text, smooth=smooth, spacing=spacing)
    x0, y0, x1, y1 = inkBox(bits)
    x = int(cx - (x0 + x1 + 1) / 2)
    y = top - y0
    if glow is not None:
        grown = outlineBits(bits, 3)
        drawBits(img, grown, x - 3, y - 3, glow)
    embossBits(img, bits, x, y, vgrad(faceRamp, y + y0, y + y1, 1.0, 0.3), light, dark)
    return x + x0, y + y0, x + x1, y + y1


def stars(img, seed, count, yMax):
    rnd = random.Random(seed)
    for _ in range(count):
        x, y = rnd.randrange(640), rnd.randrange(yMax)
        t = rnd.random()
        put(img, x, y, at(BLUE0, BLUE_N, 0.25 + 0.6 * t * t))
        if t > 0.93:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                put(img, x + dx, y + dy, at(BLUE0, BLUE_N, 0.3))


def milkyWay(img):
    """A faint band of dust across the sky, thin enough that most of it stays black."""
    ax, ay, bx, by = 0, 330, 640, 40
    length = math.hypot(bx - ax, by - ay)
    for y in range(0, 380):
        for x in range(640):
            d = abs((bx - ax) * (ay - y) - (ax - x) * (by - ay)) / length
            band = math.exp(-(d / 75.0) ** 2) * (0.25 + 0.75 * smoothNoise(x, y, 90, 97, 4))
            if hashUnit(x // RUN, y, 5) < band * 0.7:
                put(img, x, y, blue(0.06 + 0.28 * band, x, y))


def logo():
    """The mark of Vándorló Lemezek, our publisher: VL in a ring."""
    img = newImage(640, 480)
    cx, cy = 320, 196
    # Ring with a blue inner disc; the black around it is the particles' field.
    fillRing(img, cx, cy, 146, 158, lambda x, y: gold(0.98 - (y - cy + 158) / 316 * 0.75, x, y))
    fillRing(img, cx, cy, 140, 146, at(BLUE0, BLUE_N, 0.06))
    # The disc: deep blue lit from the upper left, with slow clouds in it.
    def disc(x, y):
        light = 0.50 - math.hypot(x - cx + 40, y - cy + 50) / 240 * 0.46
        swirl = smoothNoise(x + 14 * math.sin(y / 23.0), y + 14 * math.sin(x / 29.0), 70, 83, 5)
        return blue(light * (0.75 + 0.6 * swirl) + 0.05 * (swirl - 0.5), x, y)
    fillEllipse(img, cx, cy, 140, 140, disc)
    bigText(img, "VL", cx + 4, cy - 84, 4, gold, at(GOLD0, GOLD_N, 1.0), at(GOLD0, GOLD_N, 0.1), spacing=0,
            glow=at(BLUE0, BLUE_N, 0.02))
    bigText(img, "VÁNDORLÓ LEMEZEK", cx, 382, 1, grey, at(GREY0, GREY_N, 1.0), at(GREY0, GREY_N, 0.2))
    drawTextCentred(img, cx, 428, "bemutatja", at(GOLD0, GOLD_N, 0.8))
    return img, palette()


def title():
    img = newImage(640, 480)
    milkyWay(img)
    stars(img, 11, 260, 380)
    # A blue horizon glow, thinning upwards, at the bottom.
    for y in range(392, 480):
        t = (y - 392) / 88
        for x in range(640):
            if (BAYER4[y & 3][(x // (2 * RUN)) & 3] + 0.5) / 16.0 < t * 0.95:
                put(img, x, y, blue(0.04 + 0.22 * t, x, y))
    box = bigText(img, "KORVENTA", 320, 96, 3, gold, at(GOLD0, GOLD_N, 1.0), at(GOLD0, GOLD_N, 0.08),
                  spacing=0, glow=at(RED0, RED_N, 0.04))
    fillRect(img, box[0], box[3] + 16, box[2], box[3] + 16, at(GOLD0, GOLD_N, 0.9))
    fillRect(img, box[0], box[3] + 17, box[2], box[3] + 17, at(GOLD0, GOLD_N, 0.4))
    bigText(img, "11", 320, box[3] + 36, 3, red, at(RED0, RED_N, 1.0), at(RED0, RED_N, 0.05),
            glow=at(GOLD0, GOLD_N, 0.05))
    drawTextCentred(img, 320, 438, "lemezújság  ·  1996 tavasz", at(GREY0, GREY_N, 0.9))
    return img, palette()
