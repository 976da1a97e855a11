#!/usr/bin/env bash
# Plays one whole autoplayed game headless on each of two builds and compares what they did:
# the traces, with what depends on background work's timing taken out, and the screenshots.
# A refactoring that keeps the game's behaviour gives identical traces and pictures; so does the
# same revision built for another processor (./dev test --arch arm64 compares build/ with
# build-arm64/).
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: tools/compare-autoplay-traces.sh [--seed N] [--games N] [--keep DIR] A B

  A, B        each a built cupcake-kitchen executable (a path to a file), or a git revision
              of this repository, built in a temporary worktree (Ninja, RelWithDebInfo, only
              the game's executable) and removed at the end
  --seed N    the game's random seed (7, as ./dev shots plays)
  --games N   how many games the autoplayer plays (1)
  --keep DIR  keep the raw and the compared traces, the logs and the screenshots in DIR

Each run: --headless --autoplay --games N --seed N, a fresh data folder, screenshots on,
and the ad configuration asked of 127.0.0.1 port 9, where nothing listens (as ./dev shots
does). Before the comparison the traces lose what background work's timing decides:
  - "loaded" lines of pictures from the assets folder and of the saved cake photo: whether
    the preloader, on its own thread, or the scene that needs a picture first loads it (only
    the latter logs);
  - the "t" of lines the HTTP worker logs from its own thread;
and the folders of the run (data, screenshots, assets) are named DATA, SHOTS and ASSETS.
Exit: 0 identical, 1 different (the diff is printed), 2 a bad argument or a failed build/run.
USAGE
}

die() { echo "compare-autoplay-traces: $*" >&2; exit 2; }

seed=7 games=1 keep="" args=()
while (($#)); do
  case "$1" in
    --seed) seed="${2:?--seed needs a number}"; shift 2 ;;
    --games) games="${2:?--games needs a number}"; shift 2 ;;
    --keep) keep="${2:?--keep needs a folder}"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    -*) usage >&2; die "unknown option '$1'" ;;
    *) args+=("$1"); shift ;;
  esac
done
((${#args[@]} == 2)) || { usage >&2; die "give two builds or revisions to compare"; }
[[ "$seed" =~ ^[0-9]+$ ]] || die "--seed: not a number: '$seed'"
[[ "$games" =~ ^[1-9][0-9]*$ ]] || die "--games: not a positive number: '$games'"

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/ck-compare-XXXXXX")"
# The revisions' worktrees are $tmp/worktree-a and -b (made in a subshell: found by name).
cleanup() {
  local w
  for w in "$tmp"/worktree-?; do
    [[ -d "$w" ]] && { git -C "$repo" worktree remove --force "$w" >/dev/null 2>&1 || true; }
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

# executable_for NAME A|B: a path to the executable, building the revision when it is one.
executable_for() {
  local what="$1" side="$2"
  if [[ -f "$what" ]]; then
    [[ -x "$what" ]] || die "'$what' is not executable"
    (cd "$(dirname "$what")" && echo "$PWD/$(basename "$what")")
    return
  fi
  local commit
  commit="$(git -C "$repo" rev-parse --verify --quiet "$what^{commit}")" ||
    die "'$what' is neither an executable file nor a git revision"
  local dir="$tmp/worktree-$side"
  echo "compare-autoplay-traces: building $what (${commit:0:9}) in $dir" >&2
  git -C "$repo" worktree add --detach "$dir" "$commit" >/dev/null 2>&1 ||
    die "cannot make a worktree for '$what'"
  if ! { cmake -S "$dir" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
           -DCK_BUILD_TESTS=OFF -DCK_BUILD_BENCH=OFF &&
         cmake --build "$dir/build" --parallel "${JOBS:-$(nproc)}" --target cupcake-kitchen
       } >"$tmp/build-$side.log" 2>&1; then
    tail -30 "$tmp/build-$side.log" >&2
    die "the build of '$what' failed"
  fi
  echo "$dir/build/cupcake-kitchen"
}

# play SIDE EXE: one autoplayed game; the trace normalised into $tmp/SIDE.trace.
play() {
  local side="$1" exe="$2" data="$tmp/$1-data" shots="$tmp/$1-shots"
  if ! "$exe" --headless --autoplay --games "$games" --seed "$seed" --data-dir "$data" \
      --shots-dir "$shots" --trace "$tmp/$side.raw.jsonl" \
      --ad-config-url http://127.0.0.1:9/advertisement/ads/list >"$tmp/$side.log" 2>&1; then
    tail -20 "$tmp/$side.log" >&2
    die "the game of $side ($exe) failed"
  fi
  sed -E -e "s#$data#DATA#g" -e "s#$shots#SHOTS#g" -e 's#\[[^]"]*/assets/#[ASSETS/#g' \
    -e 's#^(\{"ev":"log","level":"[a-z]+",)"t":[-0-9.e+]+,("tag":"HTTP",)#\1"t":"background",\2#' \
    "$tmp/$side.raw.jsonl" |
    grep -vE '"tag":"ASSETS","text":"\[(ASSETS|DATA)/[^]"]*\] loaded, ' >"$tmp/$side.trace" || true
  (cd "$shots" 2>/dev/null && sha256sum -- *.png 2>/dev/null) >"$tmp/$side.shots" || true
  # The cake photo the game saved, beside the screenshots: by its pixels, since how hard it is
  # compressed is a speed choice, not part of the picture.
  (cd "$data" 2>/dev/null && python3 "$repo/tools/png-pixels.py" Cake_Decoration_Photo.png 2>/dev/null) \
    >>"$tmp/$side.shots" || true
}

exe_a="$(executable_for "${args[0]}" a)"
exe_b="$(executable_for "${args[1]}" b)"
play a "$exe_a"
play b "$exe_b"

result=0
lines="$(wc -l <"$tmp/a.trace")"
raw_a="$(wc -l <"$tmp/a.raw.jsonl")" raw_b="$(wc -l <"$tmp/b.raw.jsonl")"
if diff -u --label "A ${args[0]}" --label "B ${args[1]}" "$tmp/a.trace" "$tmp/b.trace"; then
  echo "traces: identical, $lines events compared (raw: A $raw_a, B $raw_b lines)"
else
  echo "traces: DIFFERENT (raw: A $raw_a, B $raw_b lines)"
  result=1
fi
shots="$(wc -l <"$tmp/a.shots")"
if diff -u --label "A shots" --label "B shots" "$tmp/a.shots" "$tmp/b.shots"; then
  echo "screenshots: identical, $shots pictures (the cake photo among them)"
else
  echo "screenshots: DIFFERENT"
  result=1
fi
if [[ -n "$keep" ]]; then
  mkdir -p "$keep"
  cp -r "$tmp"/a.* "$tmp"/b.* "$tmp"/a-shots "$tmp"/b-shots "$keep"/ 2>/dev/null || true
  echo "kept in $keep"
fi
exit $result
