"""Small signal toolkit for the sound generator: plain Python lists of floats at 44.1 kHz.

Only the standard library is used, so the generator runs on any machine with python3.
Every random source is a seeded random.Random, so the output is the same on every run.
"""

import math
import random
import struct
import wave

RATE = 44100
TWO_PI = 2.0 * math.pi


def samples(seconds):
    return int(round(seconds * RATE))


def zeros(n):
    return [0.0] * n


def add_into(buf, src, start=0, gain=1.0, wrap=False):
    """Mixes src into buf at sample start. With wrap, samples past the end continue at the
    beginning, which is how loops stay continuous across their seam."""
    n = len(buf)
    if wrap:
        for i, v in enumerate(src):
            buf[(start + i) % n] += gain * v
        return
    end = min(n, start + len(src))
    for i in range(max(0, start), end):
        buf[i] += gain * src[i - start]


def scale(x, g):
    return [v * g for v in x]


def multiply(x, y):
    return [a * b for a, b in zip(x, y)]


# --- envelopes -------------------------------------------------------------------------------


def ramp_in(x, seconds):
    """Raised-cosine fade-in: the soft attack every effect starts with."""
    n = min(len(x), samples(seconds))
    for i in range(n):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / n)
    return x


def ramp_out(x, seconds):
    n = min(len(x), samples(seconds))
    total = len(x)
    for i in range(n):
        x[total - n + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / n)
    return x


def env_perc(n, attack, tau):
    """Raised-cosine attack, then exponential decay with time constant tau (seconds)."""
    a = max(1, samples(attack))
    k = math.exp(-1.0 / (tau * RATE))
    out = [0.0] * n
    level = 1.0
    for i in range(n):
        if i < a:
            out[i] = 0.5 - 0.5 * math.cos(math.pi * i / a)
        else:
            out[i] = level
            level *= k
    return out


def smooth_points(n, points):
    """An envelope or glide through (seconds, value) points, cosine-interpolated so it has no
    corners; holds the last value."""
    out = [0.0] * n
    pts = [(samples(t), v) for t, v in points]
    j = 0
    for i in range(n):
        while j + 1 < len(pts) and i >= pts[j + 1][0]:
            j += 1
        if j + 1 < len(pts):
            (i0, v0), (i1, v1) = pts[j], pts[j + 1]
            f = min(1.0, max(0.0, (i - i0) / max(1, i1 - i0)))
            f = 0.5 - 0.5 * math.cos(math.pi * f)
            out[i] = v0 + (v1 - v0) * f
        else:
            out[i] = pts[-1][1]
    return out


# --- oscillators -----------------------------------------------------------------------------


def sine(freq, n, phase=0.0):
    """Fixed-frequency sine by the two-term recurrence (fast and exact enough for notes)."""
    w = TWO_PI * freq / RATE
    c = 2.0 * math.cos(w)
    y1 = math.sin(phase - w)
    y2 = math.sin(phase - 2.0 * w)
    out = [0.0] * n
    for i in range(n):
        y = c * y1 - y2
        out[i] = y
        y2, y1 = y1, y
    return out


def sine_glide(freqs, phase=0.0):
    """Sine following a per-sample frequency list (Hz)."""
    out = [0.0] * len(freqs)
    p = phase
    k = TWO_PI / RATE
    for i, f in enumerate(freqs):
        out[i] = math.sin(p)
        p += k * f
    return out


def wavetable(harmonics, size=4096):
    """One period built from (harmonic number, amplitude) pairs."""
    table = [0.0] * (size + 1)
    for h, a in harmonics:
        for i in range(size):
            table[i] += a * math.sin(TWO_PI * h * i / size)
    table[size] = table[0]
    return table


def table_osc(table, freqs, phase=0.0):
    """Reads a wavetable at a per-sample frequency, linear interpolation."""
    size = len(table) - 1
    out = [0.0] * len(freqs)
    p = phase * size
    step = size / RATE
    for i, f in enumerate(freqs):
        j = int(p)
        frac = p - j
        out[i] = table[j] + (table[j + 1] - table[j]) * frac
        p += f * step
        if p >= size:
            p -= size * int(p / size)
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


# --- filters ---------------------------------------------------------------------------------


def _biquad_coeffs(kind, fc, q):
    fc = min(max(fc, 10.0), RATE * 0.45)
    w = TWO_PI * fc / RATE
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * q)
    if kind == "lp":
        b0, b1, b2 = (1 - cw) / 2, 1 - cw, (1 - cw) / 2
    elif kind == "hp":
        b0, b1, b2 = (1 + cw) / 2, -(1 + cw), (1 + cw) / 2
    elif kind == "bp":  # constant 0 dB peak gain
        b0, b1, b2 = alpha, 0.0, -alpha
    else:
        raise ValueError(kind)
    a0, a1, a2 = 1 + alpha, -2 * cw, 1 - alpha
    return b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0


def biquad(x, kind, fc, q=0.707, state=None):
    """RBJ biquad. fc may be a number or a per-sample list (coefficients refreshed every
    16 samples, enough for sweeps). state carries the filter memory between calls."""
    swept = isinstance(fc, list)
    b0, b1, b2, a1, a2 = _biquad_coeffs(kind, fc[0] if swept else fc, q)
    x1 = x2 = y1 = y2 = 0.0
    if state:
        x1, x2, y1, y2 = state
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        if swept and (i & 15) == 0:
            b0, b1, b2, a1, a2 = _biquad_coeffs(kind, fc[i], q)
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, y
        out[i] = y
    if state is not None:
        state[:] = [x1, x2, y1, y2]
    return out


def lowpass(x, fc, q=0.707):
    return biquad(x, "lp", fc, q)


def highpass(x, fc, q=0.707):
    return biquad(x, "hp", fc, q)


def bandpass(x, fc, q=1.0):
    return biquad(x, "bp", fc, q)


def circular(process, x):
    """Runs a time-invariant process on a loop so that its output loops too: the loop is fed
    three times and the middle pass, whose filter memory came from the loop's own end, is kept."""
    n = len(x)
    y = process(x + x + x)
    return y[n : 2 * n]


# --- levels and files ------------------------------------------------------------------------


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x)))


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def db(v):
    return 20.0 * math.log10(max(v, 1e-12))


def undb(d):
    return 10.0 ** (d / 20.0)


def soft_limit(x, ceiling):
    """Memoryless soft knee above half the ceiling: keeps loops continuous and never clips."""
    knee = ceiling * 0.5
    room = ceiling - knee
    out = []
    for v in x:
        a = abs(v)
        if a > knee:
            a = knee + room * math.tanh((a - knee) / room)
            v = math.copysign(a, v)
        out.append(v)
    return out


def momentary_max(x, window=0.4):
    """The loudest 400 ms RMS (hop 100 ms): how loud a sound's busiest moment is."""
    n = int(window * RATE)
    if len(x) <= n:
        return rms(x)
    return max(rms(x[i : i + n]) for i in range(0, len(x) - n + 1, n // 4))


def loudness_db(x):
    """What the levels are matched on: halfway between the whole-file RMS and the loudest
    400 ms. RMS alone lets a short burst in a long, quiet file (a jingle's chord) stand out;
    the loudest moment alone lets a long steady hum creep up. Halfway keeps both within a
    couple of dB across the effects."""
    return 0.5 * (db(rms(x)) + db(momentary_max(x)))


def fade_out_db(x, seconds, depth_db=60.0):
    """Fades the last `seconds` out evenly in decibels (not in amplitude, whose last
    milliseconds would fall by tens of dB at once), down to `depth_db` under the start."""
    n = min(len(x), int(round(seconds * RATE)))
    if n <= 1:
        return list(x)
    y = list(x)
    start = len(y) - n
    for i in range(n):
        y[start + i] *= 10 ** (-depth_db * (i + 1) / n / 20)
    return y


def tail_steps_db(x, window=0.01, step=0.001, floor_db=60.0, top_db=20.0):
    """The tail of a sound: from the last moment within `top_db` of its loudest to where it
    sinks `floor_db` under it. Returns (its length in seconds, the largest fall in one step in
    dB), the level measured as the RMS of `window` every `step`."""
    w, s = int(window * RATE), int(step * RATE)
    env = []
    for i in range(0, max(0, len(x) - w) + 1, s):
        seg = x[i : i + w]
        env.append(10 * math.log10(sum(v * v for v in seg) / w + 1e-20))
    if not env:
        return 0.0, 0.0
    top = max(env)
    last = max(i for i, e in enumerate(env) if e >= top - top_db)
    end = next((i for i in range(last, len(env)) if env[i] < top - floor_db), len(env) - 1)
    fall = max((env[i] - env[i + 1] for i in range(last, end)), default=0.0)
    return (end - last) * step, fall


def level(x, target_db, ceiling_db=-1.0, measure=loudness_db):
    """Scales to the target loudness; peaks that would pass the ceiling are rounded off softly
    and the level is trimmed again so the target still holds."""
    ceiling = undb(ceiling_db)

    def trim(y):
        return scale(y, undb(target_db - measure(y)))

    y = trim(x)
    for _ in range(8):
        if peak(y) <= ceiling:
            break
        y = trim(soft_limit(y, ceiling))
    if peak(y) > ceiling:
        y = soft_limit(y, ceiling)
    return y


def write_wav(path, x):
    frames = bytearray()
    for v in x:
        s = int(round(v * 32767.0))
        frames += struct.pack("<h", max(-32768, min(32767, s)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def read_wav(path):
    """Reads 16-bit PCM (mono, or the first channel)."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError(f"{path}: expected 16-bit samples, got {8 * w.getsampwidth()}-bit")
        ch = w.getnchannels()
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    vals = struct.unpack("<%dh" % (len(data) // 2), data)
    return [v / 32768.0 for v in vals[::ch]], rate


def rng(seed):
    return random.Random(seed)
