#!/usr/bin/env bash
# The layers' include rules, checked on the source tree ROOT (default: this repository):
#   - nothing in engine/ includes a game header (app/, bridge/, ads/, scenes/, levels/,
#     desktop/): the engine knows no game;
#   - nothing in the game library (app/, bridge/, ads/, scenes/, levels/) includes the
#     autoplayer (desktop/autoplay/): QA tooling stays outside what ships.
# Prints every offending line as FILE:LINE: TEXT and exits 1 when there is one.
set -euo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
[[ -d "$root/engine" ]] || { echo "check_includes: no engine/ folder in '$root'" >&2; exit 2; }
cd "$root"

# An include line naming a path under one of the folders in $1 (a|b|c), also through ../
includes_of() {
  printf '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\\.\\./)*(%s)/' "$1"
}

bad=0
report() { # RULE DIRS PATTERN
  local rule="$1" dirs="$2" pattern="$3" hits
  local existing=()
  for d in $dirs; do [[ -d "$d" ]] && existing+=("$d"); done
  ((${#existing[@]})) || return 0
  hits="$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.in' \
    "$pattern" "${existing[@]}" || true)"
  if [[ -n "$hits" ]]; then
    echo "check_includes: $rule:"
    echo "$hits"
    bad=1
  fi
}

report "the engine includes a game header" "engine" \
  "$(includes_of 'app|bridge|ads|scenes|levels|desktop')"
report "the game library includes the autoplayer" "app bridge ads scenes levels" \
  "$(includes_of 'desktop/autoplay')"

if ((bad)); then exit 1; fi
echo "check_includes: engine/ includes no game header; the game library does not include the autoplayer"
