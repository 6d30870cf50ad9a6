"""Song model shared by the tunes, and writers for ProTracker MOD and
Scream Tracker 3 S3M files.

A song is a list of 64-row patterns of cells. Notes are MIDI numbers
(60 = middle C); each instrument knows the rate at which its data sounds
a given note, so the writers can place it on the Amiga period table or
give it the right C4 speed.
"""

import math
import struct

ROWS = 64
OFF = "off"  # note off: volume 0 in a MOD, note cut in an S3M

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C#5' -> 73, 'Bb4' -> 70 (octave 4 holds middle C)."""
    pc = NOTE_NAMES[name[0].upper()]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pc += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return (int(rest) + 1) * 12 + pc


class Instrument:
    def __init__(self, name, data, rate, ref=60, loop=None, volume=64):
        self.name = name
        self.data = data          # floats in -1..1
        self.rate = rate          # Hz at which data sounds MIDI note `ref`
        self.ref = ref
        self.loop = loop          # (start, end) in samples, or None
        self.volume = volume


class Cell:
    __slots__ = ("note", "inst", "vol", "fx")

    def __init__(self):
        self.note = None
        self.inst = None
        self.vol = None
        self.fx = None


class Pattern:
    def __init__(self, channels):
        self.rows = [[Cell() for _ in range(channels)] for _ in range(ROWS)]

    def cell(self, row, ch):
        return self.rows[row][ch]


class Song:
    def __init__(self, title, channels, speed=6, tempo=125):
        self.title = title
        self.channels = channels
        self.speed = speed
        self.tempo = tempo
        self.instruments = []     # index + 1 is the instrument number
        self.patterns = []
        self.order = []
        self.panning = [None] * channels  # 0..15 for S3M

    def add(self, inst):
        self.instruments.append(inst)
        return len(self.instruments)

    def seconds(self):
        """Playing time of one pass, following speed and tempo changes and
        pattern breaks (a break jumps to row 0 of the next order)."""
        speed, tempo, total = self.speed, self.tempo, 0.0
        for index in self.order:
            for row in self.patterns[index].rows:
                broke = False
                for cell in row:
                    if cell.fx and cell.fx[0] == "speed":
                        speed = cell.fx[1]
                    elif cell.fx and cell.fx[0] == "tempo":
                        tempo = cell.fx[1]
                    elif cell.fx and cell.fx[0] == "break":
                        broke = True
                total += speed * 2.5 / tempo
                if broke:
                    break
        return total


def quantise(data):
    """Floats to signed 8-bit, scaled so the peak uses the full range."""
    peak = max((abs(x) for x in data), default=0.0) or 1.0
    scale = 126.0 / peak
    return [max(-128, min(127, int(round(x * scale)))) for x in data]


# --- MOD -------------------------------------------------------------------

# Amiga periods, finetune 0, octaves 1 to 3 (C-1 .. B-3).
PERIODS = [
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
]
MOD_C2_RATE = 8363.0


def _mod_pitch(inst):
    """MIDI note that C-2 plays on this instrument, and the finetune."""
    exact = inst.ref + 12 * math.log2(MOD_C2_RATE / inst.rate)
    base = round(exact)
    fine = round((exact - base) * 8)
    return base, max(-8, min(7, fine))


def _mod_effect(fx):
    kind = fx[0]
    if kind == "arp":
        return 0x0, (fx[1] << 4) | fx[2]
    if kind == "porta":
        return 0x3, fx[1]
    if kind == "vib":
        return 0x4, (fx[1] << 4) | fx[2]
    if kind == "volslide":
        return 0xA, (fx[1] << 4) | fx[2]
    if kind == "break":
        return 0xD, (fx[1] // 10) * 16 + fx[1] % 10
    if kind == "speed":
        return 0xF, fx[1]
    if kind == "tempo":
        if fx[1] < 32:
            raise ValueError("MOD tempo below 32")
        return 0xF, fx[1]
    if kind == "cut":
        return 0xE, 0xC0 | fx[1]
    if kind == "delay":
        return 0xE, 0xD0 | fx[1]
    raise ValueError("no MOD form for effect %r" % (fx,))


def write_mod(song):
    if song.channels != 4:
        raise ValueError("a M.K. module has four channels")
    if len(song.instruments) > 31:
        raise ValueError("at most 31 samples")
    head = bytearray(song.title.encode("ascii")[:20].ljust(20, b"\0"))
    bodies = []
    pitch = []
    for i in range(31):
        if i < len(song.instruments):
            inst = song.instruments[i]
            data = quantise(inst.data)
            if len(data) % 2:
                data.append(0)
            if len(data) > 131070:
                raise ValueError("sample %s too long" % inst.name)
            base, fine = _mod_pitch(inst)
            pitch.append(base)
            if inst.loop:
                ls, le = inst.loop
                if ls % 2 or le % 2:
                    raise ValueError("MOD loops must be word aligned")
                lstart, llen = ls // 2, (le - ls) // 2
            else:
                lstart, llen = 0, 1
            head += inst.name.encode("ascii")[:22].ljust(22, b"\0")
            head += struct.pack(">HBBHH", len(data) // 2, fine & 0x0F,
                                min(64, inst.volume), lstart, llen)
            bodies.append(bytes((b & 0xFF) for b in data))
        else:
            pitch.append(0)
            head += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
    head += struct.pack("BB", len(song.order), 127)
    head += bytes(song.order).ljust(128, b"\0")
    head += b"M.K."
    assert len(head) == 1084

    # A MOD starts at speed 6 and 125 bpm; anything else is set on the
    # first row that is played.
    wanted = [fx for fx, default in ((("speed", song.speed), 6),
                                     (("tempo", song.tempo), 125))
              if fx[1] != default]
    first = song.patterns[song.order[0]].rows[0]
    for cell in first:
        if wanted and cell.fx is None and cell.vol is None and cell.note != OFF:
            cell.fx = wanted.pop()
    if wanted:
        raise ValueError("no free channel on the first row for speed/tempo")

    out = bytearray(head)
    for pat in song.patterns:
        for row in pat.rows:
            for cell in row:
                period, inst, eff, par = 0, cell.inst or 0, 0, 0
                if isinstance(cell.note, int):
                    if not inst:
                        raise ValueError("a note needs its instrument")
                    idx = cell.note - pitch[inst - 1] + 12
                    if not 0 <= idx < len(PERIODS):
                        raise ValueError("note %d out of MOD range on %s" %
                                         (cell.note, song.instruments[inst - 1].name))
                    period = PERIODS[idx]
                if cell.fx:
                    eff, par = _mod_effect(cell.fx)
                    if cell.vol is not None and cell.note != OFF:
                        raise ValueError("MOD cell with both volume and effect")
                elif cell.note == OFF:
                    eff, par = 0xC, 0
                elif cell.vol is not None:
                    eff, par = 0xC, min(64, cell.vol)
                out += bytes([(inst & 0xF0) | (period >> 8), period & 0xFF,
                              ((inst & 0x0F) << 4) | eff, par])
    for body in bodies:
        out += body
    return bytes(out)


# --- S3M -------------------------------------------------------------------

def _s3m_effect(fx):
    kind = fx[0]
    if kind == "arp":
        return 10, (fx[1] << 4) | fx[2]          # J
    if kind == "porta":
        return 7, fx[1]                          # G
    if kind == "vib":
        return 8, (fx[1] << 4) | fx[2]           # H
    if kind == "volslide":
        return 4, (fx[1] << 4) | fx[2]           # D
    if kind == "break":
        return 3, (fx[1] // 10) * 16 + fx[1] % 10  # C
    if kind == "speed":
        return 1, fx[1]                          # A
    if kind == "tempo":
        return 20, fx[1]                         # T
    if kind == "cut":
        return 19, 0xC0 | fx[1]                  # SCx
    if kind == "delay":
        return 19, 0xD0 | fx[1]                  # SDx
    if kind == "globalvol":
        return 22, fx[1]                         # V
    raise ValueError("no S3M form for effect %r" % (fx,))


def _pad16(buf):
    while len(buf) % 16:
        buf.append(0)


def _pack_s3m_pattern(pat):
    body = bytearray()
    for row in pat.rows:
        for ch, cell in enumerate(row):
            what = 0
            extra = bytearray()
            if cell.note is not None or cell.inst:
                what |= 32
                if cell.note == OFF:
                    nb = 254
                elif cell.note is None:
                    nb = 255
                else:
                    octave, semi = divmod(cell.note, 12)
                    octave -= 1
                    if not 0 <= octave <= 7:
                        raise ValueError("note %d out of S3M range" % cell.note)
                    nb = (octave << 4) | semi
                extra += bytes([nb, cell.inst or 0])
            if cell.vol is not None:
                what |= 64
                extra.append(min(64, cell.vol))
            if cell.fx:
                what |= 128
                extra += bytes(_s3m_effect(cell.fx))
            if what:
                body.append(what | ch)
                body += extra
        body.append(0)
    return struct.pack("<H", len(body) + 2) + body


def write_s3m(song):
    nch = song.channels
    if nch > 16:
        raise ValueError("at most 16 channels here")
    orders = list(song.order) + [255]
    if len(orders) % 2:
        orders.append(255)
    ins_n, pat_n = len(song.instruments), len(song.patterns)

    head = bytearray(song.title.encode("ascii")[:27].ljust(28, b"\0"))
    head += bytes([0x1A, 16, 0, 0])
    # Flags 0, made by version 3.20, samples stored unsigned.
    head += struct.pack("<HHHHHH", len(orders), ins_n, pat_n, 0, 0x1320, 2)
    head += b"SCRM"
    # Global volume, speed, tempo, master volume (stereo), click removal,
    # then 252: a panning table follows the pointers.
    head += bytes([64, song.speed, song.tempo, 0x80 | 0x40, 16, 252])
    head += bytes(8) + struct.pack("<H", 0)
    settings = []
    for ch in range(32):
        if ch < nch:
            settings.append(ch // 2 if ch % 2 == 0 else 8 + ch // 2)
        else:
            settings.append(255)
    head += bytes(settings)
    assert len(head) == 96
    head += bytes(orders)
    ptr_at = len(head)
    head += bytes(2 * (ins_n + pat_n))
    for ch in range(32):
        pan = song.panning[ch] if ch < nch else None
        head.append(0x20 | pan if pan is not None else 0)

    out = bytearray(head)
    _pad16(out)
    ins_ptrs, pat_ptrs, ins_at = [], [], []
    for inst in song.instruments:
        ins_ptrs.append(len(out) // 16)
        ins_at.append(len(out))
        out += bytes(80)
    for pat in song.patterns:
        _pad16(out)
        pat_ptrs.append(len(out) // 16)
        out += _pack_s3m_pattern(pat)
    for inst, at in zip(song.instruments, ins_at):
        _pad16(out)
        seg = len(out) // 16
        data = bytes((b + 128) & 0xFF for b in quantise(inst.data))
        out += data
        c4speed = int(round(inst.rate * 2 ** ((60 - inst.ref) / 12)))
        ls, le = inst.loop if inst.loop else (0, 0)
        rec = bytearray([1])
        rec += inst.name.encode("ascii")[:12].ljust(12, b"\0")
        rec += bytes([(seg >> 16) & 0xFF]) + struct.pack("<H", seg & 0xFFFF)
        rec += struct.pack("<IIIBBBB", len(data), ls, le, min(64, inst.volume),
                           0, 0, 1 if inst.loop else 0)
        rec += struct.pack("<I", c4speed) + bytes(12)
        rec += inst.name.encode("ascii")[:27].ljust(28, b"\0")
        rec += b"SCRS"
        assert len(rec) == 80
        out[at:at + 80] = rec
    for i, p in enumerate(ins_ptrs + pat_ptrs):
        struct.pack_into("<H", out, ptr_at + 2 * i, p)
    _pad16(out)
    return bytes(out)
