"""The background tune: 16 bars of 4/4 at 120 beats a minute in C major, exactly 32 s.

It is rendered onto a circle: a note still ringing at the end of bar 16 continues at the start
of bar 1, so the file loops with no seam at all (and never fades).
Sections: A (bars 1-4), A' (5-8), B (9-12, a softer flute lead), A'' (13-16).
"""

import math

from dsp import (RATE, add_into, bandpass, env_perc, highpass, lowpass, multiply, noise, rng,
                 samples, sine, sine_glide, smooth_points, zeros)

BPM = 120
BEATS_PER_BAR = 4
BARS = 16
BEAT = 60.0 / BPM
LENGTH = int(round(BARS * BEATS_PER_BAR * BEAT * RATE))  # 1 411 200 samples

_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name):
    """'C5', 'F#3', 'Bb4' -> Hz (A4 = 440)."""
    pitch = _NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        pitch -= 1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + pitch
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


# Melody: one string per bar, "note:beats" separated by spaces ("r" is a rest).
MELODY = [
    "E5:1 G5:1 E5:.5 D5:.5 C5:1",  # A: C
    "F5:1 A5:1 G5:.5 F5:.5 E5:1",  # F
    "D5:1 G5:1 F5:.5 E5:.5 D5:1",  # G
    "C5:1.5 E5:.5 C5:2",  # C
    "E5:1 G5:1 C6:1 G5:1",  # A': C
    "A5:1.5 G5:.5 E5:2",  # Am
    "F5:1 A5:1 G5:1 D5:1",  # F G
    "C5:3 r:1",  # C
    "A5:.5 A5:.5 A5:1 G5:1 F5:1",  # B: F
    "G5:.5 G5:.5 G5:1 E5:1 C5:1",  # C
    "F5:.5 F5:.5 F5:1 E5:1 D5:1",  # Dm
    "D5:1 E5:.5 F5:.5 G5:2",  # G
    "E5:1 G5:1 E5:.5 D5:.5 C5:1",  # A'': C
    "F5:1 A5:1 G5:.5 F5:.5 E5:1",  # F
    "D5:1 G5:1 B4:1 D5:1",  # G
    "C5:2 r:1 G4:1",  # C, with a pick-up back into bar 1
]

# Chords, one or two a bar (two split the bar in halves): (root, third, fifth) names.
CHORDS = {
    "C": ("C", "E", "G"), "F": ("F", "A", "C"), "G": ("G", "B", "D"),
    "Am": ("A", "C", "E"), "Dm": ("D", "F", "A"),
}
HARMONY = ["C", "F", "G", "C", "C", "Am", "F G", "C", "F", "C", "Dm", "G", "C", "F", "G", "C"]
FLUTE_BARS = set(range(8, 12))


def at(bar, beat):
    return int(round((bar * BEATS_PER_BAR + beat) * BEAT * RATE))


def mallet(f, seconds, vel):
    """Marimba-like: a round fundamental with the marimba's fourth partial, soon gone."""
    tau = 0.22 + 0.18 * min(seconds, 2.0)
    n = samples(min(2.5, 6 * tau))
    out = multiply(sine(f, n), env_perc(n, 0.004, tau))
    add_into(out, multiply(sine(4 * f, n), env_perc(n, 0.002, tau / 4)), 0, 0.12)
    return [v * vel for v in out]


def flute(f, seconds, vel, r):
    """A soft sustained lead with a gentle vibrato that starts late."""
    n = samples(seconds + 0.12)
    depth = smooth_points(n, [(0.0, 0.0), (0.2, 0.0), (0.45, 0.006)])
    ph = r.uniform(0, 6.28)
    freqs = [f * (1.0 + d * math.sin(2 * math.pi * 5.2 * i / RATE + ph))
             for i, d in enumerate(depth)]
    tone = sine_glide(freqs)
    add_into(tone, sine_glide([3 * x for x in freqs]), 0, 0.08)
    add_into(tone, sine_glide([2 * x for x in freqs]), 0, 0.1)
    env = smooth_points(n, [(0.0, 0.0), (0.03, 1.0), (0.1, 0.85), (max(0.11, seconds - 0.02), 0.75),
                            (seconds + 0.12, 0.0)])
    return [v * e * vel * 0.8 for v, e in zip(tone, env)]


def bass(f, seconds, vel):
    n = samples(seconds)
    out = sine(f, n)
    add_into(out, sine(2 * f, n), 0, 0.3)
    add_into(out, sine(3 * f, n), 0, 0.1)
    env = env_perc(n, 0.006, 0.35)
    release = samples(0.03)
    for i in range(release):
        env[n - release + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / release)
    return [v * e * vel for v, e in zip(out, env)]


def keys(f, vel):
    """The off-beat chord: a mellow electric-piano-like tone with a slight chorus."""
    n = samples(0.45)
    out = sine(f, n)
    add_into(out, sine(f * 1.003, n), 0, 0.5)
    add_into(out, sine(2 * f, n), 0, 0.15)
    return [v * e * vel for v, e in zip(out, env_perc(n, 0.005, 0.16))]


def kick(vel):
    n = samples(0.35)
    freqs = smooth_points(n, [(0.0, 120.0), (0.08, 50.0)])
    return [v * e * vel for v, e in zip(sine_glide(freqs), env_perc(n, 0.002, 0.09))]


def shaker(r, vel):
    n = samples(0.08)
    hiss = lowpass(highpass(noise(n, r), 3000.0), 7000.0)
    return [v * e * vel for v, e in zip(hiss, env_perc(n, 0.005, 0.02))]


def snap(r, vel):
    n = samples(0.15)
    body = bandpass(noise(n, r), 1500.0, 1.0)
    return [v * e * vel for v, e in zip(body, env_perc(n, 0.002, 0.04))]


def parse_bar(text):
    notes, beat = [], 0.0
    for token in text.split():
        name, length = token.split(":")
        length = float(length)
        if name != "r":
            notes.append((beat, name, length))
        beat += length
    if abs(beat - BEATS_PER_BAR) > 1e-9:
        raise ValueError(f"bar '{text}' has {beat} beats")
    return notes


def render():
    r = rng(2024)
    out = zeros(LENGTH)

    for bar, text in enumerate(MELODY):
        for beat, name, length in parse_bar(text):
            vel = (1.0 if beat in (0.0, 2.0) else 0.85) * r.uniform(0.93, 1.0)
            if bar in FLUTE_BARS:
                note = flute(freq(name), length * BEAT, vel, r)
            else:
                note = mallet(freq(name), length * BEAT, vel)
            add_into(out, note, at(bar, beat), 1.0, wrap=True)

    for bar, names in enumerate(HARMONY):
        chords = names.split()
        span = BEATS_PER_BAR / len(chords)
        for k, chord in enumerate(chords):
            root, third, fifth = CHORDS[chord]
            first = k * span
            # Oom-pah bass: root, then fifth, on every beat (E2 to D3).
            for j, name in enumerate([root, fifth] * int(span / 2)):
                beat = first + j
                note = freq(f"{name}{3 if name in ('C', 'D') else 2}")
                add_into(out, bass(note, BEAT * 0.95, 0.55), at(bar, beat), 1.0, wrap=True)
            # Keys on the off-beats "and" of each beat, soft.
            for j in range(int(span)):
                beat = first + j + 0.5
                for name in (root, third, fifth):
                    # Close voicing between A3 and G4, under the melody.
                    octave = 3 if name in ("A", "B") else 4
                    add_into(out, keys(freq(f"{name}{octave}"), 0.12), at(bar, beat), 1.0,
                             wrap=True)

    for bar in range(BARS):
        for beat in range(BEATS_PER_BAR):
            if beat in (0, 2):
                add_into(out, kick(0.55), at(bar, beat), 1.0, wrap=True)
            else:
                add_into(out, snap(r, 0.22), at(bar, beat), 1.0, wrap=True)
            for half in (0.0, 0.5):
                vel = 0.06 if half == 0.0 else 0.1
                add_into(out, shaker(r, vel), at(bar, beat + half), 1.0, wrap=True)

    # A final chime on the last chord of each 4-bar phrase, an octave above the melody.
    for bar in (3, 7, 15):
        for k, name in enumerate(["C6", "E6", "G6"]):
            add_into(out, mallet(freq(name), 0.3, 0.22), at(bar, 2.0 + 0.25 * k), 1.0, wrap=True)
    return out
