"""The four tunes of the issue. Each function returns a finished Song."""

import synth
from compose import Builder, chord_notes
from tracker import Instrument, Song

MR = 8363            # a MOD sample at C-2
DR = 2 * MR          # drums, played at C-3 in the MODs


def inst(name, made, rate, ref, volume):
    data, loop = made
    return Instrument(name, data, rate, ref, loop, volume)


# --- 1: Nyitany (MOD, D major, 125 bpm) -------------------------------------

def nyitany():
    s = Song("Nyitany", 4, speed=6, tempo=125)
    lead = s.add(inst("pulse lead", synth.tone(
        MR, 32, [("square", 1, 0.8)], attack=0.004, decay=0.25, sustain=0.55,
        body=0.4, width_sweep=(0.5, 0.2)), MR, 60, 44))
    arpi = s.add(inst("arp square", synth.tone(
        MR, 32, [("square", 1, 0.7), ("square", 2, 0.2)], attack=0.002,
        decay=0.08, sustain=0.4, body=0.12), MR, 60, 30))
    bass = s.add(inst("saw bass", synth.tone(
        MR, 64, [("saw", 1, 0.8), ("square", 1, 0.3)], attack=0.003, decay=0.15,
        sustain=0.5, body=0.2, cutoff=0.35), MR, 48, 56))
    kick = s.add(inst("kick", synth.kick(DR), DR, 72, 64))
    snare = s.add(inst("snare", synth.snare(DR), DR, 72, 52))
    hat = s.add(inst("hihat", synth.hat(DR), DR, 72, 30))
    ohat = s.add(inst("open hihat", synth.hat(DR, 0.3, 0.09, seed=5), DR, 72, 26))
    crash = s.add(inst("kick+crash", synth.mix(
        (synth.kick(DR, seconds=1.2), 0.9),
        (synth.hat(DR, 1.2, 0.45, seed=6, colour=0.45), 0.5)), DR, 72, 60))
    s.add(inst("KORVENTA 11", ([0.0, 0.0], None), MR, 60, 0))

    kit = {"k": (kick, 72, None), "s": (snare, 72, None), "h": (hat, 72, None),
           "o": (ohat, 72, None), "c": (crash, 72, None),
           "g": (snare, 72, 28)}
    beat = "k.h.s.h.k.khs.ho"
    fill = "k.h.s.h.k.s.ssgs"
    B = Builder(s)
    LEAD, ARP, BASS, DRUM = 0, 1, 2, 3
    bounce = [(0, "R"), (2, "O"), (4, "R"), (6, "O"), (8, "R"), (10, "O"),
              (12, "R"), (14, "O")]
    drive = [(0, "R"), (2, "R"), (3, "O"), (4, "R"), (6, "O"), (8, "R"),
             (10, "R"), (11, "O"), (12, "R"), (14, "A")]

    melodies = {
        "A1": "A4 - D5 - F#5 - E5 D5 | E5 - - - C#5 - A4 - |"
              "B4 - D5 - F#5 - E5 D5 | D5 - - - B4 - - - ",
        "A2": "A4 - D5 - F#5 - A5 - | A5 - G5 F#5 E5 - C#5 - |"
              "D5 - B4 - D5 - G5 - | F#5 - E5 - - - . - ",
        "B1": "B5 - - A5 G5 - D5 - | A5 - - G5 E5 - C#5 - |"
              "A5 - F#5 - C#5 - F#5 - | D5 - - - B4 - - - ",
        "B2": "B4 - D5 - G5 - F#5 G5 | A5 - - - E5 - C#5 - |"
              "D5 - F#5 - B5 - A5 - | A5 - G5 - E5 - C#5 - ",
        "brk": "D5 - - - - - - - | B4 - - - - - - - |"
               "A4 - - - - - - - | C#5 - - - E5 - - - ",
        "out": "A4 - D5 - F#5 - A5 - | G5 - F#5 - E5 - C#5 - |"
               "D5 - B4 - G5 - B5 - | A5 - - - - - . - ",
    }
    chords = {
        "A1": ["D", "A", "Bm", "G"], "A2": ["D", "A", "G", "A"],
        "B1": ["G", "A", "F#m", "Bm"], "B2": ["G", "A", "Bm", "A"],
        "brk": ["Bm", "G", "D", "A"], "out": ["D", "A", "G", "D"],
        "in": ["D", "A", "Bm", "G"],
    }

    def section(key, mel=None, drums=None, bassfig=bounce, arp=True):
        pat = B.pattern()
        ch = chords[key]
        if mel:
            B.line(pat, LEAD, melodies[mel], lead, vib=(5, 3))
        if arp:
            B.arp(pat, ARP, ch, arpi, 62, every=2)
        if bassfig:
            B.bass(pat, BASS, ch, bass, 38, bassfig)
        if drums:
            B.drums(pat, DRUM, drums, kit)
        return len(s.patterns) - 1

    p = {}
    p["in"] = section("in", None, ["k...k...k...k...", "k...k...k...k...",
                                   "k.h.k.h.k.h.k.h.", "k.h.s.h.k.s.ssgs"],
                      bassfig=[(0, "R"), (8, "R")], arp=True)
    p["A1"] = section("A1", "A1", ["c.h.s.h.k.khs.ho", beat, beat, beat])
    p["A2"] = section("A2", "A2", [beat, beat, beat, fill], bassfig=drive)
    p["B1"] = section("B1", "B1", ["c.h.s.h.k.khs.ho", beat, beat, beat])
    p["B2"] = section("B2", "B2", [beat, beat, beat, fill], bassfig=drive)
    p["brk"] = section("brk", "brk", ["....h.......h...", "....h.......h...",
                                      "..h...h...h...h.", "k.h.s.h.k.s.ssgs"],
                       bassfig=[(0, "R"), (6, "R"), (8, "O"), (12, "R")], arp=True)
    p["out"] = section("out", "out", ["c.h.s.h.k.khs.ho", beat, beat,
                                      "c...............",])
    last = s.patterns[p["out"]]
    B.off(last, [ARP, BASS], 60)
    s.order = [p[k] for k in ("in", "A1", "A2", "B1", "B2", "A1", "A2", "brk",
                              "B1", "B2", "A1", "out")]
    return s


# --- 2: Villamos hajnalban (MOD, A minor, 100 bpm, piano and harp) ----------

def villamos_hajnalban():
    s = Song("Villamos hajnalban", 4, speed=6, tempo=100)
    mel = s.add(inst("piano", synth.bell(
        MR, 32, 1.6, [(1, 0.6), (2, 0.3), (3, 0.12), (4, 0.07), (5, 0.04)],
        [0.9, 0.45, 0.25, 0.15, 0.08]), MR, 60, 52))
    soft = s.add(inst("harp", synth.pluck(MR, 32, 1.4, brightness=0.35,
                                                damping=0.995, seed=12),
                      MR, 60, 34))
    bass = s.add(inst("round bass", synth.tone(
        MR, 64, [("tri", 1, 0.9), ("sine", 2, 0.2)], attack=0.01, decay=0.4,
        sustain=0.45, body=0.5), MR, 48, 58))
    kick = s.add(inst("soft kick", synth.kick(DR, 0.3, top=120, tau=0.12,
                                              click=0.1), DR, 72, 50))
    rim = s.add(inst("rim", synth.mix((synth.snare(DR, 0.12, tone_hz=420,
                                                   noise_tau=0.02, tone_tau=0.02,
                                                   mix=0.5, seed=13), 1.0)),
                     DR, 72, 34))
    shaker = s.add(inst("shaker", synth.hat(DR, 0.09, 0.025, attack=0.012,
                                            seed=14, colour=0.5), DR, 72, 22))
    s.add(inst("KORVENTA 11", ([0.0, 0.0], None), MR, 60, 0))

    kit = {"k": (kick, 72, None), "r": (rim, 72, None), "h": (shaker, 72, None),
           "H": (shaker, 72, 12)}
    groove = "k.h.r.hHh.k.r.hH"
    B = Builder(s)
    MEL, BRK, BASS, DRUM = 0, 1, 2, 3
    figure = [0, 2, 3, 4, 5, 4, 3, 2]     # root, fifth, octave, tenth, ...
    bassfig = [(0, "R"), (8, "F"), (12, "R"), (14, "A")]

    melodies = {
        "A1": "A4 - C5 - E5 - D5 C5 | C5 - - - A4 - - - |"
              "G4 - C5 - E5 - D5 C5 | D5 - - - B4 - G4 - ",
        "A2": "A4 - C5 - E5 - A5 - | A5 - G5 F5 E5 - C5 - |"
              "B4 - - - G#4 - B4 - | E5 - - - - - - - ",
        "B1": "F5 - - E5 D5 - A4 - | B4 - D5 - G5 - F5 E5 |"
              "E5 - - D5 C5 - G4 - | A4 - C5 - E5 - - - ",
        "B2": "F5 - E5 - D5 - F5 - | E5 - - - G#4 - B4 - |"
              "A4 - - - - - - - | _ - - - - - - - ",
        "out": "E5 - D5 - C5 - A4 - | A4 - - - C5 - - - |"
               "B4 - - - G#4 - - - | A4 - - - - - - - ",
    }
    chords = {
        "in": ["Am", "F", "C", "G"], "A1": ["Am", "F", "C", "G"],
        "A2": ["Am", "F", "E", "E"], "B1": ["Dm", "G", "C", "Am"],
        "B2": ["Dm", "E", "Am", "Am"], "out": ["Am", "F", "E", "Am"],
    }

    def section(key, m=None, drums=None, lowest=52):
        pat = B.pattern()
        ch = chords[key]
        if m:
            B.line(pat, MEL, melodies[m], mel)
        B.broken(pat, BRK, ch, soft, lowest, figure, accent=None)
        B.bass(pat, BASS, ch, bass, 36, bassfig)
        if drums:
            B.drums(pat, DRUM, drums, kit)
        return len(s.patterns) - 1

    p = {}
    p["in"] = section("in", None, ["................", "........h.......",
                                   "..h...h...h...h.", "..h...h...h.hHhH"])
    p["A1"] = section("A1", "A1", ["k.h.....k.h.....", groove, groove, groove])
    p["A2"] = section("A2", "A2", [groove, groove, groove, "k.h.r.h.r.rHr.rr"])
    p["B1"] = section("B1", "B1", [groove] * 4)
    p["B2"] = section("B2", "B2", [groove, groove, groove, "k.h.r.h.k.h.r.rr"])
    p["out"] = section("out", "out", [groove, groove, groove, "k..............."])
    last = s.patterns[p["out"]]
    B.off(last, [BRK, BASS], 56)
    s.order = [p[k] for k in ("in", "A1", "A2", "B1", "B2", "A1", "A2",
                              "B1", "B2", "out")]
    return s


# --- 4: Ejfeli forditas (S3M, E minor, 140 bpm, broken beat, eight channels) -

SR = 16726           # S3M tones: 64 samples a cycle sound middle C
XR = 22050           # S3M drums


def ejfeli_forditas():
    s = Song("Ejfeli forditas", 8, speed=6, tempo=140)
    lead = s.add(inst("chorus saw", synth.tone(
        SR, 64, [("saw", 1, 0.6), ("saw", 127 / 128, 0.5)], attack=0.004,
        decay=0.3, sustain=0.7, body=0.3, loop_cycles=128, cutoff=0.55),
        SR, 60, 42))
    bass = s.add(inst("square bass", synth.tone(
        SR, 64, [("square", 1, 0.7), ("saw", 1, 0.3)], attack=0.002, decay=0.12,
        sustain=0.3, body=0.18, width_sweep=(0.5, 0.3), cutoff=0.3), SR, 48, 58))
    arpi = s.add(inst("arp pulse", synth.tone(
        SR, 64, [("square", 1, 0.8)], attack=0.001, decay=0.06, sustain=0.25,
        body=0.1, width_sweep=(0.35, 0.15)), SR, 60, 24))
    pad = s.add(inst("string pad", synth.tone(
        SR, 64, [("saw", 1, 0.5), ("saw", 255 / 256, 0.5), ("tri", 2, 0.2)],
        attack=0.35, decay=0.3, sustain=0.85, body=0.8, loop_cycles=256,
        cutoff=0.25), SR, 60, 26))
    kick = s.add(inst("kick", synth.kick(XR, 0.4, top=180, tau=0.18), XR, 60, 64))
    snare = s.add(inst("snare", synth.snare(XR, 0.3), XR, 60, 48))
    clap = s.add(inst("clap", synth.mix(
        (synth.hat(XR, 0.25, 0.06, seed=21, colour=0.3), 1.0),
        (synth.snare(XR, 0.25, noise_tau=0.03, mix=0.9, seed=22), 0.6)),
        XR, 60, 44))
    hat = s.add(inst("hihat", synth.hat(XR, 0.07, 0.015, seed=23), XR, 60, 30))
    ohat = s.add(inst("open hihat", synth.hat(XR, 0.3, 0.08, seed=24), XR, 60, 28))
    crash = s.add(inst("crash", synth.hat(XR, 1.6, 0.5, seed=25, colour=0.4),
                       XR, 60, 36))
    LEAD, ECHO, BASS, ARP, PAD1, PAD2, DRUM, HATS = range(8)
    s.panning = [4, 11, 7, 10, 3, 12, 8, 6]

    kit = {"k": (kick, 60, None), "s": (snare, 60, None), "c": (clap, 60, None),
           "K": (kick, 60, 40), "S": (snare, 60, 26),
           "h": (hat, 60, 32), "i": (hat, 60, 18), "o": (ohat, 60, None),
           "x": (crash, 60, None)}
    # Broken beats: the kick dodges the grid, the snare stays on two and four.
    four = "k...c.k..k..c..."
    four2 = "k.k.c..k..k.c.kK"
    roll = "k...c.k...s.sSsS"
    hats = "ihoiihoiihoiihoh"
    B = Builder(s)
    drive = [(0, "R"), (2, "R"), (3, "O"), (5, "R"), (6, "R"), (8, "R"),
             (10, "R"), (11, "O"), (13, "R"), (14, "O")]

    melodies = {
        "A1": "B4 - E5 - - - G5 - - - F#5 - E5 - D5 - |"
              "E5 - - - - - - - . - G4 - C5 - D5 - |"
              "B4 - D5 - - - G5 - - - F#5 - G5 - A5 - |"
              "F#5 - - - - - - - D5 - - - A4 - - - ",
        "A2": "B4 - E5 - - - G5 - - - F#5 - E5 - G5 - |"
              "G5 - - - E5 - - - C5 - - - E5 - G5 - |"
              "B5 - - - A5 - G5 - - - D5 - - - G5 - |"
              "F#5 - - - - - E5 - D5 - - - F#5 - - - ",
        "B1": "A5 - - G5 E5 - C5 - | G5 - - E5 C5 - E5 - |"
              "B5 - - A5 G5 - E5 - | F#5 - D#5 - B4 - F#5 - ",
        "B2": "E5 - G5 - C6 - B5 - | A5 - - - F#5 - D5 - |"
              "D5 - F#5 - B5 - A5 - | G5 - - - E5 - - - ",
        "out": "B4 - E5 - G5 - B5 - | A5 - G5 - E5 - C5 - |"
               "D5 - F#5 - A5 - F#5 - | E5 - - - - - . - ",
    }
    chords = {
        "A1": ["Em", "C", "G", "D"], "A2": ["Em", "C", "G", "D"],
        "B1": ["Am", "C", "Em", "B"], "B2": ["C", "D", "Bm", "Em"],
        "out": ["Em", "C", "D", "Em"],
    }

    def section(key, mel=None, drums=None, hat_bars=None, arp=True, pads=True,
                bassfig=drive):
        pat = B.pattern()
        ch = chords[key]
        if mel:
            B.line(pat, LEAD, melodies[mel], lead, vib=(4, 3), vib_after=4)
            B.line(pat, ECHO, melodies[mel], lead, vol=16, delay=3)
        if bassfig:
            B.bass(pat, BASS, ch, bass, 40, bassfig)
        if arp:
            B.arp(pat, ARP, ch, arpi, 64, every=2)
        if pads:
            B.held(pat, [PAD1, PAD2], ch, pad, 60, [1, 2])
        if drums:
            B.drums(pat, DRUM, drums, kit)
        if hat_bars:
            B.drums(pat, HATS, hat_bars, kit)
        return len(s.patterns) - 1

    p = {}
    p["in1"] = section("A1", None, [four, four, four, four2],
                       ["x...............", "..o...o...o...o.", hats, hats],
                       arp=False, pads=False)
    p["in2"] = section("A2", None, [four, four, four, roll], [hats] * 4)
    p["A1"] = section("A1", "A1", [four, four, four, four2],
                      ["x" + hats[1:], hats, hats, hats])
    p["A2"] = section("A2", "A2", [four, four, four, roll], [hats] * 4)
    p["B1"] = section("B1", "B1", [four, four2, four, four2],
                      ["x" + hats[1:], hats, hats, hats])
    p["B2"] = section("B2", "B2", [four, four2, four, roll], [hats] * 4)
    p["brk1"] = section("B1", None, None, None, bassfig=[(0, "R")])
    p["brk2"] = section("B2", None, ["k...k...k...k...", "k...k...k...k...",
                                     "k.k.k.k.k.k.k.k.", "kkkkssssSSSScccc"],
                        ["..o...o...o...o."] * 4, bassfig=[(0, "R"), (8, "R")])
    p["out"] = section("out", "out", [four, four, four2, "k..............."],
                       ["x" + hats[1:], hats, hats, "x..............."])
    B.off(s.patterns[p["out"]], [BASS, ARP, PAD1, PAD2], 60)
    s.order = [p[k] for k in ("in1", "in2", "A1", "A2", "B1", "B2", "brk1",
                              "brk2", "A1", "A2", "B1", "B2", "out")]
    return s


# --- 3: Tiszai kod (S3M, D minor, 80 bpm, ambient with frogs) ---------------

def tiszai_kod():
    s = Song("Tiszai kod", 8, speed=6, tempo=80)
    flute = s.add(inst("soft flute", synth.tone(
        SR, 64, [("tri", 1, 0.8), ("sine", 2, 0.15), ("sine", 1, 0.3)],
        attack=0.08, decay=0.3, sustain=0.8, body=0.3, cutoff=0.5),
        SR, 60, 36))
    pad = s.add(inst("fog pad", synth.tone(
        SR, 64, [("saw", 1, 0.4), ("saw", 255 / 256, 0.4), ("tri", 1, 0.5)],
        attack=1.2, decay=0.5, sustain=0.9, body=1.8, loop_cycles=256,
        cutoff=0.12), SR, 60, 24))
    epiano = s.add(inst("e-piano", synth.bell(
        SR, 64, 2.2, [(1, 0.7), (2, 0.25), (3, 0.08), (7, 0.05)],
        [1.0, 0.4, 0.18, 0.06]), SR, 60, 26))
    bass = s.add(inst("deep sine", synth.tone(
        SR // 2, 64, [("sine", 1, 0.9), ("tri", 1, 0.2)], attack=0.15,
        decay=0.6, sustain=0.7, body=0.6), SR // 2, 48, 52))
    frog = s.add(inst("brekeke", synth.croak(XR, seed=41), XR, 60, 30))
    drop = s.add(inst("drop", synth.pluck(SR, 64, 0.9, brightness=0.9,
                                          damping=0.99, seed=42), SR, 60, 22))
    wind = s.add(inst("river wind", synth.swell(XR, 3.0, seed=43), XR, 60, 20))
    LEAD, ECHO, PAD1, PAD2, PIANO, BASS, FROG, DROP = range(8)
    s.panning = [6, 10, 3, 12, 7, 7, 11, 4]
    B = Builder(s)

    melodies = {
        "A1": "A5 - - - - - - - | F5 - - - G5 - A5 - |"
              "C6 - - - A5 - - - | G5 - - - - - . - ",
        "A2": "D5 - - - F5 - - - | A5 - - - - - G5 F5 |"
              "E5 - - - C5 - - - | E5 - - - - - . - ",
        "B1": "Bb5 - - - A5 - - - | F5 - - - D5 - - - |"
              "F5 - - - G5 - A5 - | C#5 - - - E5 - . - ",
    }
    chords = {
        "A": ["Dm7", "Bbmaj7", "Fmaj7", "C"],
        "B": ["Gm7", "Dm7", "Bbmaj7", "A7"],
    }
    sparkle = [(2, 0), (7, 2), (11, 3)]  # rows of the bar, chord tone

    def section(key, mel=None, frogs=(), drops=True, piano=True):
        pat = B.pattern()
        ch = chords[key]
        if mel:
            B.line(pat, LEAD, melodies[mel], flute, vib=(3, 3), vib_after=4)
            B.line(pat, ECHO, melodies[mel], flute, vol=12, delay=6, transpose=-12)
        B.held(pat, [PAD1, PAD2], ch, pad, 50, [1, 2])
        B.bass(pat, BASS, ch, bass, 38, [(0, "R"), (12, "F")])
        if piano:
            B.held(pat, [PIANO], ch, epiano, 62, [0], rows=(8,), vol=30)
        if drops:
            for b, name in enumerate(ch):
                tones = chord_notes(name, 74, 4)
                for row, d in sparkle:
                    c = pat.cell(b * 16 + row, DROP)
                    c.note, c.inst = tones[d], drop
        for row, vol in frogs:
            c = pat.cell(row, FROG)
            c.note, c.inst, c.vol = 60 + (row // 16) % 2, frog, vol
        c = pat.cell(0, FROG) if not frogs else pat.cell(32, FROG)
        if c.note is None:
            c.note, c.inst = 60, wind
        return len(s.patterns) - 1

    p = {}
    p["in"] = section("A", None, frogs=[(20, 26), (52, 18)], drops=False, piano=False)
    p["A1"] = section("A", "A1", frogs=[(52, 22)])
    p["A2"] = section("A", "A2", frogs=[(12, 16), (60, 24)])
    p["B1"] = section("B", "B1")
    p["calm"] = section("B", None, frogs=[(4, 28), (20, 20), (52, 26)], piano=False)
    p["out"] = section("A", "A1", frogs=[(56, 20)], drops=False)
    B.off(s.patterns[p["out"]], [PAD1, PAD2, BASS], 63)
    s.order = [p[k] for k in ("in", "A1", "A2", "B1", "calm", "A1", "A2", "out")]
    return s


TUNES = [
    ("KT#11_01.MOD", nyitany),
    ("KT#11_02.MOD", villamos_hajnalban),
    ("KT#11_03.S3M", tiszai_kod),
    ("KT#11_04.S3M", ejfeli_forditas),
]
