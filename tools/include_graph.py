#!/usr/bin/env python3
"""Prints the include graph of the program's modules, floor by floor, and
every arrow that runs up a floor (or from the PC into the hosts).

A help for people reading the code, not a gate: it always exits 0.

    python3 tools/include_graph.py [--dot] [--rebuild HEADER]

--dot prints the graph for Graphviz instead.
--rebuild HEADER (e.g. common/state.h) lists the translation units of src/,
tests/ and bench/ that include HEADER directly or through other headers,
that is, what a change to it recompiles.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")

# The program's floors: a module may include modules of its own floor or
# below. A folder's modules share a floor unless a module is named on its own.
# The PC and the hosts sit under the program; the hosts may include the PC,
# never the other way round.
FLOORS = [
    ("state", ["common/state"]),
    ("the issue's storage and the endings that put it back",
     ["archive", "settings/settings", "common/endings"]),
    ("screen, input, music and the export", ["screen", "input", "music", "archive/export"]),
    ("reader, options screen, jokes", ["reader", "settings/options", "jokes"]),
    ("frame", ["frame"]),
]
PLATFORM = {"pc": 0, "host": 1}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floorOf(module):
    """The floor of a module: its own entry, else its folder's."""
    folder = module.split("/")[0]
    found = None
    for number, (_, members) in enumerate(FLOORS):
        if module in members:
            return number
        if folder in members:
            found = number
    return found


def includesOf(path):
    found = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for line in source:
            match = INCLUDE.match(line)
            if match:
                found.append(match.group(1))
    return found


def moduleOf(relative):
    """src-relative file name to module name: reader/viewer.cpp -> reader/viewer."""
    return os.path.splitext(relative)[0]


def sourceFiles(top):
    for folder, _, names in os.walk(top):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                yield os.path.join(folder, name)


def graph():
    """Module-to-module arrows within src/ (a module's .h and .cpp count as one)."""
    arrows = {}
    for path in sourceFiles(SRC):
        relative = os.path.relpath(path, SRC)
        source = moduleOf(relative)
        for target in includesOf(path):
            if not os.path.exists(os.path.join(SRC, target)):
                continue  # a generated file or a system header
            destination = moduleOf(target)
            if destination != source:
                arrows.setdefault(source, set()).add(destination)
    return arrows


def upward(source, destination):
    top = source.split("/")[0]
    bottom = destination.split("/")[0]
    if top in PLATFORM or bottom in PLATFORM:
        if top in PLATFORM and bottom in PLATFORM:
            return PLATFORM[bottom] > PLATFORM[top]
        return top in PLATFORM  # the PC or a host reaching into the program
    a, b = floorOf(source), floorOf(destination)
    return a is not None and b is not None and b > a


def rebuildSet(header):
    """Translation units that include header, directly or through headers."""
    includers = {}
    units = []
    for top in ("src", "tests", "bench"):
        for path in sourceFiles(os.path.join(ROOT, top)):
            relative = os.path.relpath(path, ROOT)
            if path.endswith(".cpp"):
                units.append(relative)
            for target in includesOf(path):
                includers.setdefault(target, set()).add(relative)
    # Header names as written in includes are src-relative (or tests-relative).
    def spelled(relative):
        for top in ("src/", "tests/"):
            if relative.startswith(top):
                return relative[len(top):]
        return relative

    reached = set()
    pending = [header]
    seen = {header}
    while pending:
        name = pending.pop()
        for includer in includers.get(name, ()):
            if includer.endswith(".cpp"):
                reached.add(includer)
            else:
                alias = spelled(includer)
                if alias not in seen:
                    seen.add(alias)
                    pending.append(alias)
    return sorted(reached), len(units)


def main(argv):
    if "--rebuild" in argv:
        header = argv[argv.index("--rebuild") + 1]
        reached, total = rebuildSet(header)
        for unit in reached:
            print(unit)
        print(f"{len(reached)} of {total} translation units include {header}")
        return 0

    arrows = graph()
    if "--dot" in argv:
        print("digraph includes {\n  rankdir=BT;")
        for source in sorted(arrows):
            for destination in sorted(arrows[source]):
                style = ' [color=red]' if upward(source, destination) else ""
                print(f'  "{source}" -> "{destination}"{style};')
        print("}")
        return 0

    for number, (title, _) in reversed(list(enumerate(FLOORS))):
        print(f"floor {number}: {title}")
        for source in sorted(arrows):
            if floorOf(source) == number:
                below = ", ".join(sorted(arrows[source]))
                print(f"  {source} -> {below}")
    bad = sorted((s, d) for s in arrows for d in arrows[s] if upward(s, d))
    print()
    if bad:
        print(f"{len(bad)} upward arrows:")
        for source, destination in bad:
            print(f"  {source} -> {destination}")
    else:
        print("no upward arrow")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
