#!/usr/bin/python3
"""Command-line front of the sound generator (driven by make_sounds.sh).

  soundgen.py effects OUTDIR         every synthesised effect, levelled, as OUTDIR/<name>.wav
  soundgen.py music-tiled OUT.wav    the dry tune three times over (for a circular reverb)
  soundgen.py level IN OUT KIND      levels a file; KIND is effect, voice, music or music-tiled
                                     (music-tiled keeps only the middle pass; voice fades
                                     the room's tail out evenly in dB)
  soundgen.py fade IN OUT SECONDS    fades the last SECONDS out evenly in dB
  soundgen.py measure DIR            length, peak and RMS of the decoded files in DIR, the
                                     spread of the effect levels and the loop seams; exits 1
                                     when something is out of bounds
"""

import cmath
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import music  # noqa: E402
from dsp import (RATE, db, fade_out_db, highpass, level, momentary_max, peak,  # noqa: E402
                 read_wav, rms, tail_steps_db, write_wav)

# Effects share one loudness (dsp.loudness_db); the tune sits 6 dB under them.
EFFECT_LOUDNESS_DB = -17.0
MUSIC_LOUDNESS_DB = EFFECT_LOUDNESS_DB - 6.0
CEILING_DB = -1.0
# How far an effect may stray from the others' mean, and the music from its target (dB).
EFFECT_TOLERANCE_DB = 2.0
MUSIC_TOLERANCE_DB = 1.0
# The spoken praise ends softly: its room's tail fades out over this long, and no step of the
# tail falls by more than VOICE_TAIL_STEP_DB in a millisecond, over VOICE_TAIL_SECONDS at least.
VOICE_ROOM_FADE_SECONDS = 0.08
VOICE_TAIL_SECONDS = 0.03
VOICE_TAIL_STEP_DB = 3.0
VOICES = ("good job.mp3", "wow.mp3", "well_done.mp3")


def wav_name(asset):
    return asset[: -len(".mp3")] + ".wav"


def cmd_effects(outdir):
    os.makedirs(outdir, exist_ok=True)
    for name, make in effects.EFFECTS.items():
        x = level(make(), EFFECT_LOUDNESS_DB, CEILING_DB)
        write_wav(os.path.join(outdir, wav_name(name)), x)
        print(f"  {name:34s} {len(x) / RATE:6.3f} s")


def cmd_music_tiled(out):
    x = music.render()
    if len(x) != music.LENGTH:
        raise SystemExit(f"music: rendered {len(x)} samples, expected {music.LENGTH}")
    peak_level = max(peak(x), 1e-9)
    write_wav(out, [v * 0.35 / peak_level for v in x + x + x])


def cmd_level(src, dst, kind):
    x, rate = read_wav(src)
    if rate != RATE:
        raise SystemExit(f"{src}: sample rate {rate}, expected {RATE}")
    if kind == "music-tiled":
        n = len(x) // 3
        x = x[n : 2 * n]
    if kind == "voice":
        x = fade_out_db(x, VOICE_ROOM_FADE_SECONDS)
    target = MUSIC_LOUDNESS_DB if kind.startswith("music") else EFFECT_LOUDNESS_DB
    write_wav(dst, level(x, target, CEILING_DB))


def cmd_fade(src, dst, seconds):
    x, rate = read_wav(src)
    if rate != RATE:
        raise SystemExit(f"{src}: sample rate {rate}, expected {RATE}")
    write_wav(dst, fade_out_db(x, seconds))


# --- measuring -------------------------------------------------------------------------------


def _percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(p * len(s)))]


def _band_spectrum(frame, bands=24, lo=60.0, hi=8000.0):
    """Log band energies (dB) of a Hann-windowed frame, at log-spaced bin frequencies."""
    n = len(frame)
    win = [frame[i] * (0.5 - 0.5 * math.cos(2 * math.pi * i / n)) for i in range(n)]
    out = []
    for b in range(bands):
        f = lo * (hi / lo) ** (b / (bands - 1))
        w = cmath.exp(-2j * math.pi * f / RATE)
        acc, z = 0j, 1 + 0j
        for v in win:
            acc += v * z
            z *= w
        out.append(10 * math.log10(abs(acc) ** 2 + 1e-12))
    return out


def _spectral_jump(x, pos, n=1024):
    """Mean dB difference between the spectra just before and just after a point (wrapping)."""
    total = len(x)
    before = [x[(pos - n + i) % total] for i in range(n)]
    after = [x[(pos + i) % total] for i in range(n)]
    a, b = _band_spectrum(before), _band_spectrum(after)
    return sum(abs(p - q) for p, q in zip(a, b)) / len(a)


def _roughness(x, pos, n=512):
    """Energy of the first difference in a window centred on a point: a click shows here."""
    total = len(x)
    seg = [x[(pos - n // 2 + i) % total] for i in range(n + 1)]
    return math.sqrt(sum((seg[i + 1] - seg[i]) ** 2 for i in range(n)) / n)


def _high_share(x, fc=5000.0):
    """Energy above fc against the whole (dB): small numbers mean no harsh highs."""
    return db(rms(highpass(highpass(x, fc), fc))) - db(rms(x))


def check_seam(name, x, boundaries):
    """Compares the wrap-around point with the other boundaries of the same kind in the file."""
    d1 = [abs(x[i + 1] - x[i]) for i in range(len(x) - 1)]
    d2 = [abs(x[i + 1] - 2 * x[i] + x[i - 1]) for i in range(1, len(x) - 1)]
    step = abs(x[0] - x[-1]) / max(_percentile(d1, 0.999), 1e-9)
    bend = abs(x[0] - 2 * x[-1] + x[-2]) / max(_percentile(d2, 0.999), 1e-9)
    rough = _roughness(x, 0)
    rough_ref = max(_roughness(x, b) for b in boundaries)
    spec = _spectral_jump(x, 0)
    spec_ref = max(_spectral_jump(x, b) for b in boundaries)
    ok = step <= 1.0 and bend <= 1.0 and rough <= rough_ref * 1.1 and spec <= spec_ref * 1.1
    print(f"  seam {name}: first {x[0]:+.4f} last {x[-1]:+.4f}; step {step:.2f} and bend "
          f"{bend:.2f} of the 99.9th percentile; roughness {rough:.4f} (others up to "
          f"{rough_ref:.4f}); spectral jump {spec:.2f} dB (others up to {spec_ref:.2f} dB) "
          f"-> {'ok' if ok else 'FAIL'}")
    return ok


def cmd_measure(directory):
    rows = {}
    for entry in sorted(os.listdir(directory)):
        if entry.endswith(".wav"):
            x, rate = read_wav(os.path.join(directory, entry))
            rows[entry[:-4] + ".mp3"] = (x, rate)
    ok = True
    eff_levels = []
    print(f"  {'file':34s} {'seconds':>8s} {'peak dB':>8s} {'RMS dB':>8s} {'400ms dB':>9s} "
          f"{'>5kHz dB':>9s}")
    for name, (x, rate) in rows.items():
        r = db(rms(x))
        print(f"  {name:34s} {len(x) / rate:8.3f} {db(peak(x)):8.2f} {r:8.2f} "
              f"{db(momentary_max(x)):9.2f} {_high_share(x):9.2f}")
        if db(peak(x)) > CEILING_DB + 0.5:
            print(f"  {name}: peak above {CEILING_DB} dBFS")
            ok = False
        if name != "bg_music.mp3":
            eff_levels.append((name, r))
        if name in VOICES:
            length, fall = tail_steps_db(x)
            print(f"  {name}: tail {length * 1000:.0f} ms, largest 1 ms fall {fall:.2f} dB")
            if length < VOICE_TAIL_SECONDS or fall > VOICE_TAIL_STEP_DB:
                print(f"  {name}: ends harder than {VOICE_TAIL_STEP_DB} dB a ms over "
                      f"{VOICE_TAIL_SECONDS * 1000:.0f} ms")
                ok = False
    if eff_levels:
        mean = sum(r for _, r in eff_levels) / len(eff_levels)
        spread = max(abs(r - mean) for _, r in eff_levels)
        print(f"  effects: mean RMS {mean:.2f} dB, largest deviation {spread:.2f} dB")
        for name, r in eff_levels:
            if abs(r - mean) > EFFECT_TOLERANCE_DB:
                print(f"  {name}: RMS {r:.2f} dB is off the effects' mean by more than "
                      f"{EFFECT_TOLERANCE_DB} dB")
                ok = False
        moments = [db(momentary_max(rows[name][0])) for name, _ in eff_levels]
        mmean = sum(moments) / len(moments)
        print(f"  effects: mean loudest-400ms {mmean:.2f} dB, largest deviation "
              f"{max(abs(m - mmean) for m in moments):.2f} dB")
        for (name, _), m in zip(eff_levels, moments):
            if abs(m - mmean) > EFFECT_TOLERANCE_DB:
                print(f"  {name}: loudest moment {m:.2f} dB is off the effects' mean by more "
                      f"than {EFFECT_TOLERANCE_DB} dB")
                ok = False
        if "bg_music.mp3" in rows:
            m = db(rms(rows["bg_music.mp3"][0]))
            print(f"  music: {m - mean:+.2f} dB against the effects")
            if abs(m - mean + 6.0) > MUSIC_TOLERANCE_DB:
                print("  bg_music.mp3: not about 6 dB under the effects")
                ok = False
    if "bg_music.mp3" in rows:
        x = rows["bg_music.mp3"][0]
        if len(x) != music.LENGTH:
            print(f"  bg_music.mp3: {len(x)} samples, expected {music.LENGTH} (whole bars)")
            ok = False
        beats = [music.at(bar, beat) for bar in range(music.BARS)
                 for beat in range(music.BEATS_PER_BAR)][1:]
        ok = check_seam("bg_music.mp3", x, beats) and ok
    if "Microwave-.mp3" in rows:
        x = rows["Microwave-.mp3"][0]
        expected = int(round(effects.MICROWAVE_SECONDS * RATE))
        if len(x) != expected:
            print(f"  Microwave-.mp3: {len(x)} samples, expected {expected}")
            ok = False
        ok = check_seam("Microwave-.mp3", x, [len(x) * k // 16 for k in range(1, 16)]) and ok
    return 0 if ok else 1


def main(argv):
    if len(argv) >= 3 and argv[1] == "effects":
        cmd_effects(argv[2])
    elif len(argv) >= 3 and argv[1] == "music-tiled":
        cmd_music_tiled(argv[2])
    elif len(argv) >= 5 and argv[1] == "level" and argv[4] in ("effect", "voice", "music",
                                                               "music-tiled"):
        cmd_level(argv[2], argv[3], argv[4])
    elif len(argv) >= 5 and argv[1] == "fade":
        cmd_fade(argv[2], argv[3], float(argv[4]))
    elif len(argv) >= 3 and argv[1] == "measure":
        return cmd_measure(argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
