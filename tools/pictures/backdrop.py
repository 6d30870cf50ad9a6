"""The menu backdrop and everything drawn on it without a palette of its own:
the sixteen button pictures, the exit question, the options panel and its
knob. All of them use entries 0..99 of one palette; 0 is the text black."""
import math

from canvas import *  # noqa: F403

# Entries of the shared palette.
BLUE0, BLUE_N = 1, 31
GOLD0, GOLD_N = 32, 24
STEEL0, STEEL_N = 56, 24
RED0, RED_N = 80, 10
TEAL0, TEAL_N = 90, 10

blue = grainRamp(BLUE0, BLUE_N, 0.8, 1)
gold = grainRamp(GOLD0, GOLD_N, 0.8, 2)
steel = grainRamp(STEEL0, STEEL_N, 0.8, 3)
red = grainRamp(RED0, RED_N, 0.8, 4)
teal = grainRamp(TEAL0, TEAL_N, 0.8, 5)


def idx(start, count, t):
    return start + int(round(max(0.0, min(1.0, t)) * (count - 1)))


def B(t):
    return idx(BLUE0, BLUE_N, t)


def G(t):
    return idx(GOLD0, GOLD_N, t)


def S(t):
    return idx(STEEL0, STEEL_N, t)


def R(t):
    return idx(RED0, RED_N, t)


def T(t):
    return idx(TEAL0, TEAL_N, t)


# x1, y1, x2, y2 of the eight screen buttons; a picture is (x2-x1) x (y2-y1).
BUTTONS = [(20, 427, 55, 461), (66, 430, 105, 460), (114, 425, 203, 464), (214, 423, 319, 462),
           (330, 426, 415, 472), (424, 426, 527, 464), (538, 427, 567, 462), (574, 427, 631, 464)]


def palette():
    pal = newPalette()
    setRamp(pal, BLUE0, BLUE_N, [(5, 7, 20), (22, 34, 78), (70, 100, 170), (205, 220, 245)])
    setRamp(pal, GOLD0, GOLD_N, [(48, 26, 4), (150, 92, 18), (236, 184, 64), (255, 246, 200)])
    setRamp(pal, STEEL0, STEEL_N, [(16, 18, 24), (76, 84, 100), (156, 164, 182), (242, 245, 252)])
    setRamp(pal, RED0, RED_N, [(46, 6, 8), (160, 36, 30), (255, 156, 124)])
    setRamp(pal, TEAL0, TEAL_N, [(4, 34, 40), (28, 128, 128), (160, 244, 224)])
    setUiColours(pal)
    return pal


def inset(img, x0, y0, x1, y1):
    """A sunken two-pixel frame around x0..x1, y0..y1 (outside it)."""
    frame(img, x0 - 1, y0 - 1, x1 + 1, y1 + 1, S(0.05), S(0.55))
    frame(img, x0 - 2, y0 - 2, x1 + 2, y1 + 2, B(0.05), S(0.85))


def background():
    img = newImage(640, 480)
    # Deep blue marbled silk, lighter towards the middle, with faint diagonal
    # pinstripes; only the frame around the black areas shows it.
    def bg(x, y):
        t = 0.10 + 0.16 * (1 - abs(y - 240) / 240.0)
        vein = smoothNoise(x + 30 * math.sin(y / 17.0), y * 1.6, 120, 29, 5)
        t += 0.13 * (vein - 0.5) + 0.05 * max(0.0, 1 - abs(vein - 0.62) * 14)
        if (x + y) % 6 == 0:
            t += 0.03
        return blue(t, x, y)
    fillRect(img, 0, 0, 639, 479, bg)

    # Title band.
    fillRect(img, 0, 0, 639, 1, G(0.3))
    fillRect(img, 0, 2, 639, 2, G(0.7))
    bits = textBitmap("KORVENTA", smooth=2, spacing=1)
    shadow = outlineBits(bits, 2)
    drawBits(img, shadow, 20 - 2 + 3, -4 - 2 + 3, B(0.0))
    embossBits(img, bits, 20, -4, vgrad(gold, 4, 54, 0.95, 0.35), G(1.0), G(0.15))
    drawText(img, 314, 12, "lemezújság", S(0.95), shadow=B(0.0))
    drawText(img, 314, 32, "11. szám", G(0.85), shadow=B(0.0))
    drawText(img, 386, 32, "· 1996 tavasz", S(0.65), shadow=B(0.0))
    # The issue number in a gold ring, right.
    fillEllipse(img, 600, 30, 26, 26, B(0.0))
    fillRing(img, 599, 29, 20, 25, vgrad(gold, 4, 54, 1.0, 0.25))
    fillEllipse(img, 599, 29, 20, 20, vgrad(blue, 9, 49, 0.55, 0.15))
    num = textBitmap("11", smooth=1)
    x0, y0, x1, y1 = inkBox(num)
    drawBits(img, num, 599 - (x0 + x1 + 1) // 2 + 1, 29 - (y0 + y1 + 1) // 2 + 1, B(0.0))
    embossBits(img, num, 599 - (x0 + x1 + 1) // 2, 29 - (y0 + y1 + 1) // 2,
               vgrad(gold, 14, 44, 1.0, 0.5), G(1.0), G(0.3))

    # Header line and page indicator: black boxes.
    fillRect(img, 27, 65, 529, 89, 0)
    inset(img, 27, 65, 529, 89)
    fillRect(img, 541, 65, 604, 89, 0)
    inset(img, 541, 65, 604, 89)

    # Text area: the whole width, black from y 108 to 409, with gold rules.
    fillRect(img, 0, 96, 639, 96, G(0.25))
    fillRect(img, 0, 97, 639, 97, G(0.75))
    fillRect(img, 0, 98, 639, 98, G(0.35))
    fillRect(img, 0, 104, 639, 104, S(0.55))
    fillRect(img, 0, 105, 639, 107, B(0.02))
    fillRect(img, 0, 108, 639, 409, 0)
    fillRect(img, 0, 410, 639, 411, B(0.02))
    fillRect(img, 0, 412, 639, 412, S(0.55))

    # Button bar.
    # Brushed steel: long streaks along the bar.
    fillRect(img, 0, 413, 639, 479, lambda x, y: steel(
        0.32 - 0.2 * (y - 413) / 66 + 0.1 * (smoothNoise(x * 0.08, y * 2.0, 12, 37, 3) - 0.5), x, y))
    fillRect(img, 0, 415, 639, 415, G(0.7))
    fillRect(img, 0, 416, 639, 416, G(0.3))
    fillRect(img, 0, 477, 639, 477, G(0.3))
    fillRect(img, 0, 478, 639, 479, G(0.6))
    return img


# --- Buttons -----------------------------------------------------------------------

def iconTriangle(img, cx, cy, left, c, dark):
    pts = [(cx + 6, cy - 8), (cx + 6, cy + 8), (cx - 7, cy)] if left else \
          [(cx - 6, cy - 8), (cx - 6, cy + 8), (cx + 7, cy)]
    fillPolygon(img, [(x + 1, y + 1) for x, y in pts], dark)
    fillPolygon(img, pts, c)


def iconBack(img, cx, cy, c, dark):
    for o, col in ((1, dark), (0, c)):
        fillPolygon(img, [(cx - 9 + o, cy + o), (cx - 1 + o, cy - 7 + o), (cx - 1 + o, cy + 7 + o)], col)
        fillRect(img, cx - 1 + o, cy - 3 + o, cx + 7 + o, cy + 2 + o, col)


def iconHouse(img, cx, cy, c, dark):
    for o, col in ((1, dark), (0, c)):
        fillPolygon(img, [(cx - 9 + o, cy - 1 + o), (cx + o, cy - 9 + o), (cx + 9 + o, cy - 1 + o)], col)
        fillRect(img, cx - 6 + o, cy - 1 + o, cx + 6 + o, cy + 8 + o, col)
    fillRect(img, cx - 2, cy + 3, cx + 1, cy + 8, dark)


def iconSliders(img, cx, cy, c, dark):
    for i, k in enumerate((-4, 3, -1)):
        y = cy - 5 + i * 5
        fillRect(img, cx - 12, y, cx + 12, y, dark)
        fillRect(img, cx + k - 2, y - 2, cx + k + 2, y + 2, c)
        fillRect(img, cx + k - 2 + 1, y + 3, cx + k + 3, y + 3, dark)


def iconDisk(img, cx, cy, c, dark):
    fillRect(img, cx - 7 + 1, cy - 8 + 1, cx + 8, cy + 9, dark)
    fillRect(img, cx - 7, cy - 8, cx + 7, cy + 8, c)
    fillRect(img, cx - 4, cy - 8, cx + 3, cy - 3, dark)
    fillRect(img, cx + 0, cy - 7, cx + 2, cy - 4, c)
    fillRect(img, cx - 5, cy + 1, cx + 5, cy + 8, dark)
    fillRect(img, cx - 4, cy + 2, cx + 4, cy + 7, S(0.95))


def drawButton(img, n, pressed):
    x1, y1, x2, y2 = BUTTONS[n - 1]
    w, h = x2 - x1, y2 - y1
    ox, oy = x1, y1
    face = red if n == 8 else blue
    F = R if n == 8 else B
    r0, r1 = (0.22, 0.08) if pressed else (0.62, 0.30)
    fillRect(img, ox, oy, ox + w - 1, oy + h - 1, vgrad(face, oy, oy + h - 1, r0, r1))
    # Border with cut corners.
    dark = B(0.0)
    fillRect(img, ox + 1, oy, ox + w - 2, oy, dark)
    fillRect(img, ox + 1, oy + h - 1, ox + w - 2, oy + h - 1, dark)
    fillRect(img, ox, oy + 1, ox, oy + h - 2, dark)
    fillRect(img, ox + w - 1, oy + 1, ox + w - 1, oy + h - 2, dark)
    hi, lo = (F(0.05), F(0.45)) if pressed else (F(0.95), F(0.12))
    frame(img, ox + 1, oy + 1, ox + w - 2, oy + h - 2, hi, lo)
    if not pressed:
        frame(img, ox + 2, oy + 2, ox + w - 3, oy + h - 3, F(0.75), F(0.2))
    shift = 1 if pressed else 0
    cx, cy = ox + w / 2 + shift, oy + h / 2 + shift
    ink = vgrad(gold, oy + 6, oy + h - 6, 0.55, 0.3) if pressed else vgrad(gold, oy + 6, oy + h - 6, 1.0, 0.55)
    if n == 8:
        ink = vgrad(gold, oy + 6, oy + h - 6, 0.7, 0.45) if pressed else G(1.0)
    shade = F(0.0)
    label = {3: "VISSZA", 4: "MENÜ", 5: "OPCIÓK", 6: "MENTÉS", 8: "KILÉP"}.get(n)
    if n in (1, 2):
        iconTriangle(img, int(cx), int(cy), n == 1, ink, shade)
    elif n == 7:
        drawTextCentred(img, cx, cy, "?", ink, smooth=1, shadow=shade)
    elif n == 5:
        iconSliders(img, int(cx), int(cy) - 8, ink, shade)
        drawTextCentred(img, cx, cy + 10, label, ink, shadow=shade)
    elif n == 8:
        drawTextCentred(img, cx, cy, label, ink, shadow=shade)
    else:
        icon = {3: iconBack, 4: iconHouse, 6: iconDisk}[n]
        icon(img, int(cx) - 29 + (4 if n == 3 else 0), int(cy), ink, shade)
        drawTextCentred(img, cx + 10, cy, label, ink, shadow=shade)


def menuAndButtons():
    """The backdrop with all eight buttons released, and (released, pressed)
    pictures of each: the released one is cut from the backdrop itself."""
    base = background()
    menu = newImage(640, 480)
    menu["px"][:] = base["px"]
    for n in range(1, 9):
        drawButton(menu, n, False)
    buttons = []
    for n in range(1, 9):
        x1, y1, x2, y2 = BUTTONS[n - 1]
        work = newImage(640, 480)
        work["px"][:] = base["px"]
        drawButton(work, n, True)
        buttons.append((crop(menu, x1, y1, x2 - x1, y2 - y1), crop(work, x1, y1, x2 - x1, y2 - y1)))
    return menu, buttons


# --- The exit question ----------------------------------------------------------------

def plate(img, w, h):
    fillRect(img, 0, 0, w - 1, h - 1, vgrad(blue, 0, h - 1, 0.42, 0.14))
    frame(img, 0, 0, w - 1, h - 1, G(0.9), G(0.15))
    frame(img, 1, 1, w - 2, h - 2, G(0.6), G(0.3))
    frame(img, 2, 2, w - 3, h - 3, B(0.0), B(0.0))
    frame(img, 3, 3, w - 4, h - 4, B(0.6), B(0.05))


def keyCap(img, x0, y0, x1, y1, letter):
    fillRect(img, x0, y0, x1, y1, vgrad(steel, y0, y1, 0.9, 0.55))
    frame(img, x0 - 1, y0 - 1, x1 + 1, y1 + 1, B(0.0), B(0.0))
    frame(img, x0, y0, x1, y1, S(1.0), S(0.3))
    drawTextCentred(img, (x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2, letter, B(0.05))


def exitBox():
    """264x72, drawn at (188, 204): I at screen x 360..370, N at 395..420, y 220..250."""
    w, h = 264, 72
    img = newImage(w, h)
    plate(img, w, h)
    ox, oy = 188, 204
    drawText(img, 14, 10, "KILÉPÉS", G(0.95), shadow=B(0.0))
    fillRect(img, 14, 27, 150, 27, G(0.4))
    drawText(img, 14, 33, "Biztosan kilépsz?", S(1.0), shadow=B(0.0))
    keyCap(img, 360 - ox, 220 - oy, 370 - ox, 250 - oy, "I")
    keyCap(img, 395 - ox, 220 - oy, 420 - ox, 250 - oy, "N")
    drawTextCentred(img, (360 + 370 + 1) / 2 - ox, 259 - oy, "igen", G(0.9), shadow=B(0.0))
    drawTextCentred(img, (395 + 420 + 1) / 2 - ox, 259 - oy, "nem", S(0.85), shadow=B(0.0))
    return img


# --- The options panel and its knob ----------------------------------------------------

PANEL_X, PANEL_Y, PANEL_W, PANEL_H = 59, 144, 522, 256


def optionsPanel():
    img = newImage(PANEL_W, PANEL_H)
    plate(img, PANEL_W, PANEL_H)
    ox, oy = PANEL_X, PANEL_Y
    fillRect(img, 4, 4, PANEL_W - 5, 25, vgrad(blue, 4, 25, 0.6, 0.3))
    fillRect(img, 4, 26, PANEL_W - 5, 26, B(0.0))
    drawTextCentred(img, PANEL_W / 2, 15, "OPCIÓK", G(1.0), smooth=0, shadow=B(0.0))

    # Search field: black, text drawn at (262, 181), 34 cells.
    drawText(img, 20, 181 - oy - 1, "Keresés:", G(0.9), shadow=B(0.0))
    fx0, fy0, fx1, fy1 = 259 - ox, 178 - oy, 535 - ox, 203 - oy
    fillRect(img, fx0, fy0, fx1, fy1, 0)
    inset(img, fx0, fy0, fx1, fy1)
    drawText(img, fx0, fy1 + 5, "Írd be a szót, és nyomj Entert!", S(0.7))
    drawText(img, 20, 181 - oy + 17, "(K)", S(0.6))

    # Brightness slider: the knob's left edge runs from 255 to 525 at y 268.
    ky = 268 - oy
    drawText(img, 20, ky - 30, "Szöveg fényereje:", G(0.9), shadow=B(0.0))
    tx0, tx1 = 255 - ox, 545 - ox
    # The grey scale it sets, from dark to light.
    fillRect(img, tx0, ky - 12, tx1, ky - 5, hgrad(steel, tx0, tx1, 0.15, 1.0))
    frame(img, tx0 - 1, ky - 13, tx1 + 1, ky - 4, B(0.0), S(0.8))
    # Track groove, through the knob's middle.
    gy = ky + 18
    fillRect(img, tx0, gy, tx1, gy + 3, 0)
    frame(img, tx0 - 1, gy - 1, tx1 + 1, gy + 4, B(0.02), S(0.8))
    for i in range(11):
        x = tx0 + 10 + i * (tx1 - tx0 - 20) // 10
        fillRect(img, x, gy + 10, x, gy + (16 if i % 5 == 0 else 13), S(0.7))
    drawText(img, tx0, ky + 42, "sötét", S(0.7))
    drawText(img, tx1 - 7 * 8 + 1, ky + 42, "világos", S(1.0))
    drawText(img, 20, ky + 1, "[ és ]", S(0.6))

    fillRect(img, 12, PANEL_H - 30, PANEL_W - 13, PANEL_H - 30, G(0.35))
    drawTextCentred(img, PANEL_W / 2, PANEL_H - 17, "Más billentyű vagy kattintás: vissza", S(0.8))
    return img


def knob():
    w, h = 20, 40
    img = newImage(w, h)
    fillRect(img, 0, 0, w - 1, h - 1, hgrad(gold, 0, w - 1, 0.95, 0.35))
    frame(img, 0, 0, w - 1, h - 1, B(0.0), B(0.0))
    frame(img, 1, 1, w - 2, h - 2, G(1.0), G(0.15))
    # Pointer notch at the top and the grip ridges below.
    fillPolygon(img, [(6, 3), (14, 3), (10, 9)], B(0.05))
    fillRect(img, 4, 16, 15, 17, B(0.1))
    for y in range(21, 37, 3):
        fillRect(img, 4, y, 15, y, G(0.15))
        fillRect(img, 4, y + 1, 15, y + 1, G(1.0))
    return img
