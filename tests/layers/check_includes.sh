#!/usr/bin/env bash
# The layers' include rules, checked on the source tree ROOT (default: this repository):
#   - nothing in engine/ includes a game header (the game's parts, desktop/): the engine knows
#     no game;
#   - each part of the game includes, of the game's folders, only its own and those of the
#     parts it USES, as its ck_game_part line in ROOT/CMakeLists.txt declares (JNI glue,
#     *_jni.cpp, is a library of its own above the game and is not checked here);
#   - no part of the game includes a platform runner (desktop/, and the browser's web/) or the
#     autoplayer (desktop/autoplay/): the runners and QA tooling stand above what ships;
#   - the desktop runner does not include the browser's (web/ builds on desktop/, not back).
# Prints every offending line as FILE:LINE: TEXT and exits 1 when there is one.
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
[[ -d "$root/engine" ]] || { echo "check_includes: no engine/ folder in '$root'" >&2; exit 2; }
cd "$root"

# The parts: "ck_game_part(NAME FOLDER [USES PART...])", one a line.
declare -A folder_of uses_of
parts=()
while read -r name folder rest; do
  folder_of[$name]="$folder"
  uses_of[$name]="${rest#USES}"
  parts+=("$name")
done < <(sed -nE 's/^[[:space:]]*ck_game_part\(([^)]*)\).*/\1/p' CMakeLists.txt 2>/dev/null || true)
((${#parts[@]})) || { echo "check_includes: no ck_game_part lines in '$root/CMakeLists.txt'" >&2; exit 2; }
game_folders=()
for p in "${parts[@]}"; do game_folders+=("${folder_of[$p]}"); done

# An include line naming a path under one of the folders in $1 (a|b|c), also through ../
includes_of() {
  printf '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\\.\\./)*(%s)/' "$1"
}
join_bar() { local IFS='|'; echo "$*"; }

bad=0
report() { # RULE DIRS PATTERN
  local rule="$1" dirs="$2" pattern="$3" hits
  local existing=()
  for d in $dirs; do [[ -d "$d" ]] && existing+=("$d"); done
  ((${#existing[@]})) || return 0
  hits="$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.in' \
    --exclude='*_jni.cpp' "$pattern" "${existing[@]}" || true)"
  if [[ -n "$hits" ]]; then
    echo "check_includes: $rule:"
    echo "$hits"
    bad=1
  fi
}

report "the engine includes a game header" "engine" \
  "$(includes_of "$(join_bar "${game_folders[@]}" desktop web)")"
for p in "${parts[@]}"; do
  allowed=("${folder_of[$p]}")
  for u in ${uses_of[$p]}; do
    [[ -n "${folder_of[$u]:-}" ]] ||
      { echo "check_includes: $p uses '$u', which is no ck_game_part" >&2; exit 2; }
    allowed+=("${folder_of[$u]}")
  done
  others=()
  for f in "${game_folders[@]}"; do
    [[ " ${allowed[*]} " == *" $f "* ]] || others+=("$f")
  done
  ((${#others[@]})) || continue
  report "$p (${folder_of[$p]}/) includes a part it does not use" "${folder_of[$p]}" \
    "$(includes_of "$(join_bar "${others[@]}")")"
done
report "the game includes a platform runner or the autoplayer" "${game_folders[*]}" \
  "$(includes_of 'desktop|web')"
report "the desktop runner includes the browser's" "desktop" "$(includes_of 'web')"

if ((bad)); then exit 1; fi
echo "check_includes: engine/ includes no game header; each of ${#parts[@]} game parts includes only the parts it uses; the game does not include desktop/ or web/, nor desktop/ web/"
