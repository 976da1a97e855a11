#!/usr/bin/env bash
# Makes every sound and the background tune of the game from nothing: synthesis in Python
# (standard library only), speech with espeak-ng, reverb and resampling with sox, MP3 with
# lame. Then it decodes what it wrote and measures it (lengths, levels, loop seams).
#
#   make_sounds.sh [OUTDIR]     OUTDIR defaults to the repository's assets/ folder
#
# The output is the same on every run: all noise is seeded and sox runs in repeatable mode.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../../../assets}"
py=/usr/bin/python3
[ -x "$py" ] || py=python3

for tool in sox lame espeak-ng "$py"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_sounds: '$tool' is not installed (Debian: sox libsox-fmt-mp3 lame espeak-ng python3)" >&2
        exit 1
    fi
done
mkdir -p "$out"
out="$(cd "$out" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/wav" "$work/speech" "$work/decoded"

# Effects at one bitrate, the tune a little richer; mono 44.1 kHz throughout. The LAME tag
# (kept) records the encoder delay and padding, so decoders give back the exact length:
# that is what lets the loops loop without a gap.
encode() { # wav mp3 kbps
    lame --quiet --noreplaygain -q 2 -m m -b "$3" --resample 44.1 "$1" "$2"
}

echo "make_sounds: effects"
"$py" "$here/soundgen.py" effects "$work/wav"

echo "make_sounds: background tune"
# The reverb runs over three copies of the loop and keeps the middle one, so its tail wraps
# around the seam like the notes do.
"$py" "$here/soundgen.py" music-tiled "$work/music3.wav"
sox -R "$work/music3.wav" "$work/music3_rev.wav" reverb 18 60 35 100 0 -4
"$py" "$here/soundgen.py" level "$work/music3_rev.wav" "$work/wav/bg_music.wav" music-tiled

echo "make_sounds: praise"
# A warm female voice, a little slower and higher than espeak's default; soft EQ takes the
# edge off the formant synthesis, a small room gives it body.
speak() { # asset-name text
    local base="${1%.mp3}"
    espeak-ng -v en-us+f3 -s 125 -p 62 -a 100 -g 2 -w "$work/speech/$base.raw.wav" "$2"
    sox -R "$work/speech/$base.raw.wav" -b 16 "$work/speech/$base.trim.wav" \
        silence 1 0.01 0.3% reverse silence 1 0.01 0.3% reverse \
        rate -v 44100 highpass 110 lowpass 6000 equalizer 300 1q +2 equalizer 3000 2q -2 \
        pad 0.01 0.25 reverb 22 50 30 100 0 -8
    # Trimming leaves the length unknown to sox, so the fades run as a second pass.
    sox -R "$work/speech/$base.trim.wav" "$work/speech/$base.proc.wav" fade h 0.004 0 0.12
    "$py" "$here/soundgen.py" level "$work/speech/$base.proc.wav" "$work/wav/$base.wav" effect
}
speak "good job.mp3" "Good job!"
speak "wow.mp3" "Wow!"
speak "well_done.mp3" "Well done!"

echo "make_sounds: encoding into $out"
for wav in "$work"/wav/*.wav; do
    base="$(basename "$wav" .wav)"
    kbps=112
    [ "$base" = "bg_music" ] && kbps=128
    encode "$wav" "$out/$base.mp3" "$kbps"
done

echo "make_sounds: measuring the decoded files"
for wav in "$work"/wav/*.wav; do
    base="$(basename "$wav" .wav)"
    lame --quiet --decode "$out/$base.mp3" "$work/decoded/$base.wav"
done
if ! "$py" "$here/soundgen.py" measure "$work/decoded"; then
    echo "make_sounds: some sounds are out of bounds (see above)" >&2
    exit 1
fi
echo "make_sounds: done"
