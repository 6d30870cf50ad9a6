#!/usr/bin/env python3
"""How many dots the start-up copy into extended memory prints for an issue.

Usage: progress_dots.py DIRECTORY.TSV

Reads the directory that `ktbuild build` writes (entry, name, offset, size,
pages) and replays the copy: the data file is the 36-byte head plus every
entry, read in 30000-byte blocks until a short read; after each read the bar
stands at round(KB read / total KB * 25), and each change prints a dot. The
bar has 27 blanks between its brackets, so 27 dots is the tidy line.
Also prints how many KB the entries could grow or shrink by (in steps of
whole KB added to or taken from one entry) before the count leaves 27.
"""
import sys

HEAD = 36
BLOCK = 30000
WANTED = 27


def readSizes(path):
    sizes = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 4 or not cols[3].strip().isdigit():
                continue  # a heading or a blank line
            sizes.append(int(cols[3]))
    return sizes


def roundHalfUp(num, den):
    """num/den rounded to the nearest whole number, halves up (both >= 0)."""
    return (2 * num + den) // (2 * den)


def replay(fileBytes, totalKb):
    """(reads, dots) for a data file of fileBytes and a bar total of totalKb."""
    reads = dots = shown = pos = 0
    while True:
        count = min(BLOCK, fileBytes - pos)
        pos += count
        reads += 1
        progress = roundHalfUp((pos // 1024) * 25, totalKb) if totalKb else 0
        if progress != shown:
            dots += 1
            shown = progress
        if count != BLOCK:
            return reads, dots


def dotsForGrowth(sizes, extraKb):
    """Dots after one entry grows (or shrinks) by extraKb whole KB."""
    totalKb = sum(s // 1024 for s in sizes) + extraKb
    return replay(HEAD + sum(sizes) + extraKb * 1024, totalKb)[1]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__.strip().splitlines()[2])
    sizes = readSizes(sys.argv[1])
    totalKb = sum(s // 1024 for s in sizes)
    fileBytes = HEAD + sum(sizes)
    reads, dots = replay(fileBytes, totalKb)
    print(f"entries {len(sizes)}")
    print(f"data file {fileBytes} bytes ({fileBytes / 1048576:.2f} MB)")
    print(f"archiveSizeKb {totalKb}")
    print(f"reads {reads}")
    print(f"dots {dots}" + (" (tidy)" if dots == WANTED else f" (want {WANTED})"))
    if dots == WANTED:
        up = 0
        while dotsForGrowth(sizes, up + 1) == WANTED and up < 100000:
            up += 1
        down = 0
        while totalKb - down > 1 and dotsForGrowth(sizes, -(down + 1)) == WANTED:
            down += 1
        print(f"margin +{up} KB / -{down} KB")
    else:
        # How far the issue is from the tidy line, in whole KB of one entry.
        step = 1 if dots > WANTED else -1
        fits = [k for k in range(0, step * 20000, step) if dotsForGrowth(sizes, k) == WANTED]
        if fits:
            print(f"27 dots with {min(fits, key=abs):+d} .. {max(fits, key=abs):+d} KB")


if __name__ == "__main__":
    main()
