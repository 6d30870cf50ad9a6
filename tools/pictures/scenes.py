"""The pictures shown alone: the editorial room, a city at night, a
landscape at dawn and the editor-in-chief. Each has its own 256 colours."""
import math
import random

from canvas import *  # noqa: F403

# Gradients here are dithered by grain, not by a regular pattern: it reads
# like rendered or scanned art and keeps the pictures from looking flat.
_patternRamp = ramp


def ramp(start, count):
    return grainRamp(start, count, 0.85, start)


def finish(img, ramps, amount=0.8, seed=0):
    """The last pass of a scene: grain over its flat fills too."""
    grain(img, ramps, amount, seed)


def at(start, count, t):
    return start + int(round(max(0.0, min(1.0, t)) * (count - 1)))


def ridge(width, base, rough, seed, steps=7):
    """Heights of a mountain line by midpoint displacement, one per column."""
    rnd = random.Random(seed)
    n = 2 ** steps
    h = [0.0] * (n + 1)
    h[0], h[n] = rnd.uniform(-1, 1) * rough, rnd.uniform(-1, 1) * rough
    size, amp = n, rough
    while size > 1:
        half = size // 2
        for i in range(half, n, size):
            h[i] = (h[i - half] + h[i + half]) / 2 + rnd.uniform(-1, 1) * amp
        size, amp = half, amp * 0.55
    return [base + h[int(x * n / (width - 1))] for x in range(width)]


# --- The editorial room ----------------------------------------------------------------

def studio():
    WALL, WOOD, SCR, CASE, NIGHT, LAMP, RED, GREEN = 216, 1, 33, 65, 97, 129, 192, 161
    pal = newPalette()
    setRamp(pal, WALL, 40, [(14, 8, 18), (58, 34, 48), (150, 96, 70), (236, 186, 120)])
    setRamp(pal, WOOD, 32, [(20, 10, 4), (86, 46, 18), (170, 110, 56), (230, 180, 110)])
    setRamp(pal, SCR, 32, [(2, 6, 30), (20, 60, 160), (110, 200, 255), (240, 255, 255)])
    setRamp(pal, CASE, 32, [(30, 28, 24), (120, 114, 100), (200, 194, 176), (250, 248, 236)])
    setRamp(pal, NIGHT, 32, [(2, 4, 14), (14, 24, 64), (60, 80, 140), (220, 230, 255)])
    setRamp(pal, LAMP, 32, [(60, 40, 6), (200, 150, 30), (255, 230, 120), (255, 255, 240)])
    setRamp(pal, RED, 24, [(40, 4, 4), (170, 34, 30), (255, 150, 110)])
    setRamp(pal, GREEN, 29, [(4, 20, 6), (34, 110, 40), (160, 230, 120)])
    wall, wood, scr, case = ramp(WALL, 40), ramp(WOOD, 32), ramp(SCR, 32), ramp(CASE, 32)
    night, lamp, red, green = ramp(NIGHT, 32), ramp(LAMP, 32), ramp(RED, 24), ramp(GREEN, 29)
    img = newImage(640, 480)
    lx, ly = 520, 150  # the lamp's head

    # Wall, lit by the lamp and a little by the screen.
    def wallAt(x, y):
        d = math.hypot(x - lx, (y - ly) * 1.2)
        s = math.hypot(x - 330, y - 230)
        light = 0.12 + 0.55 * math.exp(-d / 190) + 0.18 * math.exp(-s / 150)
        # Striped wallpaper, a little stained, its pattern fading into the dark.
        stripe = 0.035 if (x % 24) < 12 else 0.0
        motif = 0.03 * math.sin(x * 0.52) * math.sin(y * 0.26) if (x % 24) >= 12 else 0.0
        stain = 0.12 * (smoothNoise(x, y, 90, 41) - 0.5)
        return wall(light * (1.0 + stain) + (stripe + motif) * (0.4 + light), x, y)
    fillRect(img, 0, 0, 639, 339, wallAt)

    # Window with the city at night.
    wx0, wy0, wx1, wy1 = 40, 50, 220, 260
    fillRect(img, wx0, wy0, wx1, wy1, vgrad(night, wy0, wy1, 0.1, 0.42))
    rnd = random.Random(5)
    for _ in range(40):
        put(img, rnd.randrange(wx0, wx1), rnd.randrange(wy0, wy0 + 120), at(NIGHT, 32, 0.9))
    fillEllipse(img, 180, 90, 13, 13, at(NIGHT, 32, 1.0))
    fillEllipse(img, 186, 86, 11, 11, vgrad(night, 70, 110, 0.15, 0.3))
    x = wx0
    while x < wx1:
        bw, bh = rnd.randrange(12, 30), rnd.randrange(40, 120)
        fillRect(img, x, wy1 - bh, min(x + bw, wx1), wy1, at(NIGHT, 32, 0.05))
        for yy in range(wy1 - bh + 4, wy1 - 4, 6):
            for xx in range(x + 3, min(x + bw, wx1) - 2, 5):
                if rnd.random() < 0.3:
                    fillRect(img, xx, yy, xx + 1, yy + 2, at(LAMP, 32, rnd.uniform(0.5, 0.9)))
        x += bw + rnd.randrange(0, 4)
    for i in range(6):
        frame(img, wx0 - 6 + i, wy0 - 6 + i, wx1 + 6 - i, wy1 + 6 - i,
              at(WOOD, 32, 0.6 - i * 0.06), at(WOOD, 32, 0.2 + i * 0.04))
    fillRect(img, (wx0 + wx1) // 2 - 2, wy0, (wx0 + wx1) // 2 + 2, wy1, at(WOOD, 32, 0.35))
    fillRect(img, wx0, (wy0 + wy1) // 2 - 2, wx1, (wy0 + wy1) // 2 + 2, at(WOOD, 32, 0.35))

    # Poster: our own cover.
    px0, py0, px1, py1 = 290, 40, 410, 140
    fillRect(img, px0 + 4, py0 + 4, px1 + 4, py1 + 4, at(WALL, 40, 0.05))
    fillRect(img, px0, py0, px1, py1, vgrad(night, py0, py1, 0.35, 0.1))
    frame(img, px0, py0, px1, py1, at(CASE, 32, 0.95), at(CASE, 32, 0.6))
    drawTextCentred(img, (px0 + px1) / 2, py0 + 28, "KORVENTA", at(LAMP, 32, 0.8), shadow=at(LAMP, 32, 0.0))
    drawTextCentred(img, (px0 + px1) / 2, py0 + 64, "11", at(RED, 24, 0.8), smooth=1, shadow=at(RED, 24, 0.0))

    # Shelf with books on the right wall.
    fillRect(img, 430, 250, 639, 256, at(WOOD, 32, 0.5))
    fillRect(img, 430, 257, 639, 260, at(WOOD, 32, 0.15))
    x = 440
    rnd = random.Random(9)
    while x < 630:
        bw, bh = rnd.randrange(7, 14), rnd.randrange(40, 70)
        base = rnd.choice([RED, GREEN, NIGHT, WOOD])
        n = 24 if base == RED else 29 if base == GREEN else 32
        fillRect(img, x, 250 - bh, x + bw - 1, 249, hgrad(ramp(base, n), x, x + bw, 0.75, 0.25))
        fillRect(img, x + 2, 250 - bh + 8, x + bw - 3, 250 - bh + 9, at(LAMP, 32, 0.6))
        x += bw + 1

    # Desk.
    def woodAt(t0, t1, y0, y1):
        # Grain lines that wander along the plank, knots here and there.
        def f(x, y):
            t = t0 + (t1 - t0) * (y - y0) / max(1, y1 - y0)
            wobble = 9.0 * smoothNoise(x, y * 6, 160, 17, 3)
            lines = math.sin((y + wobble) * 1.7 + 0.8 * math.sin(x * 0.013))
            glow = 0.25 * math.exp(-math.hypot(x - lx, (y - 340) * 3) / 160)
            return wood(t + 0.07 * lines + 0.05 * (smoothNoise(x, y, 30, 23, 2) - 0.5) + glow, x, y)
        return f
    fillRect(img, 0, 330, 639, 352, woodAt(0.85, 0.6, 330, 352))
    fillRect(img, 0, 353, 639, 479, woodAt(0.35, 0.08, 353, 479))
    fillRect(img, 0, 352, 639, 353, at(WOOD, 32, 0.1))
    for dx0 in (40, 470):
        frame(img, dx0, 372, dx0 + 130, 430, at(WOOD, 32, 0.45), at(WOOD, 32, 0.02))
        fillRect(img, dx0 + 55, 396, dx0 + 75, 401, at(LAMP, 32, 0.5))

    # Monitor.
    mx0, my0, mx1, my1 = 215, 140, 445, 320
    fillRect(img, 300, 318, 360, 336, vgrad(case, 318, 336, 0.5, 0.2))
    fillRect(img, 270, 334, 390, 342, vgrad(case, 334, 342, 0.7, 0.3))
    fillRect(img, mx0, my0, mx1, my1, vgrad(case, my0, my1, 0.85, 0.45))
    frame(img, mx0, my0, mx1, my1, at(CASE, 32, 1.0), at(CASE, 32, 0.2))
    sx0, sy0, sx1, sy1 = mx0 + 18, my0 + 16, mx1 - 18, my1 - 34
    fillRect(img, sx0 - 3, sy0 - 3, sx1 + 3, sy1 + 3, at(CASE, 32, 0.15))
    fillRect(img, sx0, sy0, sx1, sy1, lambda x, y: scr(0.25 - 0.12 * math.hypot(
        (x - (sx0 + sx1) / 2) / 120, (y - (sy0 + sy1) / 2) / 90), x, y))
    fillRect(img, sx0 + 6, sy0 + 6, sx1 - 6, sy0 + 20, at(SCR, 32, 0.45))
    drawTextCentred(img, (sx0 + sx1) / 2, sy0 + 13, "KORVENTA 11", at(LAMP, 32, 0.9))
    rnd = random.Random(3)
    for i in range(6):
        y = sy0 + 30 + i * 14
        w = rnd.randrange(90, sx1 - sx0 - 20)
        fillRect(img, sx0 + 10, y, sx0 + 10 + w, y + 4, at(SCR, 32, 0.75 if i != 2 else 0.55))
    fillRect(img, mx1 - 40, my1 - 20, mx1 - 30, my1 - 14, at(GREEN, 29, 0.9))
    drawText(img, mx0 + 20, my1 - 24, "VL-386", at(CASE, 32, 0.3))

    # Keyboard.
    kx0, ky0, kx1, ky1 = 205, 358, 455, 400
    fillPolygon(img, [(kx0 + 14, ky0), (kx1 - 14, ky0), (kx1, ky1), (kx0, ky1)], vgrad(case, ky0, ky1, 0.85, 0.5))
    fillRect(img, kx0, ky1, kx1, ky1 + 5, at(CASE, 32, 0.25))
    for row in range(4):
        y = ky0 + 5 + row * 9
        inset_ = 14 - row * 3.5
        x = kx0 + inset_ + 4
        while x < kx1 - inset_ - 12:
            fillRect(img, int(x), y, int(x) + 9, y + 5, at(CASE, 32, 0.95))
            fillRect(img, int(x), y + 6, int(x) + 9, y + 6, at(CASE, 32, 0.35))
            x += 12.5

    # Stack of diskettes.
    for i, base in enumerate((NIGHT, RED, NIGHT, GREEN)):
        y = 326 - i * 6
        n = 24 if base == RED else 29 if base == GREEN else 32
        fillRect(img, 90 + i * 2, y, 160 + i * 2, y + 5, vgrad(ramp(base, n), y, y + 5, 0.6, 0.25))
        fillRect(img, 95 + i * 2, y + 1, 115 + i * 2, y + 1, at(CASE, 32, 0.9))

    # Desk lamp: foot, arm, head and its light on the desk.
    fillEllipse(img, lx - 40, 341, 120, 11,
                lambda x, y: wood(min(1.0, 0.95 + 0.05 * math.sin(x)), x, y) if (x + y) % 3 else at(LAMP, 32, 0.75))
    fillEllipse(img, 580, 336, 30, 7, at(CASE, 32, 0.2))
    line(img, 580, 332, 600, 230, at(CASE, 32, 0.3), 4)
    line(img, 600, 230, lx + 14, ly + 6, at(CASE, 32, 0.3), 4)
    fillPolygon(img, [(lx - 30, ly + 20), (lx + 10, ly - 18), (lx + 30, ly + 4), (lx - 6, ly + 38)],
                vgrad(red, ly - 18, ly + 38, 0.75, 0.25))
    fillEllipse(img, lx - 16, ly + 28, 11, 6, at(LAMP, 32, 1.0))

    # Plant.
    fillPolygon(img, [(20, 300), (70, 300), (62, 331), (28, 331)], vgrad(red, 300, 331, 0.5, 0.2))
    rnd = random.Random(2)
    for _ in range(14):
        a = rnd.uniform(-2.6, -0.5)
        l = rnd.uniform(30, 60)
        x1, y1 = 45 + math.cos(a) * l, 300 + math.sin(a) * l
        line(img, 45, 300, x1, y1, at(GREEN, 29, rnd.uniform(0.3, 0.8)), 3)
        fillEllipse(img, x1, y1, 6, 3, at(GREEN, 29, rnd.uniform(0.5, 0.9)))

    finish(img, [(WALL, 40), (WOOD, 32), (CASE, 32), (NIGHT, 32), (RED, 24), (GREEN, 29), (SCR, 32)], 0.8, 5)
    # Letters stay crisp over the grain.
    drawTextCentred(img, (px0 + px1) / 2, py0 + 28, "KORVENTA", at(LAMP, 32, 0.8), shadow=at(LAMP, 32, 0.0))
    drawTextCentred(img, (sx0 + sx1) / 2, sy0 + 13, "KORVENTA 11", at(LAMP, 32, 0.9))
    drawText(img, mx0 + 20, my1 - 24, "VL-386", at(CASE, 32, 0.3))
    drawText(img, 24, 452, "A szerkesztőség, éjfél után", at(LAMP, 32, 0.95), shadow=at(WOOD, 32, 0.0))
    return img, pal


# --- A city at night (320 x 200) ----------------------------------------------------------

def city():
    SKY, BLD, WIN, WATER, MOON = 192, 1, 33, 65, 97
    pal = newPalette()
    setRamp(pal, SKY, 64, [(4, 4, 20), (24, 16, 60), (90, 40, 100), (220, 110, 80), (255, 190, 110)])
    setRamp(pal, BLD, 32, [(2, 2, 8), (20, 20, 40), (60, 56, 90)])
    setRamp(pal, WIN, 32, [(60, 40, 10), (220, 170, 60), (255, 250, 200)])
    setRamp(pal, WATER, 32, [(2, 4, 12), (30, 24, 60), (150, 80, 80), (255, 200, 120)])
    setRamp(pal, MOON, 16, [(120, 120, 140), (255, 255, 236)])
    sky, bld, win, water = ramp(SKY, 64), ramp(BLD, 32), ramp(WIN, 32), ramp(WATER, 32)
    img = newImage(320, 200)
    horizon = 150
    # Haze over the city, thin clouds catching its glow.
    fillRect(img, 0, 0, 319, horizon, lambda x, y: sky(
        0.95 * y / horizon + 0.22 * (smoothNoise(x * 0.5, y * 1.8, 40, 61, 4) - 0.45) * (0.3 + y / horizon), x, y))
    rnd = random.Random(7)
    for _ in range(70):
        x, y = rnd.randrange(320), rnd.randrange(70)
        put(img, x, y, at(MOON, 16, rnd.uniform(0.2, 1.0)))
    fillRing(img, 252, 36, 12, 17, lambda x, y: sky(0.32, x, y))
    fillEllipse(img, 252, 36, 12, 12, lambda x, y: ramp(MOON, 16)(1.0 - (y - 24) / 40, x, y))
    # Far skyline, then the near one with windows and a tower.
    far = ridge(320, 112, 10, 4)
    for x in range(320):
        fillRect(img, x, int(far[x]), x, horizon, at(BLD, 32, 0.45))
    x = 0
    while x < 320:
        bw, top = rnd.randrange(14, 34), rnd.randrange(70, 128)
        fillRect(img, x, top, x + bw, horizon, vgrad(bld, top, horizon, 0.3, 0.08))
        fillRect(img, x, top, x + bw, top, at(BLD, 32, 0.6))
        for yy in range(top + 4, horizon - 3, 5):
            for xx in range(x + 2, x + bw - 2, 4):
                if rnd.random() < 0.28:
                    fillRect(img, xx, yy, xx + 1, yy + 2, at(WIN, 32, rnd.uniform(0.4, 1.0)))
        if rnd.random() < 0.2:
            fillRect(img, x + bw // 2, top - 14, x + bw // 2, top, at(BLD, 32, 0.3))
            put(img, x + bw // 2, top - 15, at(WIN, 32, 1.0))
        x += bw + rnd.randrange(1, 5)
    # Tower with a clock.
    fillRect(img, 150, 52, 172, horizon, vgrad(bld, 52, horizon, 0.35, 0.1))
    fillPolygon(img, [(148, 54), (161, 26), (174, 54)], at(BLD, 32, 0.25))
    fillEllipse(img, 161, 70, 6, 6, at(WIN, 32, 0.9))
    fillRect(img, 161, 66, 161, 70, at(BLD, 32, 0.1))
    fillRect(img, 161, 70, 164, 70, at(BLD, 32, 0.1))
    # River: the sky and the lights mirrored, broken by ripples.
    for y in range(horizon + 1, 200):
        src = 2 * horizon - y
        for x in range(320):
            shift = int(2 * math.sin(y * 0.9 + x * 0.05))
            v = get(img, min(319, max(0, x + shift)), max(0, src))
            if WIN <= v < WIN + 32:
                c = at(WATER, 32, 0.6 + 0.4 * (v - WIN) / 31)
            elif SKY <= v < SKY + 64:
                c = water(0.05 + 0.75 * (v - SKY) / 63 * (1 - (y - horizon) / 70), x, y)
            else:
                c = at(WATER, 32, 0.05)
            img["px"][y * 320 + x] = c if (y + x // 7) % 3 else at(WATER, 32, 0.08)
    fillRect(img, 0, horizon, 319, horizon + 1, at(BLD, 32, 0.0))
    finish(img, [(SKY, 64), (BLD, 32), (WATER, 32)], 0.8, 13)
    drawText(img, 6, 183, "Éjszaka a városban", at(WIN, 32, 0.9), shadow=at(BLD, 32, 0.0))
    return img, pal


# --- A landscape at dawn (400 x 300) ---------------------------------------------------------

def landscape():
    SKY, SUN, FAR, MID, NEAR, MEAD, WATER, TREE = 192, 1, 17, 41, 65, 89, 129, 161
    pal = newPalette()
    setRamp(pal, SKY, 64, [(40, 70, 150), (120, 150, 210), (250, 200, 160), (255, 235, 170)])
    setRamp(pal, SUN, 16, [(255, 220, 140), (255, 255, 230)])
    setRamp(pal, FAR, 24, [(110, 120, 170), (190, 180, 200)])
    setRamp(pal, MID, 24, [(60, 70, 120), (130, 120, 150)])
    setRamp(pal, NEAR, 24, [(30, 40, 70), (80, 80, 100)])
    setRamp(pal, MEAD, 40, [(10, 40, 14), (60, 120, 40), (190, 210, 110)])
    setRamp(pal, WATER, 32, [(20, 40, 90), (110, 140, 200), (255, 230, 180)])
    setRamp(pal, TREE, 24, [(4, 14, 8), (24, 60, 30)])
    sky, water, mead = ramp(SKY, 64), ramp(WATER, 32), ramp(MEAD, 40)
    img = newImage(400, 300)
    sunX, sunY = 270, 112
    def skyAt(x, y):
        base = y / 190 * 0.8 + 0.3 * math.exp(-math.hypot(x - sunX, y - sunY) / 60)
        # Long thin clouds, lit from below on the sun's side.
        c = smoothNoise(x * 0.35, y * 2.4, 60, 31, 4)
        cloud = max(0.0, c - 0.5) * 2.0
        lit = 0.35 + 0.65 * math.exp(-abs(x - sunX) / 140)
        return sky(min(1.0, base + cloud * (0.42 * lit - 0.1 * (1 - y / 200))), x, y)
    fillRect(img, 0, 0, 399, 200, skyAt)
    fillEllipse(img, sunX, sunY, 18, 18, lambda x, y: ramp(SUN, 16)(1 - math.hypot(x - sunX, y - sunY) / 18, x, y))
    # Three ranges, far to near, each a little darker and bluer at its foot.
    for base, top, rough, seed in ((FAR, 132, 28, 1), (MID, 154, 24, 2), (NEAR, 176, 20, 3)):
        r = ramp(base, 24)
        h = ridge(400, top, rough, seed)
        for x in range(400):
            y0 = int(h[x])
            for y in range(max(0, y0), 200):
                light = 0.9 - (y - y0) / 70.0 + 0.2 * math.exp(-abs(x - sunX) / 80)
                img["px"][y * 400 + x] = r(light, x, y)
    # Lake from 200 to 240, mirroring the sky and the sun.
    # Down to the bottom edge, so that no gap opens where the meadow dips.
    for y in range(200, 300):
        src = max(0, 400 - y)
        for x in range(400):
            v = get(img, x, max(0, src))
            bright = 0.0
            if SKY <= v < SKY + 64:
                bright = (v - SKY) / 63
            elif SUN <= v < SUN + 16:
                bright = 1.0
            else:
                bright = 0.2
            wave = 0.08 * math.sin(y * 1.3 + x * 0.07)
            glint = 0.6 * math.exp(-abs(x - sunX + 3 * math.sin(y * 2.1)) / 10) if y % 3 else 0
            img["px"][y * 400 + x] = water(0.1 + 0.6 * bright * (1 - (y - 200) / 60) + wave + glint, x, y)
    # Meadow in front, rolling.
    hills = ridge(400, 236, 14, 8, steps=5)
    for x in range(400):
        y0 = int(hills[x])
        for y in range(y0, 300):
            blades = 0.16 * (smoothNoise(x * 5, y * 0.45, 50, 51, 3) - 0.5) * min(1.0, (y - y0) / 12)
            img["px"][y * 400 + x] = mead(0.85 - (y - y0) / 80 + 0.06 * math.sin(x * 0.11 + y * 0.05)
                                          + 0.05 * math.sin(x * 0.37 - y * 0.3) + blades, x, y)
    # Pines on the left.
    rnd = random.Random(12)
    for i in range(9):
        tx = 20 + i * 16 + rnd.randrange(-5, 6)
        base, hgt = int(hills[min(399, tx)]) + 12, rnd.randrange(40, 75)
        fillRect(img, tx - 1, base - 6, tx + 1, base + 4, at(TREE, 24, 0.0))
        for k in range(5):
            w = 4 + k * 3
            y1 = base - hgt + k * hgt // 6
            fillPolygon(img, [(tx, y1), (tx + w, y1 + hgt // 3), (tx - w, y1 + hgt // 3)],
                        hgrad(ramp(TREE, 24), tx - w, tx + w, 0.2, 1.0))
    finish(img, [(SKY, 64), (FAR, 24), (MID, 24), (NEAR, 24), (MEAD, 40), (WATER, 32), (TREE, 24)], 0.8, 9)
    drawText(img, 248, 282, "Hajnal a hegyekben", at(MEAD, 40, 1.0), shadow=at(TREE, 24, 0.0))
    return img, pal


# --- The editor-in-chief (200 x 100) ----------------------------------------------------------

def portrait():
    BG, SKIN, HAIR, SHIRT, GOLDR, GLASS = 216, 1, 192, 33, 65, 97
    pal = newPalette()
    setRamp(pal, BG, 40, [(10, 14, 40), (40, 60, 120), (120, 150, 210)])
    setRamp(pal, SKIN, 32, [(70, 36, 24), (200, 130, 96), (255, 214, 180)])
    setRamp(pal, HAIR, 24, [(16, 10, 6), (90, 56, 30)])
    setRamp(pal, SHIRT, 32, [(20, 6, 10), (150, 30, 40), (240, 120, 110)])
    setRamp(pal, GOLDR, 32, [(60, 34, 4), (220, 170, 60), (255, 250, 210)])
    setRamp(pal, GLASS, 16, [(10, 10, 14), (200, 220, 240)])
    bg, skin, shirt, hair = ramp(BG, 40), ramp(SKIN, 32), ramp(SHIRT, 32), ramp(HAIR, 24)
    img = newImage(200, 100)
    # A mottled studio backdrop, as behind a photographed portrait.
    fillRect(img, 0, 0, 199, 99, lambda x, y: bg(
        0.6 - math.hypot(x - 50, y - 40) / 110 + 0.25 * (smoothNoise(x, y, 45, 71, 4) - 0.5), x, y))
    cx, cy = 52, 44
    # Shoulders and shirt with a collar.
    fillEllipse(img, cx, 104, 44, 30, hgrad(shirt, cx - 44, cx + 44, 0.85, 0.25))
    fillPolygon(img, [(cx - 10, 74), (cx, 86), (cx + 10, 74)], at(SKIN, 32, 0.5))
    fillPolygon(img, [(cx - 12, 73), (cx - 2, 86), (cx - 12, 84)], at(SHIRT, 32, 1.0))
    fillPolygon(img, [(cx + 12, 73), (cx + 2, 86), (cx + 12, 84)], at(SHIRT, 32, 1.0))
    # Neck, head, ears.
    fillRect(img, cx - 7, 60, cx + 7, 76, hgrad(skin, cx - 7, cx + 7, 0.6, 0.3))
    fillEllipse(img, cx - 21, cy + 2, 4, 7, at(SKIN, 32, 0.5))
    fillEllipse(img, cx + 21, cy + 2, 4, 7, at(SKIN, 32, 0.4))
    fillEllipse(img, cx, cy, 21, 26, lambda x, y: skin(0.9 - math.hypot(x - cx + 8, y - cy + 10) / 45, x, y))
    # Hair on top.
    fillEllipse(img, cx, cy - 18, 23, 12, hgrad(hair, cx - 23, cx + 23, 0.9, 0.3))
    fillRect(img, cx - 23, cy - 18, cx - 19, cy - 2, at(HAIR, 24, 0.6))
    fillRect(img, cx + 19, cy - 18, cx + 23, cy - 2, at(HAIR, 24, 0.3))
    # Glasses, eyes, brows, nose, smile, beard shadow.
    for ex in (cx - 9, cx + 9):
        fillRing(img, ex, cy - 1, 5, 7, at(GLASS, 16, 0.05))
        fillEllipse(img, ex, cy - 1, 5, 5, at(GLASS, 16, 0.75))
        fillEllipse(img, ex, cy, 2, 2, at(HAIR, 24, 0.0))
        put(img, ex - 2, cy - 3, at(GLASS, 16, 1.0))
        fillRect(img, ex - 5, cy - 10, ex + 5, cy - 9, at(HAIR, 24, 0.2))
    fillRect(img, cx - 2, cy - 1, cx + 2, cy - 1, at(GLASS, 16, 0.05))
    line(img, cx + 1, cy + 3, cx + 3, cy + 10, at(SKIN, 32, 0.35))
    line(img, cx + 3, cy + 10, cx, cy + 11, at(SKIN, 32, 0.35))
    line(img, cx - 7, cy + 16, cx, cy + 19, at(SHIRT, 32, 0.35))
    line(img, cx, cy + 19, cx + 7, cy + 16, at(SHIRT, 32, 0.35))
    finish(img, [(BG, 40), (SKIN, 32), (HAIR, 24), (SHIRT, 32)], 0.7, 17)
    # Gold frame around the picture and the caption at the right.
    frame(img, 0, 0, 199, 99, at(GOLDR, 32, 1.0), at(GOLDR, 32, 0.2))
    frame(img, 1, 1, 198, 98, at(GOLDR, 32, 0.6), at(GOLDR, 32, 0.4))
    drawText(img, 104, 28, "A főszer-", at(GOLDR, 32, 0.95), shadow=at(BG, 40, 0.0))
    drawText(img, 104, 44, "kesztő", at(GOLDR, 32, 0.95), shadow=at(BG, 40, 0.0))
    fillRect(img, 104, 64, 186, 64, at(GOLDR, 32, 0.5))
    drawText(img, 104, 70, "KORVENTA", at(BG, 40, 1.0), shadow=at(BG, 40, 0.0))
    return img, pal
