#!/usr/bin/env python3
"""Draws every picture of the issue as an indexed PNG into issue/pictures/.

Usage: make_pictures.py [OUTDIR] [NAME ...]   (default: issue/pictures, all)
Each picture is drawn in code; the palette rules of the reader are checked
before a file is written.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from canvas import *  # noqa: E402,F403
import backdrop  # noqa: E402
import intro  # noqa: E402
import scenes  # noqa: E402
import inline  # noqa: E402


def checkRange(name, img, low, high):
    used = set(img["px"])
    bad = sorted(v for v in used if not low <= v <= high)
    if bad:
        raise SystemExit(f"{name}: uses entries {bad[:8]} outside {low}..{high}")


def checkBlack(name, img, x0, y0, x1, y1):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if get(img, x, y) != 0:
                raise SystemExit(f"{name}: pixel ({x}, {y}) must be black (0)")


def allPictures():
    """name -> (image, palette), with the checks of each role applied."""
    out = {}
    pal = backdrop.palette()
    menu, buttons = backdrop.menuAndButtons()
    checkBlack("MENUKEP", menu, 29, 66, 527, 87)
    checkBlack("MENUKEP", menu, 544, 70, 601, 87)
    checkBlack("MENUKEP", menu, 0, 115, 639, 403)
    out["MENUKEP"] = (menu, pal)
    for n, (released, pressed) in enumerate(buttons, start=1):
        x1, y1, _, _ = backdrop.BUTTONS[n - 1]
        if crop(menu, x1, y1, released["w"], released["h"])["px"] != released["px"]:
            raise SystemExit(f"GOMB{n}KI: differs from the backdrop")
        out[f"GOMB{n}KI"] = (released, pal)
        out[f"GOMB{n}BE"] = (pressed, pal)
    box = backdrop.exitBox()
    out["BIZTOS"] = (box, pal)
    panel = backdrop.optionsPanel()
    checkBlack("OPTIO", panel, 261 - 59, 180 - 144, 533 - 59, 201 - 144)
    out["OPTIO"] = (panel, pal)
    out["OPTICSU"] = (backdrop.knob(), pal)
    for name in list(out):
        checkRange(name, out[name][0], 0, 99)

    for name, draw in (("VLLOGO", intro.logo), ("FOCIM", intro.title)):
        intro.setRun(RUNS[name])
        img, ipal = draw()
        if 254 in set(img["px"]):
            raise SystemExit(f"{name}: a pixel uses the particle colour 254")
        out[name] = (img, ipal)

    for name, draw in (("STUDIO", scenes.studio), ("VAROS", scenes.city), ("PORTRE", scenes.staff),
                       ("PARTI", scenes.partyHall)):
        scenes.RUN = RUNS[name]
        out[name] = draw()

    ipal = inline.palette()
    for name, draw in (("KORONG", inline.disc), ("ANTENNA", inline.antenna), ("FLOPPY", inline.floppy)):
        img = draw()
        checkRange(name, img, 110, 255)
        out[name] = (img, ipal)
    return out


# The run length of each picture's dither (see streakRamp): the shortest that
# keeps the PCX under 110 KB, since the issue wants its pictures rich.
RUNS = {"VLLOGO": 1, "FOCIM": 2, "STUDIO": 6, "VAROS": 1, "PORTRE": 4, "PARTI": 3}

SIZES = {"MENUKEP": (640, 480), "VLLOGO": (640, 480), "FOCIM": (640, 480), "STUDIO": (640, 480),
         "VAROS": (320, 200), "PORTRE": (640, 480), "PARTI": (640, 480), "OPTICSU": (20, 40)}


def main():
    outDir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "issue", "pictures")
    only = {n.upper().removesuffix(".PCX") for n in sys.argv[2:]}
    os.makedirs(outDir, exist_ok=True)
    for name, (img, pal) in allPictures().items():
        if name in SIZES and SIZES[name] != (img["w"], img["h"]):
            raise SystemExit(f"{name}: size {img['w']}x{img['h']}, must be {SIZES[name]}")
        if only and name not in only:
            continue
        writePng(os.path.join(outDir, name + ".PCX.png"), img, pal)
        print(f"{name}.PCX.png {img['w']}x{img['h']}")


if __name__ == "__main__":
    main()
