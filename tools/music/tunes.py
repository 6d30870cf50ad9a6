"""The four tunes of the issue. Each function returns a finished Song."""

import synth
from compose import Builder, chord_notes, transpose_chord
from tracker import OFF, Instrument, Song

MR = 8363            # a MOD sample at C-2
DR = 2 * MR          # drums, played at C-3 in the MODs


def inst(name, made, rate, ref, volume):
    data, loop = made
    return Instrument(name, data, rate, ref, loop, volume)


# --- 1: Nyitany (MOD, D major, 125 bpm) -------------------------------------
#
# intro (drums, bass, then arpeggios) - theme A A' B B' - the same an octave
# up with ornaments - a middle theme in the minor chords - the break (arpeggio
# and long held notes, no drums) - a snare build - the theme with an echo -
# a whole tone up to E major, full force - ending on a held chord.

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
    # The same pulse an octave up (16 samples a cycle): C-2 sounds C-5, so
    # the variation and the E major part reach past the Amiga's top B.
    high = s.add(inst("pulse lead high", synth.tone(
        MR, 16, [("square", 1, 0.8)], attack=0.004, decay=0.25, sustain=0.55,
        body=0.4, width_sweep=(0.5, 0.25)), MR, 72, 40))
    s.add(inst("KORVENTA 11", ([0.0, 0.0], None), MR, 60, 0))

    kit = {"k": (kick, 72, None), "s": (snare, 72, None), "h": (hat, 72, None),
           "o": (ohat, 72, None), "c": (crash, 72, None),
           "g": (snare, 72, 28), "q": (snare, 72, 40), "H": (hat, 72, 18)}
    beat = "k.h.s.h.k.khs.ho"
    beat2 = "k.hHs.hHk.khs.ho"
    fill = "k.h.s.h.k.s.ssgs"
    hit = "c.h.s.h.k.khs.ho"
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
        # The variation: the same tunes in sixteenths, turns and runs
        # around the old notes (played an octave up).
        "A1v": "A4 - D5 - F#5 - E5 - F#5 E5 D5 - E5 D5 C#5 D5 |"
               "E5 - - - F#5 E5 C#5 - A4 - B4 C#5 E5 - A4 - |"
               "B4 - D5 - F#5 - A5 - G5 F#5 E5 - F#5 E5 D5 - |"
               "D5 - - - C#5 D5 B4 - - - A4 - B4 - D5 - ",
        "A2v": "A4 - D5 - F#5 - A5 - B5 A5 G5 - A5 - - - |"
               "A5 - G5 F#5 E5 F#5 E5 C#5 A4 - C#5 - E5 - C#5 - |"
               "D5 - B4 - D5 - G5 - B5 - A5 G5 F#5 - G5 - |"
               "F#5 - E5 - D5 E5 F#5 - E5 - - - . - - - ",
        "B1v": "B5 - - A5 B5 A5 G5 - D5 - E5 - G5 - D5 - |"
               "A5 - - G5 A5 G5 E5 - C#5 - D5 - E5 - C#5 - |"
               "A5 - F#5 - C#5 - F#5 - A5 - C#6 - A5 - F#5 - |"
               "D5 - - - F#5 - D5 - B4 - - - C#5 - D5 - ",
        "B2v": "B4 - D5 - G5 - F#5 G5 A5 - G5 - F#5 - G5 - |"
               "A5 - - - G5 A5 E5 - C#5 - E5 - A5 - E5 - |"
               "D5 - F#5 - B5 - A5 - F#5 - A5 - D6 - C#6 B5 |"
               "A5 - G5 - E5 - C#5 - A4 - C#5 - E5 - G5 - ",
        "C1": "G5 - - F#5 - E5 - B4 | A5 - - G5 - F#5 - C#5 |"
              "B5 - - A5 - G5 - D5 | C#5 - E5 - A5 - - - ",
        "C2": "G5 - - F#5 - E5 - B4 | A5 - - G5 - F#5 - A5 |"
              "B5 - A5 G5 F#5 - E5 D5 | E5 - - - C#5 - A4 - ",
        "brk2": "D5 - - - - - - - | B4 - - - - - - - |"
                "A4 - - - - - - - | C#5 - - - E5 - - - ",
        "brk3": "F#5 - - - - - - - | D5 - - - - - - - |"
                "F#5 - - - A5 - - - | A5 - - - G5 - E5 - ",
        "bld": "A4 - - - - - - - | B4 - - - - - - - |"
               "D5 - - - - - - - | E5 - - - C#5 - E5 - ",
        "out": "A4 - D5 - F#5 - A5 - | G5 - F#5 - E5 - C#5 - |"
               "D5 - B4 - G5 - B5 - | A5 - - - - - . - ",
        "end": "D5 - - - - - - - | - - - - - - - - |"
               "- - - - - - - - | - - - - - - . - ",
    }
    chords = {
        "A1": ["D", "A", "Bm", "G"], "A2": ["D", "A", "G", "A"],
        "B1": ["G", "A", "F#m", "Bm"], "B2": ["G", "A", "Bm", "A"],
        "C1": ["Em", "F#m", "G", "A"], "C2": ["Em", "F#m", "G", "A7"],
        "brk": ["Bm", "G", "D", "A"], "out": ["D", "A", "G", "D"],
        "in": ["D", "A", "Bm", "G"], "end": ["D", "D", "D", "D"],
    }

    def section(key, mel=None, drums=None, bassfig=bounce, arp=True,
                voice=None, up=0, echo=False, ch_key=None):
        """up: semitones for the whole section (the key change)."""
        pat = B.pattern()
        ch = [transpose_chord(c, up) for c in chords[ch_key or key]]
        if mel:
            v = voice or lead
            # Only the A tunes go up the octave: the B tunes and the key
            # change would run past the high pulse's top.
            shift = up + (12 if mel in ("A1v", "A2v") and up == 0 else 0)
            B.line(pat, LEAD, melodies[mel], v, vib=(5, 3), transpose=shift)
            if echo:
                # Four channels: the arpeggio gives way to an echo of the lead.
                B.line(pat, ARP, melodies[mel], v, vol=14, delay=3,
                       transpose=shift)
        if arp and not echo:
            B.arp(pat, ARP, ch, arpi, 62, every=2)
        elif not echo:
            B.off(pat, [ARP], 0)  # the looped square would ring on
        if bassfig:
            B.bass(pat, BASS, ch, bass, 38, bassfig)
        if drums:
            B.drums(pat, DRUM, drums, kit)
        return pat

    order = []

    def add(*pats):
        for pat in pats:
            order.append(s.patterns.index(pat))

    kick4 = "k...k...k...k..."
    in1 = section("in", None, [kick4, kick4, kick4, "k...k...k...k.gq"],
                  bassfig=[(0, "R"), (8, "R")], arp=False)
    in2 = section("in", None, ["c.h.k.h.k.h.k.h.", "k.h.k.h.k.h.k.h.",
                               "k.h.s.h.k.h.s.h.", "k.h.s.h.k.s.ssgs"],
                  bassfig=[(0, "R"), (6, "R"), (8, "O"), (12, "R")], arp=False)
    in3 = section("in", None, [hit, beat, beat, fill])
    A1 = section("A1", "A1", [hit, beat, beat, beat])
    A2 = section("A2", "A2", [beat, beat, beat, fill], bassfig=drive)
    B1 = section("B1", "B1", [hit, beat, beat, beat])
    B2 = section("B2", "B2", [beat, beat, beat, fill], bassfig=drive)
    A1v = section("A1", "A1v", [hit, beat2, beat, beat2], voice=high)
    A2v = section("A2", "A2v", [beat, beat2, beat, fill], bassfig=drive, voice=high)
    B1v = section("B1", "B1v", [hit, beat2, beat, beat2], voice=high)
    B2v = section("B2", "B2v", [beat, beat2, beat, fill], bassfig=drive, voice=high)
    half = "k.h.h.h.s.h.h.h."
    C1 = section("C1", "C1", [hit, half, half, half],
                 bassfig=[(0, "R"), (3, "R"), (6, "O"), (8, "R"), (11, "F"), (14, "O")])
    C2 = section("C2", "C2", [half, half, half, "k.h.s.h.k.s.ssss"],
                 bassfig=[(0, "R"), (3, "R"), (6, "O"), (8, "R"), (11, "F"), (14, "A")])
    brk1 = section("brk", None, ["c...............", "", "", ""],
                   bassfig=[(0, "R")])
    B.off(brk1, [LEAD], 4)  # the middle theme's last note dies away
    brk2 = section("brk", "brk2", None, bassfig=[(0, "R"), (8, "F")])
    brk3 = section("brk", "brk3", ["", "", "", "....g...g.g.gggg"],
                   bassfig=[(0, "R"), (8, "F")])
    bld = section("A1", "bld", ["k...g...k...g...", "k.g.q.g.k.g.q.g.",
                                "kgqgkgqgkgqgkgqg", "qsqsqsqsssssssss"],
                  bassfig=drive, arp=False, voice=high, ch_key="A2")
    A1e = section("A1", "A1", [hit, beat2, beat, beat2], echo=True)
    A2e = section("A2", "A2", [beat, beat2, beat, fill], bassfig=drive, echo=True)
    B1k = section("B1", "B1v", [hit, beat2, beat, beat2], voice=high, up=2)
    B2k = section("B2", "B2v", [beat, beat2, beat, fill], bassfig=drive,
                  voice=high, up=2)
    A1k = section("A1", "A1v", [hit, beat2, beat, beat2], voice=high, up=2)
    A2k = section("A2", "A2v", [beat, beat2, beat, fill], bassfig=drive,
                  voice=high, up=2)
    outk = section("out", "out", [hit, beat2, beat, fill], voice=high, up=2,
                   bassfig=drive)
    endk = section("end", "end", ["c...............", "", "", "c..............."],
                   voice=high, up=2, bassfig=[(0, "R"), (4, "O"), (8, "R")])
    B.off(endk, [ARP, BASS], 56)
    add(in1, in2, in3, A1, A2, B1, B2, A1v, A2v, B1v, B2v, C1, C2,
        brk1, brk2, brk3, bld, A1e, A2e, B1k, B2k, A1k, A2k, outk, endk)
    s.order = order
    return s


# --- 2: Villamos hajnalban (MOD, A minor, 100 bpm, piano and harp) ----------
#
# harp alone, then bass - theme A A' B B' on the piano - a brighter bridge in
# the major chords - the theme goes down into the bass while the piano plays
# a counter-melody above it - a break without drums - the theme again - the
# drums leave, and the tune ends with the piano alone, slowing down.

def villamos_hajnalban():
    s = Song("Villamos hajnalban", 4, speed=6, tempo=100)
    mel = s.add(inst("piano", synth.bell(
        MR, 32, 3.0, [(1, 0.6), (2, 0.3), (3, 0.12), (4, 0.07), (5, 0.04)],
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
           "H": (shaker, 72, 12), "K": (kick, 72, 30)}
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
        "C1": "C5 - - - A4 - C5 - | D5 - - - B4 - G4 - |"
              "E5 - - - B4 - G4 - | A4 - - - C5 - E5 - ",
        "C2": "F5 - - - E5 - C5 - | D5 - - - G5 - - - |"
              "E5 - - - G5 - E5 - | G#4 - - - B4 - E5 - ",
        # Counter-melodies for the piano while the bass has the theme.
        "A1c": "E5 - - - D5 C5 B4 C5 | A4 - - - C5 - F5 - |"
               "E5 - - - G5 - - - | D5 - - - - - B4 - ",
        "A2c": "E5 - - - A5 - - - | A5 - - - F5 - - - |"
               "G#5 - - - - - E5 - | B4 - - - D5 - G#4 - ",
        "B1c": "F5 - - - A5 - - - | G5 - - - D5 - B4 - |"
               "C5 - - - E5 - G5 - | E5 - - - C5 - - - ",
        "B2c": "A5 - - - F5 - D5 - | G#5 - - - E5 - B4 - |"
               "C5 - - - E5 - A5 - | A5 - - - - - - - ",
        "brk1": "A5 - - - - - - - | G5 - - - - - - - |"
                "F5 - - - - - - - | E5 - - - G#4 - B4 - ",
        "brk2": "A5 - - - G5 - - - | G5 - - - E5 - - - |"
                "F5 - - - D5 - - - | B4 - - - - - - - ",
        "out": "E5 - D5 - C5 - A4 - | A4 - - - C5 - - - |"
               "B4 - - - G#4 - - - | A4 - - - - - - - ",
        "end": "A4 - C5 - E5 - D5 C5 | C5 - - - A4 - - - |"
               "B4 - - - G#4 - - - | A4 - - - - - - - ",
    }
    chords = {
        "in": ["Am", "F", "C", "G"], "A1": ["Am", "F", "C", "G"],
        "A2": ["Am", "F", "E", "E"], "B1": ["Dm", "G", "C", "Am"],
        "B2": ["Dm", "E", "Am", "Am"], "out": ["Am", "F", "E", "Am"],
        "C1": ["F", "G", "Em", "Am"], "C2": ["F", "G", "C", "E"],
        "brk1": ["Fmaj7", "Em7", "Dm7", "E"], "brk2": ["Fmaj7", "Em7", "Dm7", "E"],
    }

    def section(key, m=None, drums=None, lowest=52, bass_theme=None,
                harp=True, bassline=bassfig, mel_vol=None):
        pat = B.pattern()
        ch = chords[key]
        if m:
            B.line(pat, MEL, melodies[m], mel, vol=mel_vol)
        if harp:
            B.broken(pat, BRK, ch, soft, lowest, figure, accent=None, top=83)
        if bass_theme:
            # Two octaves down: the round bass sings the tune.
            B.line(pat, BASS, melodies[bass_theme], bass, transpose=-24)
        elif bassline:
            B.bass(pat, BASS, ch, bass, 36, bassline)
        if drums:
            B.drums(pat, DRUM, drums, kit)
        return pat

    order = []
    intro = section("in", None, ["", "........h.......", "..h...h...h...h.",
                                 "..h...h...h.hHhH"], bassline=None)
    intro2 = section("in", None, ["K.h.....K.h.....", "K.h.....K.h.h...",
                                  "K.h.....K.h.....", "K.h...h.K.h.hHhH"])
    A1 = section("A1", "A1", ["k.h.....k.h.....", groove, groove, groove])
    A2 = section("A2", "A2", [groove, groove, groove, "k.h.r.h.r.rHr.rr"])
    B1 = section("B1", "B1", [groove] * 4)
    B2 = section("B2", "B2", [groove, groove, groove, "k.h.r.h.k.h.r.rr"])
    lilt = "k.h.h.r.h.k.r.hH"
    C1 = section("C1", "C1", [lilt, lilt, lilt, lilt])
    C2 = section("C2", "C2", [lilt, lilt, lilt, "k.h.r.h.r.rHr.rr"])
    soft_groove = "k...h...r...h..."
    A1b = section("A1", "A1c", [soft_groove] * 4, lowest=57, bass_theme="A1")
    A2b = section("A2", "A2c", [soft_groove] * 3 + ["k...h...r.r.r.r."],
                  lowest=57, bass_theme="A2")
    B1b = section("B1", "B1c", [soft_groove] * 4, lowest=57, bass_theme="B1")
    B2b = section("B2", "B2c", [soft_groove] * 3 + ["k...h..........."],
                  lowest=57, bass_theme="B2")
    brk1 = section("brk1", "brk1", None, lowest=57, bassline=[(0, "R")],
                   mel_vol=40)
    brk2 = section("brk2", "brk2", ["", "", "........h...h...", "h...h...hHhHr.rr"],
                   lowest=57, bassline=[(0, "R"), (8, "F")], mel_vol=44)
    A1r = section("A1", "A1", ["k.h.....k.h.....", groove, groove, groove])
    A2r = section("A2", "A2", [groove, groove, groove, "k.h.r.h.r.rHr.rr"])
    B1r = section("B1", "B1", [groove] * 4)
    B2r = section("B2", "B2", [groove, groove, groove, "k.h.r.h.k.h.r.rr"])
    out1 = section("A1", "A1c", ["k.h.....k.h.....", "k.h.....k.h.....",
                                 "..h.....h.......", "........h......."],
                   lowest=57, bass_theme="A1")
    # The theme once more, the piano alone, slower and slower.
    out2 = section("out", "end", None, harp=False, bassline=None)
    B.off(out2, [BASS], 0)  # the bass theme's last note stops here
    ends = [(0, 92), (16, 84), (32, 76), (48, 68)]
    for row, bpm in ends:
        out2.cell(row, DRUM).fx = ("tempo", bpm)
    out2.cell(48, BRK).note, out2.cell(48, BRK).inst = 57, soft
    out2.cell(48, BASS).note, out2.cell(48, BASS).inst = 45, bass
    out2.cell(63, BASS).note = OFF
    for pat in (intro, intro2, A1, A2, B1, B2, C1, C2, A1b, A2b, B1b, B2b,
                brk1, brk2, A1r, A2r, B1r, B2r, out1, out2):
        order.append(s.patterns.index(pat))
    s.order = order
    return s


# --- 4: Ejfeli forditas (S3M, E minor, 140 bpm, broken beat, eight channels) -
#
# intro (beat and bass, then pads and arpeggios) - the tight theme A and the
# melodic theme B in turns, the second time with the lead an octave up - a
# riff section C - the drumless break - a build - A and B together (B on a
# bell over A's chords) - C - both themes once more - the ending.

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
    bellv = s.add(inst("glass bell", synth.bell(
        SR, 64, 1.2, [(1, 0.7), (2, 0.2), (3, 0.15), (4.2, 0.06)],
        [0.6, 0.3, 0.15, 0.05]), SR, 60, 40))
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
    hats16 = "ihihihoiihihihoh"
    B = Builder(s)
    drive = [(0, "R"), (2, "R"), (3, "O"), (5, "R"), (6, "R"), (8, "R"),
             (10, "R"), (11, "O"), (13, "R"), (14, "O")]
    riff = [(0, "R"), (3, "R"), (6, "O"), (8, "R"), (10, "F"), (11, "R"),
            (14, "O")]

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
        # B's line set over A's chords, for the part where both sound.
        "Bx1": "G5 - - F#5 E5 - B4 - | G5 - - E5 C5 - E5 - |"
               "B5 - - A5 G5 - D5 - | F#5 - A5 - D5 - F#5 - ",
        "Bx2": "B5 - - A5 G5 - E5 - | E5 - - C5 G4 - C5 - |"
               "D5 - - B4 G4 - B4 - | A4 - D5 - F#5 - A5 - ",
        "C1": "G5 - - G5 - - A5 - - - G5 - E5 - - - |"
              "F#5 - - F#5 - - G5 - - - F#5 - D5 - - - |"
              "E5 - - - - - - - B4 - - - E5 - G5 - |"
              "B5 - - - - - . - - - - - - - - - ",
        "C2": "G5 - - G5 - - A5 - - - G5 - E5 - - - |"
              "F#5 - - F#5 - - A5 - - - B5 - A5 - - - |"
              "F#5 - - - - - - - D#5 - - - F#5 - B5 - |"
              "A5 - - - F#5 - - - D#5 - - - F#5 - - - ",
        "out": "B4 - E5 - G5 - B5 - | A5 - G5 - E5 - C5 - |"
               "D5 - F#5 - A5 - F#5 - | E5 - - - - - . - ",
    }
    chords = {
        "A1": ["Em", "C", "G", "D"], "A2": ["Em", "C", "G", "D"],
        "B1": ["Am", "C", "Em", "B"], "B2": ["C", "D", "Bm", "Em"],
        "C1": ["C", "D", "Em", "Em"], "C2": ["C", "D", "B", "B"],
        "out": ["Em", "C", "D", "Em"],
    }

    def section(key, mel=None, drums=None, hat_bars=None, arp=True, pads=True,
                bassfig=drive, up=0, counter=None, ch_key=None):
        """up: the lead an octave up (12) in the variations; counter: a
        second tune on the echo channel in place of the echo."""
        pat = B.pattern()
        ch = chords[ch_key or key]
        # Channels that rest stop their looped notes first.
        if not mel:
            B.off(pat, [LEAD, ECHO], 0)
        if not arp:
            B.off(pat, [ARP], 0)
        if not pads:
            B.off(pat, [PAD1, PAD2], 0)
        if mel:
            B.line(pat, LEAD, melodies[mel], lead, vib=(4, 3), vib_after=4,
                   transpose=up)
            if counter:
                B.line(pat, ECHO, melodies[counter], bellv, vol=40)
            else:
                B.line(pat, ECHO, melodies[mel], lead, vol=16, delay=3,
                       transpose=up)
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
        return pat

    crash_hats = ["x" + hats[1:], hats, hats, hats]
    crash16 = ["x" + hats16[1:], hats16, hats16, hats16]
    in1 = section("A1", None, [four, four, four, four2],
                  ["x...............", "..o...o...o...o.", hats, hats],
                  arp=False, pads=False)
    in2 = section("A2", None, [four, four, four, roll], [hats] * 4)
    A1 = section("A1", "A1", [four, four, four, four2], crash_hats)
    A2 = section("A2", "A2", [four, four, four, roll], [hats] * 4)
    B1 = section("B1", "B1", [four, four2, four, four2], crash_hats)
    B2 = section("B2", "B2", [four, four2, four, roll], [hats] * 4)
    A1v = section("A1", "A1", [four, four2, four, four2], crash16, up=12)
    A2v = section("A2", "A2", [four, four2, four, roll], [hats16] * 4, up=12)
    B1v = section("B1", "B1", [four, four2, four, four2], crash16, up=12)
    B2v = section("B2", "B2", [four, four2, four, roll], [hats16] * 4, up=12)
    C1 = section("C1", "C1", [four2, four2, four2, four2], crash_hats,
                 bassfig=riff, arp=False)
    C2 = section("C2", "C2", [four2, four2, four2, roll], [hats] * 4,
                 bassfig=riff, arp=False)
    brk1 = section("B1", None, None, None, bassfig=[(0, "R")])
    brk2 = section("B2", None, None, ["", "", "..o...o...o...o.", "..o...o...o...o."],
                   bassfig=[(0, "R"), (8, "R")])
    brk3 = section("A1", None, ["k...k...k...k...", "k...k...k...k...",
                                "k.k.k.k.k.k.k.k.", "kkkkssssSSSScccc"],
                   ["..o...o...o...o."] * 4, bassfig=[(0, "R"), (8, "R")])
    A1x = section("A1", "A1", [four, four2, four, four2], crash16, counter="Bx1")
    A2x = section("A2", "A2", [four, four2, four, roll], [hats16] * 4, counter="Bx2")
    B1x = section("B1", "B1", [four, four2, four, four2], crash16, up=12)
    B2x = section("B2", "B2", [four, four2, four, roll], [hats16] * 4, up=12)
    C1x = section("C1", "C1", [four2, four2, four2, four2], crash16,
                  bassfig=riff)
    C2x = section("C2", "C2", [four2, four2, four2, roll], [hats16] * 4,
                  bassfig=riff)
    A1y = section("A1", "A1", [four, four2, four, four2], crash16, counter="Bx1",
                  up=12)
    A2y = section("A2", "A2", [four, four2, four, roll], [hats16] * 4,
                  counter="Bx2", up=12)
    out = section("out", "out", [four, four, four2, "k..............."],
                  ["x" + hats[1:], hats, hats, "x..............."])
    B.off(out, [BASS, ARP, PAD1, PAD2], 60)
    order = [in1, in2, A1, A2, B1, B2, A1v, A2v, B1v, B2v, C1, C2, B1, B2,
             A1, A2, brk1, brk2, brk3, A1x, A2x, B1x, B2x, C1x, C2x, A1y, A2y, out]
    s.order = [s.patterns.index(p) for p in order]
    return s


# --- 3: Tiszai kod (S3M, D minor, 80 bpm, ambient with frogs) ---------------
#
# no refrain: the fog (wind and pad) first, then layer on layer - bass and
# frogs, flute, drops, the e-piano, its arpeggios - a very quiet middle,
# then the flute comes back in A minor, and home to D minor to fade away.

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
        "C1": "F5 - - - - - D5 - | E5 - - - G5 - - - |"
              "E5 - - - C5 - A4 - | A4 - - - - - . - ",
        "C2": "D5 - - - F5 - A5 - | G5 - - - E5 - C5 - |"
              "C5 - - - E5 - - - | D5 - - - - - - - ",
    }
    chords = {
        "A": ["Dm7", "Bbmaj7", "Fmaj7", "C"],
        "B": ["Gm7", "Dm7", "Bbmaj7", "A7"],
        "C": ["Bbmaj7", "C", "Am7", "Dm7"],
        "D": ["Gm7", "Dm7", "Bbmaj7", "E7"],    # turns towards A minor
        "E": ["Bbmaj7", "C", "Am7", "A7"],      # and back home
        "Z": ["Dm7", "Bbmaj7", "Dm7", "Dm7"],
    }
    sparkle = [(2, 0), (7, 2), (11, 3)]  # rows of the bar, chord tone
    ripple = [(0, 0), (3, 1), (6, 2), (9, 3), (12, 2)]

    def section(key, mel=None, frogs=(), drops=True, piano=True, up=0,
                mel_up=0, bass_on=True, ripples=False, pads=True, wind_at=None,
                vol=None, pad_vol=None):
        """up: semitones for the harmony, mel_up for the flute."""
        pat = B.pattern()
        ch = [transpose_chord(c, up) for c in chords[key]]
        if not mel:
            B.off(pat, [LEAD, ECHO], 0)  # the echo's last note would hang on
        if mel:
            B.line(pat, LEAD, melodies[mel], flute, vib=(3, 3), vib_after=4,
                   transpose=mel_up, vol=vol)
            B.line(pat, ECHO, melodies[mel], flute, vol=12, delay=6,
                   transpose=mel_up - 12)
        if pads:
            B.held(pat, [PAD1, PAD2], ch, pad, 50, [1, 2], vol=pad_vol)
        if bass_on:
            B.bass(pat, BASS, ch, bass, 38, [(0, "R"), (12, "F")])
        else:
            B.off(pat, [BASS], 0)  # no drone left over from before
        if ripples:
            # The e-piano breaks the chords into slow ripples.
            for b, name in enumerate(ch):
                tones = chord_notes(name, 62, 4)
                for row, d in ripple:
                    c = pat.cell(b * 16 + row, PIANO)
                    c.note, c.inst, c.vol = tones[d], epiano, 22 if row else 30
        elif piano:
            B.held(pat, [PIANO], ch, epiano, 62, [0], rows=(8,), vol=30)
        if drops:
            for b, name in enumerate(ch):
                tones = chord_notes(name, 74, 4)
                for row, d in (sparkle if drops is True else drops):
                    c = pat.cell(b * 16 + row, DROP)
                    c.note, c.inst = tones[d], drop
        for row, v in frogs:
            c = pat.cell(row, FROG)
            c.note, c.inst, c.vol = 60 + (row // 16) % 2, frog, v
        at = wind_at if wind_at is not None else (0 if not frogs else 32)
        c = pat.cell(at, FROG)
        if c.note is None:
            c.note, c.inst = 60, wind
        return pat

    fog = section("A", None, drops=False, piano=False, bass_on=False, pad_vol=16)
    wake = section("A", None, frogs=[(20, 26), (52, 18)], drops=False, piano=False)
    A1 = section("A", "A1", frogs=[(52, 22)], drops=False, piano=False)
    A2 = section("A", "A2", frogs=[(12, 16), (60, 24)], piano=False)
    B1 = section("B", "B1")
    A1p = section("A", "A1", frogs=[(44, 20)], ripples=True)
    C1 = section("C", "C1", ripples=True)
    B1p = section("B", "B1", frogs=[(28, 18)], ripples=True)
    # The quiet middle: only the fog, a few drops and the frogs.
    calm1 = section("B", None, frogs=[(4, 28), (20, 20), (52, 26)], piano=False,
                    drops=[(7, 2)], bass_on=False, pad_vol=12)
    calm2 = section("D", None, frogs=[(36, 22)], piano=False, drops=[(2, 0)],
                    wind_at=0, pad_vol=16)
    # A minor: the harmony a fourth down, the flute a fifth up.
    A1k = section("A", "A1", up=-5, mel_up=7, frogs=[(52, 20)], ripples=True)
    A2k = section("A", "A2", up=-5, mel_up=7, ripples=True)
    C1k = section("C", "C2", up=-5, mel_up=7, ripples=True, frogs=[(60, 18)])
    home = section("E", "C1", frogs=[(24, 20)])
    A1h = section("A", "A1", ripples=True, frogs=[(52, 22)])
    out1 = section("A", "A2", frogs=[(28, 20), (60, 16)], drops=[(2, 0), (11, 3)],
                   vol=30)
    out2 = section("Z", None, frogs=[(20, 22), (44, 14)], drops=[(7, 2)],
                   piano=False, wind_at=0)
    # Fade out over the last pattern with the global volume.
    for i, r in enumerate(range(0, 64, 8)):
        out2.cell(r, PIANO).fx = ("globalvol", 64 - 8 * i)
    B.off(out2, [PAD1, PAD2, BASS], 63)
    order = [fog, wake, A1, A2, B1, A1p, C1, B1p, calm1, calm2, A1k, A2k, C1k,
             home, A1h, out1, out2]
    s.order = [s.patterns.index(p) for p in order]
    # Full volume again when the song starts over.
    fog.cell(0, PIANO).fx = ("globalvol", 64)
    return s


TUNES = [
    ("KT#11_01.MOD", nyitany),
    ("KT#11_02.MOD", villamos_hajnalban),
    ("KT#11_03.S3M", tiszai_kod),
    ("KT#11_04.S3M", ejfeli_forditas),
]
