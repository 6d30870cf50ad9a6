"""The pictures shown alone: the editorial room, a city at night, the staff
and the hall of a party. Each has its own 256 colours."""
import math
import random

from canvas import *  # noqa: F403

# Gradients here are dithered in short horizontal runs (streakRamp), and
# flat fills stay flat: per-pixel grain would double a picture's PCX size.
# RUN is the run length, set per picture by make_pictures.py.
RUN = 8


def ramp(start, count):
    return streakRamp(start, count, RUN)


def finish(img, ramps, amount=0.8, seed=0):
    """The last pass of a scene; flat fills are left flat on purpose."""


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
    SKY, BLD, WIN, WATER, MOON = 192, 1, 33, 65, 113  # 100..109: the reader's colours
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
    drawText(img, 6, 183, "A város éjjel - Pemzli", at(WIN, 32, 0.9), shadow=at(BLD, 32, 0.0))
    return img, pal


# --- The staff (640 x 480): eleven portraits with their handles --------------------------

# handle, role, skin 0..1, hair ramp, hair style, glasses, beard, shirt ramp, earrings
STAFF = [
    ("Kobra", "főszerkesztő", 0.55, 1, "short", True, False, 0, False),
    ("Tinta", "olvasószerk.", 0.70, 0, "bob", False, False, 3, True),
    ("Bitfaló", "program", 0.60, 2, "messy", True, False, 1, False),
    ("Pemzli", "grafika", 0.72, 3, "long", False, False, 4, True),
    ("Dorombo", "zene", 0.50, 1, "curly", False, True, 2, False),
    ("Lila", "zene, partik", 0.75, 2, "ponytail", False, False, 4, True),
    ("Pletyka", "hírek", 0.58, 0, "short", False, False, 5, False),
    ("Joystick", "játékok", 0.66, 2, "cap", False, False, 3, False),
    ("Lapka", "hardver", 0.52, 0, "parted", True, True, 1, False),
    ("Postás", "terjesztés, BBS", 0.56, 1, "bald", False, True, 0, False),
    ("Ködlovag", "irodalom", 0.48, 0, "long", True, True, 5, False),
]


def staff():
    BG, SKIN, GOLDR, GLASS, INK = 1, 49, 81, 97, 113
    HAIRS = [(129, [(8, 8, 10), (60, 54, 56)]), (141, [(30, 16, 8), (120, 74, 36)]),
             (153, [(80, 50, 16), (230, 190, 110)]), (165, [(70, 16, 8), (220, 96, 40)])]
    SHIRTS = [(177, [(10, 20, 60), (70, 110, 200)]), (189, [(20, 40, 20), (90, 170, 90)]),
              (201, [(50, 20, 10), (200, 120, 50)]), (213, [(50, 10, 40), (200, 80, 160)]),
              (225, [(60, 10, 14), (220, 60, 60)]), (237, [(30, 30, 34), (170, 170, 180)])]
    pal = newPalette()
    setRamp(pal, BG, 48, [(6, 8, 24), (24, 30, 70), (70, 80, 140)])
    setRamp(pal, SKIN, 32, [(70, 36, 24), (200, 130, 96), (255, 220, 190)])
    setRamp(pal, GOLDR, 16, [(60, 34, 4), (220, 170, 60), (255, 250, 210)])
    setRamp(pal, GLASS, 3, [(10, 10, 14), (120, 130, 150), (220, 235, 250)])
    setRamp(pal, INK, 16, [(0, 0, 0), (240, 240, 240)])
    for start, stops in HAIRS:
        setRamp(pal, start, 12, stops)
    for start, stops in SHIRTS:
        setRamp(pal, start, 12, stops)
    setUiColours(pal)
    bg, skin = ramp(BG, 48), ramp(SKIN, 32)
    img = newImage(640, 480)
    fillRect(img, 0, 0, 639, 479, vgrad(bg, 0, 479, 0.35, 0.05))
    drawTextCentred(img, 320, 24, "A KORVENTA szerkesztősége", at(GOLDR, 16, 0.95), scale=2,
                    shadow=at(BG, 48, 0.0))
    fillRect(img, 40, 44, 600, 44, at(GOLDR, 16, 0.6))
    cw, ch = 160, 140
    for n in range(len(STAFF) + 1):
        col, row = n % 4, n // 4
        x0, y0 = col * cw, 50 + row * ch
        if n == len(STAFF):
            # The last cell: the mark.
            frame(img, x0 + 8, y0 + 4, x0 + cw - 9, y0 + ch - 6, at(GOLDR, 16, 0.9), at(GOLDR, 16, 0.3))
            drawTextCentred(img, x0 + cw // 2, y0 + 40, "KORVENTA", at(GOLDR, 16, 0.95))
            drawTextCentred(img, x0 + cw // 2, y0 + 60, "11. szám", at(INK, 16, 0.9))
            drawTextCentred(img, x0 + cw // 2, y0 + 80, "1996. április", at(INK, 16, 0.7))
            continue
        handle, role, tone, hair, style, glasses, beard, shirt, rings = STAFF[n]
        hs, hc = HAIRS[hair][0], SHIRTS[shirt][0]
        hr, sr = ramp(hs, 12), ramp(hc, 12)
        # The frame: a darker panel like a photo-booth picture.
        fillRect(img, x0 + 8, y0 + 4, x0 + cw - 9, y0 + ch - 30, vgrad(bg, y0, y0 + ch, 0.55, 0.2))
        frame(img, x0 + 8, y0 + 4, x0 + cw - 9, y0 + ch - 30, at(GOLDR, 16, 0.8), at(GOLDR, 16, 0.25))
        cx, cy = x0 + cw // 2, y0 + 52
        # Hair behind the head.
        if style in ("long", "ponytail", "bob"):
            low = {"long": 44, "bob": 22, "ponytail": 8}[style]
            fillEllipse(img, cx, cy + low // 2, 27, 30 + low // 2, hgrad(hr, cx - 27, cx + 27, 0.8, 0.3))
        if style == "ponytail":
            fillEllipse(img, cx + 28, cy + 4, 8, 20, at(hs, 12, 0.5))
        # Shoulders and neck.
        fillEllipse(img, cx, y0 + ch - 31, 50, 26, hgrad(sr, cx - 50, cx + 50, 0.9, 0.3))
        fillRect(img, x0 + 8, y0 + ch - 29, x0 + cw - 1, y0 + ch - 1, vgrad(bg, 0, 479, 0.35, 0.05))
        fillRect(img, x0 + 8, y0 + ch - 30, x0 + cw - 9, y0 + ch - 30, at(GOLDR, 16, 0.25))
        fillRect(img, cx - 8, cy + 20, cx + 8, y0 + ch - 50, hgrad(skin, cx - 8, cx + 8, tone, tone - 0.3))
        fillPolygon(img, [(cx - 9, y0 + ch - 54), (cx, y0 + ch - 40), (cx + 9, y0 + ch - 54)], at(SKIN, 32, tone - 0.1))
        # Ears, face.
        fillEllipse(img, cx - 22, cy + 2, 4, 7, at(SKIN, 32, tone - 0.1))
        fillEllipse(img, cx + 22, cy + 2, 4, 7, at(SKIN, 32, tone - 0.2))
        if rings:
            for ex in (cx - 23, cx + 23):
                fillEllipse(img, ex, cy + 10, 2, 2, at(GOLDR, 16, 1.0))
        fillEllipse(img, cx, cy, 21, 26, lambda x, y, cx=cx, cy=cy, tone=tone:
                    skin(tone + 0.35 - math.hypot(x - cx + 8, y - cy + 10) / 45, x, y))
        # Hair on top.
        if style == "bald":
            fillRect(img, cx - 22, cy - 6, cx - 19, cy + 4, at(hs, 12, 0.6))
            fillRect(img, cx + 19, cy - 6, cx + 22, cy + 4, at(hs, 12, 0.4))
        elif style == "cap":
            fillEllipse(img, cx, cy - 16, 23, 13, at(SHIRTS[4][0], 12, 0.7))
            fillRect(img, cx - 23, cy - 16, cx + 23, cy - 12, at(SHIRTS[4][0], 12, 0.5))
            fillRect(img, cx - 4, cy - 12, cx + 34, cy - 9, at(SHIRTS[4][0], 12, 0.3))
            fillRect(img, cx - 22, cy - 10, cx - 19, cy - 2, at(hs, 12, 0.5))
        elif style == "curly":
            for k in range(9):
                a = math.pi * (0.95 + 1.1 * k / 8)
                fillEllipse(img, int(cx + 20 * math.cos(a)), int(cy - 6 + 22 * math.sin(a)), 8, 8,
                            at(hs, 12, 0.3 + 0.06 * k))
        elif style == "messy":
            fillEllipse(img, cx, cy - 18, 23, 12, hgrad(hr, cx - 23, cx + 23, 0.9, 0.3))
            for k in range(6):
                fillPolygon(img, [(cx - 20 + 8 * k, cy - 24), (cx - 16 + 8 * k, cy - 36), (cx - 12 + 8 * k, cy - 24)],
                            at(hs, 12, 0.5))
        else:
            fillEllipse(img, cx, cy - 18, 23, 12, hgrad(hr, cx - 23, cx + 23, 0.9, 0.3))
            if style == "parted":
                fillRect(img, cx - 8, cy - 29, cx - 7, cy - 16, at(hs, 12, 0.0))
            if style in ("long", "bob", "ponytail"):
                fillPolygon(img, [(cx - 22, cy - 18), (cx + 6, cy - 20), (cx - 20, cy - 4)], at(hs, 12, 0.6))
            fillRect(img, cx - 23, cy - 18, cx - 19, cy - 2, at(hs, 12, 0.6))
            fillRect(img, cx + 19, cy - 18, cx + 23, cy - 2, at(hs, 12, 0.3))
        # Eyes, brows, glasses.
        for ex in (cx - 9, cx + 9):
            if glasses:
                fillRing(img, ex, cy - 1, 5, 7, at(GLASS, 3, 0.0))
                fillEllipse(img, ex, cy - 1, 5, 5, at(GLASS, 3, 1.0))
            fillEllipse(img, ex, cy, 2, 2, at(INK, 16, 0.0))
            fillRect(img, ex - 5, cy - 9, ex + 5, cy - 8, at(hs, 12, 0.2))
        if glasses:
            fillRect(img, cx - 2, cy - 1, cx + 2, cy - 1, at(GLASS, 3, 0.0))
        # Nose, mouth, beard.
        line(img, cx + 1, cy + 3, cx + 3, cy + 10, at(SKIN, 32, tone - 0.25))
        line(img, cx + 3, cy + 10, cx, cy + 11, at(SKIN, 32, tone - 0.25))
        if beard:
            fillPolygon(img, [(cx - 20, cy + 6), (cx + 20, cy + 6), (cx + 12, cy + 24), (cx, cy + 28),
                              (cx - 12, cy + 24)], at(hs, 12, 0.45))
            fillRect(img, cx - 6, cy + 15, cx + 6, cy + 17, at(SKIN, 32, tone - 0.35))
        else:
            line(img, cx - 7, cy + 16, cx, cy + 19, at(SKIN, 32, tone - 0.4))
            line(img, cx, cy + 19, cx + 7, cy + 16, at(SKIN, 32, tone - 0.4))
        # The handle and the role under the picture.
        drawTextCentred(img, cx, y0 + ch - 26, handle, at(GOLDR, 16, 1.0), shadow=at(BG, 48, 0.0))
        drawTextCentred(img, cx, y0 + ch - 12, role, at(INK, 16, 0.75))
    return img, pal


# --- The hall of Lidérc Party '96 (640 x 480) ------------------------------------------------

def partyHall():
    # 100..109 hold the reader's colours: no ramp runs through them.
    WALL, FLOOR, SCR, WOOD, CRT, PEOPLE, BEAM, LAMP = 1, 41, 110, 150, 170, 200, 224, 240
    pal = newPalette()
    setRamp(pal, WALL, 40, [(6, 6, 16), (30, 30, 56), (80, 76, 110)])
    setRamp(pal, FLOOR, 40, [(14, 8, 4), (90, 56, 28), (190, 130, 70)])
    setRamp(pal, SCR, 40, [(10, 0, 30), (90, 30, 160), (255, 140, 220), (255, 250, 240)])
    setRamp(pal, WOOD, 20, [(20, 14, 8), (120, 90, 60)])
    setRamp(pal, CRT, 30, [(4, 10, 8), (30, 120, 100), (180, 255, 230)])
    setRamp(pal, PEOPLE, 24, [(4, 4, 8), (40, 34, 50), (110, 90, 100)])
    setRamp(pal, BEAM, 16, [(30, 20, 60), (200, 170, 255)])
    setRamp(pal, LAMP, 16, [(80, 60, 20), (255, 240, 180)])
    setUiColours(pal)
    wall, floor, scr, wood, crt, ppl = (ramp(WALL, 40), ramp(FLOOR, 40), ramp(SCR, 40), ramp(WOOD, 20),
                                        ramp(CRT, 30), ramp(PEOPLE, 24))
    img = newImage(640, 480)
    horizon = 250
    # The gym: dark walls with wall bars, a high window row, the floor in perspective.
    fillRect(img, 0, 0, 639, horizon, vgrad(wall, 0, horizon, 0.15, 0.55))
    for x in range(20, 640, 90):
        fillRect(img, x, 30, x + 40, 50, at(WALL, 40, 0.75))
        fillRect(img, x + 19, 30, x + 21, 50, at(WALL, 40, 0.35))
    for x in range(4, 636, 22):
        fillRect(img, x, 150, x + 2, horizon, at(WOOD, 20, 0.5))
    for y in range(156, horizon, 12):
        fillRect(img, 0, y, 110, y + 1, at(WOOD, 20, 0.6))
        fillRect(img, 530, y, 639, y + 1, at(WOOD, 20, 0.6))
    fillRect(img, 0, horizon, 639, 479, lambda x, y: floor(0.25 + 0.55 * (y - horizon) / 230, x, y))
    for k in range(-8, 9):
        line(img, 320 + k * 20, horizon, 320 + k * 140, 479, at(FLOOR, 40, 0.15))
    # The big screen with a demo on it: a tunnel of rings.
    sx0, sy0, sx1, sy1 = 170, 60, 470, 230
    fillRect(img, sx0 - 4, sy0 - 4, sx1 + 4, sy1 + 4, at(WALL, 40, 0.0))
    fillRect(img, sx0, sy0, sx1, sy1, at(SCR, 40, 0.05))
    cx, cy = (sx0 + sx1) // 2, (sy0 + sy1) // 2
    for r in range(150, 6, -9):
        fillEllipse(img, cx + r // 6, cy, r, int(r * 0.56), at(SCR, 40, 0.9 - r / 190))
        fillEllipse(img, cx + r // 6, cy, max(1, r - 4), max(1, int(r * 0.56) - 3), at(SCR, 40, 0.15 + 0.6 * (1 - r / 150)))
    fillRect(img, 0, 0, sx0 - 5, 59, vgrad(wall, 0, horizon, 0.15, 0.55))
    for x0 in (0, sx1 + 5):
        fillRect(img, x0, sy0 - 5, x0 + sx0 - 6 if x0 == 0 else 639, sy1 + 4, vgrad(wall, 0, horizon, 0.15, 0.55))
    fillRect(img, sx0, sy0 - 5 - 1, sx1, sy0 - 5, at(WALL, 40, 0.0))
    for yy in range(0, sy0 - 5):
        fillRect(img, sx0 - 4, yy, sx1 + 4, yy, vgrad(wall, 0, horizon, 0.15, 0.55)(0, yy))
    fillRect(img, sx0 - 4, sy0 - 4, sx1 + 4, sy0 - 1, at(WALL, 40, 0.0))
    fillRect(img, sx0 - 4, sy1 + 1, sx1 + 4, sy1 + 4, at(WALL, 40, 0.0))
    fillRect(img, sx0 - 4, sy0, sx0 - 1, sy1, at(WALL, 40, 0.0))
    fillRect(img, sx1 + 1, sy0, sx1 + 4, sy1, at(WALL, 40, 0.0))
    drawTextCentred(img, cx, sy0 + 10, "LIDÉRC PARTY '96", at(SCR, 40, 1.0), shadow=at(SCR, 40, 0.0))
    # Light beams from the stage.
    for bx, tx in ((120, 260), (520, 380)):
        fillPolygon(img, [(bx - 6, horizon), (bx + 6, horizon), (tx + 30, 0), (tx - 30, 0)],
                    vgrad(ramp(BEAM, 16), 0, horizon, 0.55, 0.1))
    # Rows of tables with monitors and the backs of the sceners' heads.
    rnd = random.Random(96)
    for row, (y, scale) in enumerate(((285, 0.55), (335, 0.75), (400, 1.0))):
        tw = int(560 * scale) + 60
        x0 = 320 - tw // 2
        fillRect(img, x0, y, x0 + tw, y + int(10 * scale), at(WOOD, 20, 0.7))
        fillRect(img, x0, y + int(10 * scale), x0 + tw, y + int(14 * scale), at(WOOD, 20, 0.25))
        mw, mh = int(46 * scale), int(38 * scale)
        n = tw // (mw + int(18 * scale))
        for k in range(n):
            mx = x0 + 10 + k * (mw + int(18 * scale))
            fillRect(img, mx, y - mh, mx + mw, y - 1, at(PEOPLE, 24, 0.55))
            fillRect(img, mx + 3, y - mh + 3, mx + mw - 3, y - 8, lambda xx, yy, t=rnd.random():
                     crt(0.3 + 0.5 * t + 0.2 * math.sin(yy * 0.8), xx, yy))
            # A head and shoulders in front of most monitors.
            if rnd.random() < 0.75:
                hx = mx + mw // 2 + rnd.randrange(-6, 7)
                hy = y + int(22 * scale)
                fillEllipse(img, hx, hy + int(26 * scale), int(24 * scale), int(20 * scale), at(PEOPLE, 24, 0.2))
                fillEllipse(img, hx, hy, int(11 * scale), int(13 * scale), at(PEOPLE, 24, 0.05 + 0.1 * rnd.random()))
    # Lamps along the ceiling.
    for x in range(60, 640, 130):
        fillEllipse(img, x, 12, 14, 5, at(LAMP, 16, 1.0))
    drawText(img, 8, 462, "Szeged, 1996. március 16., hajnali kettő", at(LAMP, 16, 0.95), shadow=at(WALL, 40, 0.0))
    return img, pal
