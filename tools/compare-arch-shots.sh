#!/usr/bin/env bash
# Plays one seeded autoplayed game with two builds of the game (by default the native one in
# build/ and the aarch64 one in build-arm64/, which runs under qemu) and checks that every
# screenshot and the cake photo are byte-identical between them.
# usage: tools/compare-arch-shots.sh [NATIVE_BUILD_DIR [OTHER_BUILD_DIR]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
first="${1:-$root/build}"
second="${2:-$root/build-arm64}"
seed="${CK_COMPARE_SEED:-7}"
photo=Cake_Decoration_Photo.png

for dir in "$first" "$second"; do
  [[ -x "$dir/cupcake-kitchen" ]] || { echo "compare-arch-shots: no $dir/cupcake-kitchen" >&2; exit 2; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/ck-arch-shots-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# play NAME DIR: one game into $work/NAME (screenshots in shots/, the photo in data/).
play() {
  local name="$1" dir="$2"
  mkdir -p "$work/$name/data"
  # Nothing listens on port 9: the ad configuration request fails at once, as in ./dev shots.
  if ! SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$dir/cupcake-kitchen" --headless --autoplay \
      --games 1 --seed "$seed" --shots-dir "$work/$name/shots" --data-dir "$work/$name/data" \
      --assets "$root/assets" --ad-config-url http://127.0.0.1:9/advertisement/ads/list \
      >"$work/$name/log.txt" 2>&1; then
    cat "$work/$name/log.txt" >&2
    echo "compare-arch-shots: the game in $dir failed" >&2
    exit 1
  fi
  readelf -h "$dir/cupcake-kitchen" 2>/dev/null | sed -n 's/^ *Machine: *//p' >"$work/$name/kind.txt" || true
}

play first "$first" &
first_pid=$!
play second "$second"
wait "$first_pid"

shots=0 differ=0
for f in "$work/first/shots/"*.png "$work/first/data/$photo"; do
  [[ -f "$f" ]] || { echo "compare-arch-shots: missing ${f#"$work/first/"}" >&2; differ=$((differ + 1)); continue; }
  other="$work/second/${f#"$work/first/"}"
  shots=$((shots + 1))
  if ! cmp -s "$f" "$other"; then
    echo "DIFFERS: ${f#"$work/first/"}" >&2
    differ=$((differ + 1))
  fi
done
extra="$(cd "$work/second/shots" && ls *.png 2>/dev/null | wc -l)"
if [[ "$extra" -ne "$(cd "$work/first/shots" && ls *.png | wc -l)" ]]; then
  echo "compare-arch-shots: the two games took different numbers of screenshots" >&2
  differ=$((differ + 1))
fi
echo "compare-arch-shots: seed $seed, $shots pictures (screenshots and the photo):"
echo "  $first ($(cat "$work/first/kind.txt"))"
echo "  $second ($(cat "$work/second/kind.txt"))"
if ((differ)); then
  echo "compare-arch-shots: $differ differ" >&2
  exit 1
fi
echo "compare-arch-shots: all byte-identical"
