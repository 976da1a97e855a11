#!/usr/bin/env bash
# Makes every sound and the background tune of the game from nothing: synthesis in Python
# (standard library only), speech with festival, reverb and resampling with sox, MP3 with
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

for tool in sox lame festival "$py"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_sounds: '$tool' is not installed (Debian: sox libsox-fmt-mp3 lame festival festvox-us-slt-hts python3)" >&2
        exit 1
    fi
done
if [ ! -d /usr/share/festival/voices/us/cmu_us_slt_arctic_hts ]; then
    echo "make_sounds: festival's voice cmu_us_slt_arctic_hts is missing (Debian: festvox-us-slt-hts)" >&2
    exit 1
fi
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
# Festival's HTS voice (CMU's SLT, a clear female US voice) a tenth faster; then made bright
# and excited for small children: sox bends the pitch up four semitones (formants stay, so it
# is not a cartoon) and draws each phrase's melody: the last word climbs, as an excited grown-up
# says "Wow!", "Good job!", "Well done!" to a child. A little presence and a small room. The
# voice's end and the room's tail fade out evenly in dB (soundgen.py fade, level voice): a
# straight or half-sine fade falls by tens of dB in its last milliseconds, which is heard as a
# cut. HTS synthesis is deterministic.
speak() { # asset-name text bend-triplets...
    local base="${1%.mp3}" text="$2"
    shift 2
    cat >"$work/speech/$base.scm" <<SCM
(voice_cmu_us_slt_arctic_hts)
(set! hts_engine_params (append hts_engine_params (list '("-r" 1.1))))
(utt.save.wave (SynthText "$text") "$work/speech/$base.raw.wav" 'riff)
SCM
    festival -b "$work/speech/$base.scm"
    sox -R "$work/speech/$base.raw.wav" -b 16 "$work/speech/$base.trim.wav" \
        silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse rate -v 44100
    "$py" "$here/soundgen.py" fade "$work/speech/$base.trim.wav" "$work/speech/$base.faded.wav" 0.12
    # The pad before the bend: sox's bend holds back its last few tens of ms and drops them at
    # the end of the input, which would cut the faded end off again.
    sox -R "$work/speech/$base.faded.wav" "$work/speech/$base.proc.wav" pad 0 0.12 fade h 0.005 \
        bend 0,400,0.005 "$@" highpass 100 equalizer 250 1q +1.5 equalizer 4000 1.5q +2 \
        pad 0.005 0.1 reverb 12 50 20 100 0 -10
    "$py" "$here/soundgen.py" level "$work/speech/$base.proc.wav" "$work/wav/$base.wav" voice
}
# Bends after the +400 cents: delay from the last one (s), cents, glide time (s). The last
# word of each rises to the end.
speak "good job.mp3" "Good job!" 0.17,150,0.05 0,600,0.22
speak "wow.mp3" "Wow!" 0,150,0.08 0,600,0.24
speak "well_done.mp3" "Well done!" 0.17,150,0.05 0,600,0.22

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
