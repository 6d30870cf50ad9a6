"""Sample synthesis: oscillators with envelopes baked in, noise drums and a
Karplus-Strong plucked string. Every function returns (data, loop) where
data is a list of floats in -1..1 and loop is (start, end) or None.

Looped tones end in whole cycles of every oscillator at the sustain level,
so the loop is seamless; their loop lengths are even for the MOD writer.
"""

import math
import random

TAU = 2 * math.pi


def shape_value(shape, phase, width=0.5):
    p = phase % 1.0
    if shape == "sine":
        return math.sin(TAU * p)
    if shape == "square":
        return 1.0 if p < width else -1.0
    if shape == "saw":
        return 2.0 * p - 1.0
    if shape == "tri":
        return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p
    raise ValueError(shape)


def lowpass(data, amount):
    """One-pole low-pass; amount 0..1 (1 = no filtering)."""
    out, y = [], data[0] if data else 0.0
    for x in data:
        y += amount * (x - y)
        out.append(y)
    return out


def tone(rate, cycle, parts, attack=0.005, decay=0.2, sustain=0.6,
         body=0.4, loop_cycles=1, width_sweep=None, cutoff=None):
    """A pitched tone: `cycle` samples per period of the fundamental.

    parts: list of (shape, frequency ratio, gain); ratios of the form k/m
    keep the loop whole when loop_cycles is a multiple of m. The attack and
    decay take `body` seconds rounded to whole cycles, then `loop_cycles`
    cycles loop at the sustain level. width_sweep (w0, w1) moves the pulse
    width of square parts over the body (a baked-in PWM).
    """
    body_cycles = max(1, int(round(body * rate / cycle)))
    n_body = body_cycles * cycle
    n_loop = loop_cycles * cycle
    data = []
    for i in range(n_body + n_loop):
        t = i / rate
        if i >= n_body:
            env = sustain
        elif t < attack:
            env = t / attack
        else:
            k = min(1.0, (t - attack) / max(1e-6, decay))
            env = sustain + (1.0 - sustain) * (1.0 - k) ** 2
        if width_sweep and i < n_body:
            w = width_sweep[0] + (width_sweep[1] - width_sweep[0]) * i / n_body
        elif width_sweep:
            w = width_sweep[1]
        else:
            w = 0.5
        v = 0.0
        for shape, ratio, gain in parts:
            v += gain * shape_value(shape, i * ratio / cycle, w)
        data.append(env * v)
    if cutoff:
        # Filter the loop together with the body, then repeat the settled
        # loop so that its end meets its start.
        data = lowpass(data + data[n_body:], cutoff)
        data = data[:n_body] + data[n_body + n_loop:]
    return data, (n_body, n_body + n_loop)


def bell(rate, cycle, seconds, partials, decays, attack=0.003):
    """Unlooped decaying partials (electric piano, bells)."""
    n = int(seconds * rate)
    n -= n % 2
    data = []
    for i in range(n):
        t = i / rate
        env_a = min(1.0, t / attack)
        v = 0.0
        for (ratio, gain), tau in zip(partials, decays):
            v += gain * math.exp(-t / tau) * math.sin(TAU * i * ratio / cycle)
        fade = 1.0 if i < n - 200 else (n - i) / 200.0
        data.append(env_a * v * fade)
    return data, None


def pluck(rate, cycle, seconds, brightness=0.5, damping=0.996, seed=1):
    """Karplus-Strong string, computed at four times the rate and averaged
    down; the two-point average adds half a sample of delay, taken off the
    delay line length so the pitch is `rate / cycle`."""
    over = 4
    rng = random.Random(seed)
    delay = cycle * over
    line = [rng.uniform(-1, 1) for _ in range(delay)]
    line = lowpass(line, brightness)
    mean = sum(line) / len(line)
    line = [x - mean for x in line]
    n = int(seconds * rate) * over
    out = []
    idx = 0
    prev = line[-1]
    # A line of delay-1 samples plus the averaging's half sample is a hair
    # short of `delay`; a one-pole all-pass covers the other half sample.
    line = line[:delay - 1]
    length = len(line)
    ap_c = (1 - 0.5) / (1 + 0.5)
    ap_x1 = ap_y1 = 0.0
    for _ in range(n):
        cur = line[idx]
        avg = damping * 0.5 * (cur + prev)
        ap = ap_c * avg + ap_x1 - ap_c * ap_y1
        ap_x1, ap_y1 = avg, ap
        prev = cur
        line[idx] = ap
        out.append(cur)
        idx = (idx + 1) % length
    down = [sum(out[i:i + over]) / over for i in range(0, len(out), over)]
    fade = 400
    for i in range(fade):
        down[-1 - i] *= i / fade
    if len(down) % 2:
        down.append(0.0)
    return down, None


def _noise(rng, n):
    return [rng.uniform(-1, 1) for _ in range(n)]


def highpass(data, amount):
    low = lowpass(data, amount)
    return [x - y for x, y in zip(data, low)]


def kick(rate, seconds=0.35, top=160.0, bottom=48.0, sweep=0.035,
         tau=0.16, click=0.3, seed=2):
    rng = random.Random(seed)
    n = int(seconds * rate)
    phase, data = 0.0, []
    for i in range(n):
        t = i / rate
        f = bottom + (top - bottom) * math.exp(-t / sweep)
        phase += f / rate
        v = math.sin(TAU * phase) * math.exp(-t / tau)
        if t < 0.004:
            v += click * rng.uniform(-1, 1) * (1 - t / 0.004)
        data.append(v)
    return _tail(data), None


def snare(rate, seconds=0.3, tone_hz=185.0, noise_tau=0.08, tone_tau=0.045,
          mix=0.65, seed=3):
    rng = random.Random(seed)
    n = int(seconds * rate)
    noise = highpass(_noise(rng, n), 0.15)
    data = []
    for i in range(n):
        t = i / rate
        body = math.sin(TAU * tone_hz * t * (1 + 0.25 * math.exp(-t / 0.01)))
        data.append(mix * noise[i] * math.exp(-t / noise_tau)
                    + (1 - mix) * body * math.exp(-t / tone_tau))
    return _tail(data), None


def hat(rate, seconds=0.08, tau=0.018, attack=0.0, seed=4, colour=0.6):
    rng = random.Random(seed)
    n = int(seconds * rate)
    noise = highpass(_noise(rng, n), colour)
    data = []
    for i in range(n):
        t = i / rate
        a = min(1.0, t / attack) if attack else 1.0
        data.append(a * noise[i] * math.exp(-t / tau))
    return _tail(data), None


def mix(*layers):
    """Sum sample datas (each a (data, loop) pair with gain)."""
    n = max(len(d[0]) for d, _ in layers)
    out = [0.0] * n
    for (data, _), gain in layers:
        for i, x in enumerate(data):
            out[i] += gain * x
    return _tail(out), None


def _tail(data):
    fade = min(200, len(data) // 4)
    for i in range(fade):
        data[-1 - i] *= i / fade
    if len(data) % 2:
        data.append(0.0)
    return data


def croak(rate, seed=7):
    """A frog's 'bre-ke-ke': three buzzy bursts, each a pulse train whose
    pitch sags, through a soft low-pass."""
    rng = random.Random(seed)
    data = []
    for length, pitch in ((0.11, 260.0), (0.07, 300.0), (0.07, 290.0)):
        n = int(length * rate)
        phase = 0.0
        for i in range(n):
            t = i / rate
            phase += pitch * (1 - 0.25 * t / length) / rate
            buzz = 1.0 if (phase % 1.0) < 0.18 else -0.2
            env = math.sin(math.pi * i / n) ** 0.7
            data.append(env * (buzz + 0.15 * rng.uniform(-1, 1)))
        data.extend([0.0] * int(0.05 * rate))
    return _tail(lowpass(lowpass(data, 0.35), 0.5)), None


def swell(rate, seconds, seed=8):
    """Low-passed noise that swells up and dies away: wind over the water."""
    rng = random.Random(seed)
    n = int(seconds * rate)
    noise = lowpass(lowpass(_noise(rng, n), 0.06), 0.2)
    return _tail([x * math.sin(math.pi * i / n) ** 2
                  for i, x in enumerate(noise)]), None
