"""The pictures shown alone: studio, city, landscape and portrait."""
import math
import random

from canvas import *  # noqa: F403


def simple(w, h, caption):
    pal = newPalette()
    setRamp(pal, 1, 64, [(10, 10, 40), (60, 90, 170), (240, 200, 120)])
    setRamp(pal, 65, 32, [(0, 0, 0), (255, 255, 255)])
    img = newImage(w, h)
    fillRect(img, 0, 0, w - 1, h - 1, vgrad(ramp(1, 64), 0, h - 1))
    drawTextCentred(img, w / 2, h / 2, caption, 96, shadow=65)
    return img, pal


def studio():
    return simple(640, 480, "A szerkesztőség")


def city():
    return simple(320, 200, "Éjszakai város")


def landscape():
    return simple(400, 300, "Tájkép")


def portrait():
    return simple(200, 100, "A főszerkesztő")
