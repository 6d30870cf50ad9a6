#!/usr/bin/env python3
"""Writes the issue's four music modules.

    python3 tools/music/make_music.py [OUTPUT_FOLDER]

The folder defaults to issue/music beside this tool. The output is the same
on every run: all noise comes from seeded generators.
"""

import os
import sys

from tracker import write_mod, write_s3m
from tunes import TUNES


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "issue", "music")
    os.makedirs(out, exist_ok=True)
    for name, make in TUNES:
        song = make()
        data = write_mod(song) if name.endswith(".MOD") else write_s3m(song)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print("%s  %-14s %2d patterns %2d orders %6.1f s %7d bytes" % (
            name, song.title, len(song.patterns), len(song.order),
            song.seconds(), len(data)))


if __name__ == "__main__":
    main()
