"""Helpers that turn note strings, chord progressions and drum strings into
pattern cells. Every pattern is four bars of sixteen rows."""

from tracker import OFF, Pattern, note

BAR = 16

QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
    "maj7": (0, 4, 7, 11), "sus4": (0, 5, 7), "dim": (0, 3, 6),
}


def parse_chord(name):
    """'F#m' -> (6, (0, 3, 7))."""
    pc = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}[name[0]]
    rest = name[1:]
    if rest[:1] == "#":
        pc, rest = pc + 1, rest[1:]
    elif rest[:1] == "b":
        pc, rest = pc - 1, rest[1:]
    return pc % 12, QUALITIES[rest]


def root_at_least(name, low):
    pc, _ = parse_chord(name)
    r = low - (low % 12) + pc
    return r if r >= low else r + 12


def chord_notes(name, low, count):
    """`count` chord tones stacked upwards from the lowest root >= low."""
    root = root_at_least(name, low)
    _, ivs = parse_chord(name)
    out, octave = [], 0
    while len(out) < count:
        for iv in ivs:
            out.append(root + iv + 12 * octave)
        octave += 1
    return out[:count]


class Builder:
    def __init__(self, song):
        self.song = song

    def pattern(self):
        pat = Pattern(self.song.channels)
        self.song.patterns.append(pat)
        return pat

    def line(self, pat, ch, text, inst, vol=None, vib=None, delay=0,
             transpose=0, vib_after=3):
        """Note tokens: 'C#5' a note, '-' hold, '.' note off, '_' let ring.
        Bars are split by '|'; a bar of n tokens gives each 16/n rows."""
        bars = [b.split() for b in text.split("|")]
        held_from = None
        for b, tokens in enumerate(bars):
            if not tokens:
                continue
            step = BAR // len(tokens)
            if step * len(tokens) != BAR:
                raise ValueError("bar %d of %r does not fill 16 rows" % (b, text))
            for t, tok in enumerate(tokens):
                row = b * BAR + t * step
                for r in range(row, row + step):
                    if tok == "-" and vib and held_from is not None \
                            and r - held_from >= vib_after:
                        self._fx(pat, r + delay, ch, ("vib",) + vib)
                if tok == "-":
                    continue
                if tok == "_":
                    held_from = None
                    continue
                c = self._cell(pat, row + delay, ch)
                if c is None:
                    continue
                if tok == ".":
                    c.note = OFF
                    held_from = None
                    continue
                c.note, c.inst, c.vol = note(tok) + transpose, inst, vol
                held_from = row

    def _cell(self, pat, row, ch):
        if 0 <= row < 64:
            return pat.cell(row, ch)
        return None

    def _fx(self, pat, row, ch, fx):
        c = self._cell(pat, row, ch)
        if c is not None and c.fx is None:
            c.fx = fx

    def drums(self, pat, ch, bars, kit):
        """bars: one string of 16 characters a bar; kit maps a character to
        (instrument, note, volume or None)."""
        for b, text in enumerate(bars):
            if not text:
                continue  # a silent bar
            if len(text) != BAR:
                raise ValueError("drum bar %r is not 16 steps" % text)
            for i, k in enumerate(text):
                if k in ". ":
                    continue
                inst, n, vol = kit[k]
                c = pat.cell(b * BAR + i, ch)
                c.note, c.inst, c.vol = n, inst, vol

    def bass(self, pat, ch, chords, inst, low, figure, vol=None, next_chord=None):
        """figure: list of (row, what) with what 'R', 'O' (octave), 'F' (fifth),
        'A' (a semitone under the next bar's root), '.' (off)."""
        for b, name in enumerate(chords):
            root = root_at_least(name, low)
            nxt = chords[b + 1] if b + 1 < len(chords) else (next_chord or chords[0])
            for row, what in figure:
                c = pat.cell(b * BAR + row, ch)
                if what == ".":
                    c.note = OFF
                    continue
                n = {"R": root, "O": root + 12, "F": root + 7,
                     "A": root_at_least(nxt, low) - 1}[what]
                if what == "F" and n >= low + 12:
                    n -= 12
                if what == "A" and n < low:
                    n += 12
                c.note, c.inst, c.vol = n, inst, vol

    def arp(self, pat, ch, chords, inst, low, every=4, bars=None):
        """Tracker arpeggio: the root every `every` rows, the effect on every
        row, cycling through the third and the fifth (or seventh)."""
        for b, name in enumerate(chords):
            if bars is not None and b not in bars:
                continue
            root = root_at_least(name, low)
            _, ivs = parse_chord(name)
            x, y = ivs[1], ivs[3] if len(ivs) > 3 else ivs[2]
            for r in range(BAR):
                c = pat.cell(b * BAR + r, ch)
                if r % every == 0:
                    c.note, c.inst = root, inst
                c.fx = ("arp", x, y)

    def broken(self, pat, ch, chords, inst, low, figure, vol=None, accent=None,
               top=None):
        """Broken chords in eighths: figure indexes the stacked chord tones;
        a tone above `top` is taken an octave down."""
        step = BAR // len(figure)
        for b, name in enumerate(chords):
            tones = chord_notes(name, low, max(figure) + 1)
            if top is not None:
                tones = [t - 12 if t > top else t for t in tones]
            for i, k in enumerate(figure):
                c = pat.cell(b * BAR + i * step, ch)
                v = accent if (accent is not None and i == 0) else vol
                c.note, c.inst, c.vol = tones[k], inst, v

    def held(self, pat, chs, chords, inst, low, degrees, vol=None, rows=(0,)):
        """Chord tones held (pads) or struck on `rows` of each bar (comping);
        channel k plays stacked tone degrees[k]."""
        for b, name in enumerate(chords):
            tones = chord_notes(name, low, max(degrees) + 1)
            for ch, d in zip(chs, degrees):
                for r in rows:
                    c = pat.cell(b * BAR + r, ch)
                    c.note, c.inst, c.vol = tones[d], inst, vol

    def off(self, pat, chs, row):
        """Silence the channels from `row` to the end of the pattern: a note
        off there, and nothing (no new note, no effect) after it."""
        for ch in chs:
            for r in range(row, 64):
                c = pat.cell(r, ch)
                c.note = OFF if r == row else None
                c.inst = c.vol = c.fx = None


SHARP_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def transpose_chord(name, semis):
    """'Bm' up 2 -> 'C#m'; the quality is kept."""
    pc = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}[name[0]]
    rest = name[1:]
    if rest[:1] == "#":
        pc, rest = pc + 1, rest[1:]
    elif rest[:1] == "b":
        pc, rest = pc - 1, rest[1:]
    return SHARP_NAMES[(pc + semis) % 12] + rest
