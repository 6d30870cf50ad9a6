#!/usr/bin/env python3
"""A scripted headless tour of the built issue, as a reader pages through it.

Usage: tour.py BUILD OUTDIR

Reads BUILD/directory.tsv and BUILD/issue/KT#11.DAT, finds where each link
stands on its page, and writes a script that goes from the main menu into
every section's index page and from there into the section's longest article
(its first page and one from the middle), opens every picture from an article
that links it, searches the whole issue for a common word, and ends. It runs
BUILD/kt11 headless on a copy of the issue and leaves the shots, the script,
the reader's console output (with the start-up's XMS line) and a list of what
each shot shows in OUTDIR.
"""
import os
import shutil
import subprocess
import sys
import tempfile

KEY = 0x6B  # the data file's scramble key
SEARCH_WORD = "hogy"


def readIssue(build):
    rows = []
    with open(os.path.join(build, "directory.tsv"), encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 4 and cols[2].isdigit():
                rows.append((cols[1], int(cols[2]), int(cols[3])))
    data = open(os.path.join(build, "issue", "KT#11.DAT"), "rb").read()
    return {name: bytes(b ^ KEY for b in data[off:off + size]) for name, off, size in rows}


def article(raw):
    lines = raw.split(b"\r\n")
    if len(lines) > 1 and lines[-1] == b"":
        lines.pop()
    return lines[0], lines[1:]


def pages(body):
    return max(1, (len(body) + 17) // 18)


def links(body):
    """(target, page, line on the page, column, width) for every link."""
    out = []
    for n, line in enumerate(body):
        cell, i, open_ = 0, 0, None
        while i < len(line):
            b = line[i]
            if b == 0x1A:
                i += 1
                continue
            if b != 0xEF:
                cell += 1
                i += 1
                continue
            if i + 1 >= len(line):
                break
            c = line[i + 1]
            if c == 0x27:
                close = line.find(b"'", i + 2)
                if close < 0:
                    break
                target = line[i + 2:close].split(b":")[0].decode("cp437").upper()
                open_ = [target, n // 18 + 1, n % 18 + 1, cell, 0]
                out.append(open_)
                i = close + 1
            elif c == 0x22:
                close = line.find(b'"', i + 2)
                i = (close + 1) if close >= 0 else len(line)
            elif c == 0xEF:
                if open_ is not None:
                    open_[4] = cell - open_[3]
                    open_ = None
                i += 2
            else:
                if not (0x30 <= c <= 0x35):
                    cell += 1
                i += 2
    return out


def point(link):
    _, _, line, column, width = link
    return f"{12 + 8 * column + 4 * max(1, width)} {100 + 16 * line + 6}"


def firstLink(entries, source, target):
    for l in links(article(entries[source])[1]):
        if l[0] == target:
            return l
    return None


class Script:
    def __init__(self, out):
        self.out, self.lines, self.shots, self.n = out, [], [], 0

    def add(self, *cmds):
        for c in cmds:
            self.lines.append(c)
            if not c.startswith("wait"):
                self.lines.append("wait 100")

    def shot(self, what):
        self.n += 1
        name = f"tour-{self.n:02d}.png"
        self.add(f'shot "{os.path.join(self.out, name)}"')
        self.shots.append((name, what))

    def follow(self, link):
        """From the page the link's article opened on (page 1), to the link."""
        for _ in range(link[1] - 1):
            self.add("key PgDn")
        self.add(f"move {point(link)}", f"click left {point(link)}")


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.strip().splitlines()[2])
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    entries = readIssue(build)
    s = Script(out)
    s.add("wait 400")
    s.shot("VLLOGO.PCX, the publisher's mark (intro)")
    s.add("key Space", "wait 400")
    s.shot("FOCIM.PCX, the issue's title (intro)")
    s.add("key Space", "wait 400")
    s.shot("the main menu")

    sections = [("KOSZONTO.TXT", "00")] + [(f"{n}.TXT", f"{n:02d}") for n in range(1, 12)]
    for index, sec in sections:
        toIndex = firstLink(entries, "FOMENU.TXT", index)
        s.follow(toIndex)
        s.shot(f"{index}, the index of section {sec}")
        names = [n for n in entries if n.startswith(f"11-{sec}-")]
        feature = max(names, key=lambda n: (pages(article(entries[n])[1]), n))
        link = firstLink(entries, index, feature)
        if link is None:
            print(f"{feature} is not linked from {index}", file=sys.stderr)
        else:
            s.follow(link)
            s.shot(f"{feature}, page 1 of {pages(article(entries[feature])[1])}")
            middle = pages(article(entries[feature])[1]) // 2 + 1
            if middle > 1:
                s.add('key "u"', *[f'key "{d}"' for d in str(middle)], "key Enter")
                s.shot(f"{feature}, page {middle}")
        s.add('key "F"')

    # Every picture, reached from the menu through the articles that link it.
    for pic, source, path in pictureRoutes(entries):
        s.add('key "F"')
        for _, step in path:
            s.follow(step)
        s.shot(f"{pic} (linked from {source})")
        s.add("key Space")
    for name in inlineArticles(entries):
        s.add('key "F"')
        for _, step in routeTo(entries, name):
            s.follow(step)
        s.shot(f"{name}, with its inline picture")

    s.add('key "F"', 'key "k"', f'type "{SEARCH_WORD}"', "key Enter")
    s.shot(f'the search page for "{SEARCH_WORD}"')
    s.add("key Esc", "wait 300", 'key "i"')

    with open(os.path.join(out, "tour.script"), "w", encoding="utf-8") as f:
        f.write("\n".join(s.lines) + "\n")
    with open(os.path.join(out, "tour.txt"), "w", encoding="utf-8") as f:
        for name, what in s.shots:
            f.write(f"{name}\t{what}\n")

    work = tempfile.mkdtemp(prefix="kt11-tour-")
    try:
        shutil.copytree(os.path.join(build, "issue"), os.path.join(work, "run"))
        os.makedirs(os.path.join(work, "c"))
        env = dict(os.environ, KT11_HOST="headless", KT11_CLOCK="virtual", KT11_AUDIO="none",
                   KT11_SCRIPT=os.path.join(out, "tour.script"), KT11_DRIVE_C=os.path.join(work, "c"))
        r = subprocess.run([os.path.join(build, "kt11")], cwd=os.path.join(work, "run"), env=env,
                           capture_output=True, timeout=600)
        open(os.path.join(out, "console.txt"), "wb").write(r.stdout + b"\n--- stderr\n" + r.stderr)
        print(f"kt11 ended with {r.returncode}; {len(s.shots)} shots in {out}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def routeTo(entries, target):
    """The links from FOMENU.TXT to target, breadth first (index pages first)."""
    from collections import deque
    seen, queue = {"FOMENU.TXT": []}, deque(["FOMENU.TXT"])
    while queue:
        name = queue.popleft()
        if name == target:
            return seen[name]
        if not name.endswith(".TXT") or name not in entries:
            continue
        for l in links(article(entries[name])[1]):
            if l[0] not in seen and l[0] in entries:
                seen[l[0]] = seen[name] + [(name, l)]
                queue.append(l[0])
    return None


def pictureRoutes(entries):
    out = []
    for pic in sorted(n for n in entries if n.endswith(".PCX")):
        path = routeTo(entries, pic)
        if path:
            out.append((pic, path[-1][0], path))
    return out


def inlineArticles(entries):
    seen, out = set(), []
    for name in sorted(entries):
        if name.endswith(".TXT"):
            raw = entries[name]
            for pic in ("KORONG.PCX", "ANTENNA.PCX", "FLOPPY.PCX"):
                if pic not in seen and (b'\xef"' + pic.encode()) in raw.upper():
                    seen.add(pic)
                    out.append(name)
    return out


if __name__ == "__main__":
    main()
