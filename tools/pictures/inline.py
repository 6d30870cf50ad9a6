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
    setRamp(pal, GREY0, GREY_N, [(8, 8, 10), (120, 124, 132), (250, 250, 252)])
    setRamp(pal, BLUE0, BLUE_N, [(4, 8, 30), (40, 80, 170), (190, 220, 255)])
    setRamp(pal, GOLD0, GOLD_N, [(40, 22, 2), (200, 140, 30), (255, 248, 200)])
    setRamp(pal, RED0, RED_N, [(40, 4, 4), (180, 30, 24), (255, 160, 130)])
    setRamp(pal, GREEN0, GREEN_N, [(2, 24, 8), (40, 140, 60), (200, 250, 180)])
    return pal


def plain(w, h, text):
    img = newImage(w, h, GREY0)
    fillRect(img, 0, 0, w - 1, h - 1, vgrad(blue, 0, h - 1, 0.2, 0.7))
    drawTextCentred(img, w / 2, h / 2, text, at(GOLD0, GOLD_N, 0.9))
    return img


def disc():
    return plain(160, 120, "korong")


def antenna():
    return plain(121, 90, "antenna")


def floppy():
    return plain(64, 64, "lemez")
