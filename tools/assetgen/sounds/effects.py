"""The game's sound effects, each a function returning mono samples at dsp.RATE.

They are made for small children: a soft attack on everything (no sample jumps from silence),
nothing bright above a few kHz, short. Levels are matched afterwards (soundgen.py), so the
gains here only balance the layers inside one effect.
"""

import math

from dsp import (RATE, add_into, bandpass, circular, env_perc, lowpass, multiply, noise, ramp_in,
                 ramp_out, rng, samples, scale, sine, sine_glide, smooth_points, table_osc,
                 wavetable, zeros)


def _finish(x, fade_out=0.015):
    """Every one-shot effect starts and ends at silence, so it never clicks."""
    ramp_in(x, 0.002)
    ramp_out(x, fade_out)
    return x


def _glide(n, points):
    return smooth_points(n, points)


def _ping(freq, seconds, tau, partials=((1, 1.0), (2, 0.18)), attack=0.003):
    """A soft bell/mallet tone: a few partials, the upper ones dying faster."""
    n = samples(seconds)
    out = zeros(n)
    for h, a in partials:
        env = env_perc(n, attack, tau / h ** 0.7)
        add_into(out, multiply(sine(freq * h, n), env), 0, a)
    return out


def _thump(f_start, f_end, seconds, tau, attack=0.002):
    n = samples(seconds)
    freqs = _glide(n, [(0.0, f_start), (min(seconds, 0.08), f_end)])
    return multiply(sine_glide(freqs), env_perc(n, attack, tau))


def _noise_burst(r, seconds, centre, q, attack, tau):
    n = samples(seconds)
    return multiply(bandpass(noise(n, r), centre, q), env_perc(n, attack, tau))


# --- one effect each -------------------------------------------------------------------------


def tap_button():
    """A soft round pop: a quick downward sine glide with a faint tick on top."""
    r = rng(101)
    n = samples(0.16)
    freqs = _glide(n, [(0.0, 880.0), (0.045, 420.0)])
    out = multiply(sine_glide(freqs), env_perc(n, 0.003, 0.03))
    add_into(out, _noise_burst(r, 0.03, 2200.0, 1.5, 0.001, 0.004), 0, 0.25)
    return _finish(out, 0.03)


def pick_up():
    """A friendly upward blip."""
    n = samples(0.22)
    freqs = _glide(n, [(0.0, 520.0), (0.07, 1040.0)])
    env = env_perc(n, 0.005, 0.055)
    out = multiply(sine_glide(freqs), env)
    add_into(out, multiply(sine_glide([2 * f for f in freqs]), env_perc(n, 0.005, 0.03)), 0, 0.2)
    return _finish(out, 0.04)


def add_flour():
    """A powdery whoosh: band-passed noise whose centre rises and falls, plus a low puff."""
    r = rng(202)
    dur = 0.8
    n = samples(dur)
    base = lowpass(lowpass(noise(n, r), 2500.0), 2500.0)
    sweep1 = _glide(n, [(0.0, 500.0), (0.25, 1500.0), (dur, 700.0)])
    sweep2 = _glide(n, [(0.0, 800.0), (0.3, 1900.0), (dur, 1000.0)])
    out = bandpass(base, sweep1, 0.8)
    add_into(out, bandpass(base, sweep2, 1.2), 0, 0.5)
    out = multiply(out, smooth_points(n, [(0.0, 0.0), (0.18, 1.0), (0.4, 0.7), (dur, 0.0)]))
    puff = multiply(lowpass(noise(n, r), 300.0), env_perc(n, 0.03, 0.1))
    add_into(out, puff, 0, 0.6)
    return _finish(out, 0.05)


def egg_break():
    """A few shell crackles with a wooden tock, then the soft drop into the bowl."""
    r = rng(303)
    n = samples(0.55)
    out = zeros(n)
    start = samples(0.004)
    for t, centre, tau, g in [(0.0, 1800.0, 0.012, 1.0), (0.032, 2600.0, 0.008, 0.6),
                              (0.058, 1500.0, 0.014, 0.8), (0.105, 2200.0, 0.009, 0.45)]:
        add_into(out, _noise_burst(r, 0.06, centre, 3.0, 0.0015, tau), start + samples(t), g)
    add_into(out, _ping(700.0, 0.08, 0.02, ((1, 1.0),), attack=0.0015), start, 0.5)
    drop = samples(0.22)
    plop_n = samples(0.2)
    plop = multiply(sine_glide(_glide(plop_n, [(0.0, 300.0), (0.05, 600.0)])),
                    env_perc(plop_n, 0.004, 0.045))
    add_into(out, plop, drop, 0.55)
    splash = multiply(lowpass(noise(plop_n, r), 1500.0), env_perc(plop_n, 0.005, 0.06))
    add_into(out, splash, drop, 0.35)
    return _finish(out, 0.05)


def pouring_drink():
    """A steady stream with bubbles; the bubbles rise in pitch as the glass fills."""
    r = rng(404)
    dur = 1.5
    n = samples(dur)
    stream = bandpass(lowpass(noise(n, r), 900.0), 500.0, 0.7)
    wobble = [1.0 + 0.25 * math.sin(2 * math.pi * 3.1 * i / RATE)
              + 0.15 * math.sin(2 * math.pi * 5.3 * i / RATE + 1.0) for i in range(n)]
    out = scale(multiply(stream, wobble), 0.8)
    t = 0.02
    while t < dur - 0.1:
        fill = 1.0 + 0.5 * t / dur
        f0 = math.exp(r.uniform(math.log(350.0), math.log(1100.0))) * fill
        tau = r.uniform(0.012, 0.03)
        bn = samples(tau * 5)
        freqs = [f0 * (1.0 + 2.5 * i / RATE) for i in range(bn)]
        bubble = multiply(sine_glide(freqs), env_perc(bn, 0.002, tau))
        add_into(out, bubble, samples(t), r.uniform(0.3, 1.0) * (600.0 / f0) ** 0.5 * 0.35)
        t += r.expovariate(70.0)
    out = multiply(out, smooth_points(n, [(0.0, 0.0), (0.12, 1.0), (1.2, 1.0), (dur, 0.0)]))
    return _finish(out, 0.05)


def blender():
    """A hand mixer: motor harmonics that spin up, a beater flutter, a little hiss; 3 s, so the
    game's restart every 3.05 s leaves a breath between runs rather than a cut."""
    r = rng(505)
    dur = 3.0
    n = samples(dur)
    f0 = 190.0
    harmonics = [(h, (1.0 / h) / (1.0 + (h * f0 / 1500.0) ** 2)) for h in range(1, 19)]
    table = wavetable(harmonics)
    speed = smooth_points(n, [(0.0, 90.0), (0.25, 190.0), (2.8, 192.0), (dur, 120.0)])
    freqs = [s * (1.0 + 0.008 * math.sin(2 * math.pi * 6.3 * i / RATE))
             for i, s in enumerate(speed)]
    motor = table_osc(table, freqs)
    flutter = [1.0 + 0.18 * math.sin(2 * math.pi * 13.0 * i / RATE) for i in range(n)]
    out = multiply(motor, flutter)
    add_into(out, bandpass(noise(n, r), 1100.0, 0.8), 0, 0.25)
    out = lowpass(out, 2500.0)
    out = multiply(out, smooth_points(n, [(0.0, 0.0), (0.2, 1.0), (2.82, 1.0), (dur, 0.0)]))
    return _finish(out, 0.02)


MICROWAVE_SECONDS = 3.0


def microwave_loop():
    """An oven hum made to loop: every tone is a whole number of cycles in the 3 s loop
    (60 Hz = 735 samples), and the fan noise is filtered around the loop, so the last sample
    leads straight into the first. Nothing fades at the ends."""
    r = rng(606)
    n = samples(MICROWAVE_SECONDS)
    out = zeros(n)
    for k, a in [(1, 0.3), (2, 1.0), (3, 0.25), (4, 0.4), (5, 0.1), (6, 0.15), (8, 0.06)]:
        f = 60.0 * k
        phase = r.uniform(0.0, 2 * math.pi)
        w = 2 * math.pi * f / RATE
        for i in range(n):
            out[i] += a * math.sin(w * i + phase)
    fan_src = noise(n, r)
    fan = [0.0] * n
    add_into(fan, circular(lambda x: lowpass(x, 700.0), fan_src), 0, 1.0)
    add_into(fan, circular(lambda x: bandpass(x, 300.0, 1.5), fan_src), 0, 0.8)
    add_into(out, fan, 0, 0.9)
    # A gentle turntable rattle: two cycles per loop.
    sway = [1.0 + 0.08 * math.sin(2 * math.pi * 2.0 * i / n) for i in range(n)]
    out = multiply(out, sway)
    return rotate_to_quiet_point(out)


def rotate_to_quiet_point(x):
    """Starts a loop where the wave crosses zero gently, so starting or stopping it mid-game
    does not click either."""
    n = len(x)
    best, best_cost = 0, float("inf")
    for i in range(n):
        a, b = x[i - 1], x[i]
        if a <= 0.0 < b:
            cost = abs(a) + abs(b) + abs(b - a)
            if cost < best_cost:
                best, best_cost = i, cost
    return x[best:] + x[:best]


def open_oven():
    """The latch clicks, air swings out with the door, and it settles with a soft thud."""
    r = rng(707)
    dur = 0.7
    n = samples(dur)
    out = zeros(n)
    start = samples(0.005)
    add_into(out, _noise_burst(r, 0.04, 1500.0, 2.0, 0.001, 0.006), start, 0.7)
    add_into(out, _ping(900.0, 0.06, 0.015, ((1, 1.0),), attack=0.0015), start, 0.35)
    air = multiply(lowpass(noise(n, r), 600.0),
                   smooth_points(n, [(0.0, 0.0), (0.03, 0.0), (0.2, 1.0), (0.6, 0.0)]))
    add_into(out, air, 0, 0.9)
    add_into(out, _thump(110.0, 70.0, 0.3, 0.07), samples(0.38), 0.8)
    return _finish(out, 0.05)


def cut():
    """A knife swish through the air and a tap on the board."""
    r = rng(808)
    dur = 0.45
    n = samples(dur)
    sweep = _glide(n, [(0.0, 1000.0), (0.15, 2300.0), (0.3, 1400.0)])
    out = bandpass(lowpass(lowpass(noise(n, r), 3500.0), 3500.0), sweep, 1.4)
    out = multiply(out, smooth_points(n, [(0.0, 0.0), (0.14, 1.0), (0.26, 0.2), (0.3, 0.0)]))
    board = samples(0.28)
    add_into(out, _thump(180.0, 120.0, 0.15, 0.03), board, 0.7)
    add_into(out, _noise_burst(r, 0.05, 800.0, 1.5, 0.001, 0.01), board, 0.4)
    return _finish(out, 0.04)


# Children's "yay": formants (centre Hz, gain, bandwidth Hz) of an open "ah/eh" and of "ee".
_VOWEL_A = [(850.0, 1.0, 110.0), (1650.0, 0.6, 130.0), (2900.0, 0.25, 200.0)]
_VOWEL_E = [(400.0, 1.0, 80.0), (2500.0, 0.55, 150.0), (3300.0, 0.3, 200.0)]


def _formant_table(f0, formants, top=5000.0):
    harmonics = []
    h = 1
    while h * f0 < top:
        f = h * f0
        a = sum(g / math.sqrt(1.0 + ((f - fc) / bw) ** 2) for fc, g, bw in formants)
        harmonics.append((h, a / h))
        h += 1
    return wavetable(harmonics, 2048)


def crowd_cheer(seed, dur, voices, f0_lo, f0_hi, claps):
    """A group of voices going "yaaay": pitched formant tones that rise and fall, breathy
    noise shaped like the same vowels, and a few hand claps."""
    r = rng(seed)
    n = samples(dur)
    out = zeros(n)
    for _ in range(voices):
        f0 = r.uniform(f0_lo, f0_hi)
        start = r.uniform(0.0, 0.25)
        length = r.uniform(min(0.9, dur - start - 0.1), dur - start - 0.05)
        m = samples(length)
        contour = smooth_points(m, [(0.0, 0.85), (0.18, 1.12), (0.5 * length, 1.05),
                                    (length, 0.8)])
        rate = r.uniform(5.0, 6.5)
        ph = r.uniform(0.0, 6.28)
        freqs = [f0 * c * (1.0 + 0.025 * math.sin(2 * math.pi * rate * i / RATE + ph))
                 for i, c in enumerate(contour)]
        phase = r.random()
        a = table_osc(_formant_table(f0, _VOWEL_A), freqs, phase)
        e = table_osc(_formant_table(f0, _VOWEL_E), freqs, phase)
        morph = smooth_points(m, [(0.0, 0.6), (0.15, 0.0), (0.7 * length, 0.1), (length, 0.7)])
        voice = [av + (ev - av) * k for av, ev, k in zip(a, e, morph)]
        env = smooth_points(m, [(0.0, 0.0), (0.08, 1.0), (0.6 * length, 0.8), (length, 0.0)])
        add_into(out, multiply(voice, env), samples(start), r.uniform(0.5, 1.0))
    breath_src = noise(n, r)
    breath = bandpass(breath_src, 1200.0, 0.6)
    add_into(breath, bandpass(breath_src, 2600.0, 1.0), 0, 0.5)
    shape = smooth_points(n, [(0.0, 0.0), (0.12, 1.0), (dur - 0.5, 0.7), (dur, 0.0)])
    add_into(out, multiply(breath, shape), 0, 0.2 * voices ** 0.5)
    for _ in range(claps):
        t = samples(r.uniform(0.05, dur - 0.25))
        g = r.uniform(0.6, 1.0) * 1.2 * voices ** 0.5
        add_into(out, _noise_burst(r, 0.06, 1100.0, 1.2, 0.001, 0.012), t, g)
        add_into(out, _noise_burst(r, 0.06, 1400.0, 1.2, 0.001, 0.01), t + samples(0.004), g * 0.6)
    out = lowpass(out, 5500.0)
    out = multiply(out, smooth_points(n, [(0.0, 0.0), (0.1, 1.0), (dur - 0.5, 0.85), (dur, 0.0)]))
    return _finish(out, 0.05)


def cheer():
    return crowd_cheer(909, 1.8, 10, 260.0, 420.0, 9)


def kids_cheering():
    return crowd_cheer(910, 2.4, 14, 300.0, 480.0, 14)


_PENTATONIC = [1046.5, 1174.7, 1318.5, 1568.0, 1760.0, 2093.0, 2349.3, 2637.0]


def particle():
    """A little rising run of chimes."""
    n = samples(0.7)
    out = zeros(n)
    for k, f in enumerate([1046.5, 1318.5, 1568.0, 1760.0, 2093.0]):
        add_into(out, _ping(f, 0.4, 0.12), samples(0.005 + 0.065 * k), 1.0 - 0.08 * k)
    return _finish(out, 0.06)


def particle_sparkle():
    """A twinkle: scattered high chimes, each a slightly detuned pair that shimmers."""
    r = rng(1111)
    n = samples(0.9)
    out = zeros(n)
    for k in range(12):
        f = r.choice(_PENTATONIC[2:])
        t = samples(0.005 + r.uniform(0.0, 0.5) * (k / 11.0) ** 0.7)
        tau = r.uniform(0.08, 0.15)
        g = r.uniform(0.5, 1.0)
        add_into(out, _ping(f, 0.35, tau, ((1, 1.0),)), t, g)
        add_into(out, _ping(f * 1.004, 0.35, tau, ((1, 1.0),)), t, g * 0.7)
    return _finish(out, 0.08)


_MALLET = ((1, 1.0), (4, 0.12))


def title_jingle():
    """A bright little fanfare: a run up to the chord, which rings out."""
    n = samples(1.9)
    out = zeros(n)
    run = [392.0, 523.3, 659.3, 784.0]
    for k, f in enumerate(run):
        add_into(out, _ping(f, 0.5, 0.18, _MALLET), samples(0.005 + 0.11 * k), 0.8)
    hit = samples(0.47)
    for f, g in [(523.3, 0.6), (659.3, 0.55), (784.0, 0.55), (1046.5, 0.8)]:
        add_into(out, _ping(f, 1.4, 0.45, _MALLET), hit, g)
    add_into(out, _ping(130.8, 1.4, 0.35, ((1, 1.0), (2, 0.3))), hit, 0.7)
    for k, f in enumerate([2093.0, 2637.0, 3136.0]):
        add_into(out, _ping(f, 0.4, 0.1, ((1, 1.0),)), hit + samples(0.06 * (k + 1)), 0.18)
    return _finish(out, 0.2)


def _swirl(r, dur, lo, hi):
    n = samples(dur)
    sweep = _glide(n, [(0.0, lo), (dur * 0.5, hi), (dur, lo * 1.1)])
    out = bandpass(lowpass(noise(n, r), 3000.0), sweep, 1.5)
    return multiply(out, smooth_points(n, [(0.0, 0.0), (dur * 0.45, 1.0), (dur, 0.0)]))


def _glops(r, out, count, t0, t1):
    for _ in range(count):
        f0 = r.uniform(200.0, 400.0)
        bn = samples(0.12)
        freqs = [f0 * (1.0 + 3.0 * i / RATE) for i in range(bn)]
        add_into(out, multiply(sine_glide(freqs), env_perc(bn, 0.004, 0.025)),
                 samples(r.uniform(t0, t1)), r.uniform(0.25, 0.45))


def stir_once():
    """One round of the spoon through the batter: a swish and a couple of soft glops."""
    r = rng(1212)
    dur = 0.7
    out = _swirl(r, dur, 500.0, 1300.0)
    _glops(r, out, 3, 0.1, 0.5)
    return _finish(out, 0.04)


def stir_twice():
    """Two rounds of stirring."""
    r = rng(1313)
    dur = 1.1
    n = samples(dur)
    out = zeros(n)
    add_into(out, _swirl(r, 0.6, 450.0, 1200.0), 0, 1.0)
    add_into(out, _swirl(r, 0.6, 550.0, 1400.0), samples(0.48), 0.9)
    _glops(r, out, 5, 0.1, 0.9)
    return _finish(out, 0.04)


def fold():
    """A soft plop, like a spoonful dropped in."""
    r = rng(1414)
    n = samples(0.3)
    out = multiply(sine_glide(_glide(n, [(0.0, 220.0), (0.06, 480.0)])), env_perc(n, 0.004, 0.05))
    add_into(out, multiply(lowpass(noise(n, r), 400.0), env_perc(n, 0.005, 0.04)), 0, 0.4)
    return _finish(out, 0.04)


# Asset name -> generator. The speech and the music are made elsewhere (make_sounds.sh,
# music.py).
EFFECTS = {
    "tap button.mp3": tap_button,
    "pimple pik.mp3": pick_up,
    "add flour.mp3": add_flour,
    "egg break.mp3": egg_break,
    "Pouring Drink.mp3": pouring_drink,
    "blender.mp3": blender,
    "Microwave-.mp3": microwave_loop,
    "open_oven.mp3": open_oven,
    "cut.mp3": cut,
    "cheer.mp3": cheer,
    "Kids Cheering Sound Effect.mp3": kids_cheering,
    "particle1.mp3": particle,
    "particle_sparkle.mp3": particle_sparkle,
    "title.mp3": title_jingle,
    "cloth_in_bucket_put_sound.mp3": stir_once,
    "put_cloths_in_basket.mp3": stir_twice,
    "fold_1.mp3": fold,
}

# Loops must keep their exact length and ends (no fades, no trimming).
LOOPS = {"Microwave-.mp3", "bg_music.mp3"}
