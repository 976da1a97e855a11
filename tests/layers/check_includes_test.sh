#!/usr/bin/env bash
# The include check itself: quiet on a clean tree, and it names each kind of offending include
# (plain, angle brackets, through ../) in a small tree made here.
set -euo pipefail
check="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/check_includes.sh"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failed=0

tree() { # a clean tree: an engine that includes itself, a game in parts that include the engine
  rm -rf "$tmp/t"
  mkdir -p "$tmp/t/engine/core" "$tmp/t/levels" "$tmp/t/app" "$tmp/t/scenes" "$tmp/t/desktop/autoplay"
  printf '%s\n' 'ck_game_part(ck_gamestate app)' '  ck_game_part(ck_scenes scenes USES ck_gamestate)' \
    'ck_game_part(ck_levels levels USES ck_scenes ck_gamestate) # the game' >"$tmp/t/CMakeLists.txt"
  printf '#include "engine/base/Math.h"\n#include <vector>\n' >"$tmp/t/engine/core/Node.cpp"
  printf '#include "engine/core/Node.h"\n#include "scenes/Main_Screen.h"\n#include "app/GameState.h"\n' \
    >"$tmp/t/levels/level_1.cpp"
  printf '#include "app/GameState.h"\n' >"$tmp/t/scenes/Main_Screen.cpp"
  # JNI glue is a library of its own, above the game.
  printf '#include "levels/level_1.h"\n' >"$tmp/t/app/Host_jni.cpp"
  # Tools outside the game may include the game and the autoplayer.
  printf '#include "levels/level_1.h"\n' >"$tmp/t/desktop/autoplay/Autoplay.cpp"
  printf '#include "desktop/autoplay/Autoplay.h"\n' >"$tmp/t/desktop/Boot.cpp"
}

expect() { # NAME WANT(pass|fail) [GREP]
  local name="$1" want="$2" pattern="${3:-}" out rc=0
  out="$(bash "$check" "$tmp/t" 2>&1)" || rc=$?
  if [[ "$want" == pass && $rc -ne 0 ]] || [[ "$want" == fail && $rc -ne 1 ]]; then
    echo "FAIL $name: exit $rc"; echo "$out"; failed=1; return
  fi
  if [[ -n "$pattern" ]] && ! grep -qF -- "$pattern" <<<"$out"; then
    echo "FAIL $name: the output does not name '$pattern'"; echo "$out"; failed=1; return
  fi
  echo "ok   $name"
}

tree; expect "a clean tree passes" pass
tree; printf '#include "levels/level_3.h"\n' >>"$tmp/t/engine/core/Node.cpp"
expect "the engine including a level" fail "engine/core/Node.cpp:3:"
tree; printf '#include <app/GameState.h>\n' >"$tmp/t/engine/core/Other.h"
expect "the engine including the app in angle brackets" fail "engine/core/Other.h:1:"
tree; printf '  #  include "../../desktop/Boot.h"\n' >"$tmp/t/engine/core/Far.cpp"
expect "the engine reaching the desktop through ../" fail "engine/core/Far.cpp:1:"
tree; printf '#include "desktop/autoplay/Autoplay.h"\n' >>"$tmp/t/app/AppDelegate.cpp"
expect "the game including the autoplayer" fail "app/AppDelegate.cpp:1:"
tree; printf '#include "levels/level_1.h"\n' >>"$tmp/t/scenes/Main_Screen.cpp"
expect "a part including one above it (a circle)" fail "scenes/Main_Screen.cpp:2:"
tree; printf '#include "scenes/Main_Screen.h"\n' >"$tmp/t/app/GameState.h"
expect "the shared state including a part it does not use" fail "app/GameState.h:1:"
tree; printf '#include "desktop/Boot.h"\n' >"$tmp/t/levels/level_2.cpp"
expect "the game including the desktop runner" fail "levels/level_2.cpp:1:"
tree; printf '#include "web/WebRunner.h"\n' >"$tmp/t/scenes/Panel.cpp"
expect "the game including the browser's runner" fail "scenes/Panel.cpp:1:"
tree; printf '#include "web/WebPage.h"\n' >>"$tmp/t/desktop/Boot.cpp"
expect "the desktop runner including the browser's" fail "desktop/Boot.cpp:2:"
tree; printf 'ck_game_part(ck_x levels USES ck_nothing)\n' >"$tmp/t/CMakeLists.txt"
out="$(bash "$check" "$tmp/t" 2>&1)" && rc=0 || rc=$?
if [[ $rc -eq 2 ]] && grep -qF "ck_nothing" <<<"$out"; then echo "ok   a use of an undeclared part"; else
  echo "FAIL a use of an undeclared part: exit $rc"; echo "$out"; failed=1; fi
tree; printf '#include "engine/core/appliance.h"\n#include "engine/levels_of_detail.h"\n' \
  >"$tmp/t/engine/core/Names.cpp"
expect "engine headers whose names only look like game folders" pass

# And the real tree, for good measure.
bash "$check" >/dev/null || { echo "FAIL the repository itself breaks the rules"; failed=1; }
exit $failed
