#!/usr/bin/python3
"""Draws the pitch contour of a spoken sound: a small PNG of F0 (Hz) over time.

  pitch_contour.py IN.wav OUT.png [TITLE]

Pitch by normalised autocorrelation on 30 ms frames every 10 ms (90 to 700 Hz); frames
quieter than 5 % of the peak, or without a clear period, count as unvoiced. Standard library
and pycairo only, like the rest of the generator.
"""
import math
import struct
import sys
import wave

import cairo

LOW_HZ, HIGH_HZ = 90.0, 700.0


def read_mono(path):
    with wave.open(path) as w:
        n, rate, channels, width = w.getnframes(), w.getframerate(), w.getnchannels(), w.getsampwidth()
        if width != 2:
            raise SystemExit("pitch_contour: %s is not 16-bit PCM" % path)
        data = struct.unpack("<%dh" % (n * channels), w.readframes(n))
    return [sum(data[i * channels:(i + 1) * channels]) / channels / 32768.0 for i in range(n)], rate


def track(x, rate):
    """[(seconds, hz or None)] every 10 ms."""
    step = max(1, rate // 11025)  # about 11 kHz is plenty for a voice's period
    x = [sum(x[i:i + step]) / step for i in range(0, len(x) - step, step)]
    rate //= step
    win, hop = int(0.03 * rate), int(0.01 * rate)
    lags = range(int(rate / HIGH_HZ), int(rate / LOW_HZ))
    peak = max((abs(v) for v in x), default=0.0) or 1.0
    out = []
    for s in range(0, len(x) - win - lags[-1], hop):
        a = x[s:s + win]
        e0 = sum(v * v for v in a)
        t = (s + win / 2) / rate
        if e0 < (0.05 * peak) ** 2 * win:
            out.append((t, None))
            continue
        scores = []
        for lag in lags:
            b = x[s + lag:s + lag + win]
            den = math.sqrt(e0 * sum(q * q for q in b)) or 1.0
            scores.append(sum(p * q for p, q in zip(a, b)) / den)
        best = max(scores)
        if best < 0.6:
            out.append((t, None))
            continue
        # The shortest period that scores nearly as well as the best: no octave drops.
        lag = next(l for l, r in zip(lags, scores) if r >= 0.92 * best)
        out.append((t, rate / lag))
    return out


def draw(points, seconds, out, title):
    w, h, left, bottom, top = 420, 200, 44, 26, 22
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    c = cairo.Context(surface)
    c.set_source_rgb(1, 1, 1)
    c.paint()
    c.select_font_face("DejaVu Sans")
    c.set_font_size(10)
    lo, hi = 100.0, 450.0

    def y_of(hz):
        return top + (h - top - bottom) * (1 - (math.log(hz) - math.log(lo)) / (math.log(hi) - math.log(lo)))

    def x_of(t):
        return left + (w - left - 10) * t / max(seconds, 1e-6)

    c.set_line_width(1)
    for hz in (100, 150, 200, 300, 400):
        c.set_source_rgb(0.85, 0.85, 0.85)
        c.move_to(left, y_of(hz))
        c.line_to(w - 10, y_of(hz))
        c.stroke()
        c.set_source_rgb(0.3, 0.3, 0.3)
        c.move_to(6, y_of(hz) + 3)
        c.show_text("%d Hz" % hz)
    tick = 0.1
    t = 0.0
    while t <= seconds + 1e-9:
        c.move_to(x_of(t) - 8, h - 8)
        c.show_text("%.1f s" % t if abs(t * 10 % 5) < 1e-6 else "")
        t += tick
    c.set_source_rgb(0.42, 0.24, 0.15)
    c.set_line_width(2.5)
    run = False
    for t, hz in points:
        if hz is None or not lo <= hz <= hi:
            run = False
            continue
        if run:
            c.line_to(x_of(t), y_of(hz))
        else:
            c.move_to(x_of(t), y_of(hz))
            run = True
    c.stroke()
    c.set_source_rgb(0, 0, 0)
    c.set_font_size(12)
    c.move_to(left, 15)
    c.show_text(title)
    surface.write_to_png(out)


def main(argv):
    if len(argv) not in (3, 4):
        raise SystemExit(__doc__)
    x, rate = read_mono(argv[1])
    draw(track(x, rate), len(x) / rate, argv[2], argv[3] if len(argv) == 4 else argv[1])


if __name__ == "__main__":
    main(sys.argv)
