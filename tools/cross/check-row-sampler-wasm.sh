#!/usr/bin/env bash
# Builds the row sampler and its check for WebAssembly with Emscripten and runs them under Node:
# with 128-bit SIMD (the SSE2 code, through -msse2 -msimd128) the vector path must give the
# plain C path's bytes and draw upright scaled rows (pixman has no vector code there); without
# SIMD the build must run plain C and leave those rows to pixman. Exit 0 when both hold, 1 on a
# difference, 77 (skipped) without emcc or node (apt-get install emscripten).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
for tool in emcc em-config node; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (apt-get install emscripten)"; exit 77; }
done
# Debian's Emscripten cache is read-only: a writable copy, made once.
if [[ -z "${EM_CACHE:-}" ]]; then
  cache="${CK_WASM_CACHE_DIR:-$ROOT/build-wasm-cache}"
  if [[ ! -d "$cache" ]]; then
    mkdir -p "$(dirname "$cache")"
    rm -rf "$cache.partial"
    cp -r "$(em-config CACHE)" "$cache.partial"
    chmod -R u+w "$cache.partial"
    mv "$cache.partial" "$cache"
  fi
  export EM_CACHE="$cache"
fi
# Emscripten's JavaScript optimiser needs acorn, which Debian keeps in its own Node folder.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
build() { # name, extra flags...
  local name=$1
  shift
  emcc -std=c++20 -O2 -Wall -Wextra -Werror "$@" -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 \
    -I"$ROOT" "$ROOT/tools/cross/row_sampler_check.cpp" "$ROOT/engine/render/RowSampler.cpp" \
    "$ROOT/engine/render/UprightRowPlan.cpp" "$ROOT/engine/render/RowSamplerAvx2.cpp" \
    "$ROOT/engine/render/UprightRowsAvx2.cpp" "$ROOT/engine/render/UprightRowsNeon.cpp" \
    -o "$out/$name.js"
}
expect() { # what the check must print, command...
  local want=$1 line
  shift
  line="$("$@")" || { echo "$line"; return 1; }
  echo "$line"
  [[ "$line" == *"$want"* ]] || { echo "expected: $want" >&2; return 1; }
}
build simd -msimd128 -msse2
build plain
expect "SSE2 against plain C: the same bytes; upright scaled rows drawn by the sampler" \
  node "$out/simd.js"
expect "plain C against plain C: the same bytes; upright scaled rows drawn by pixman" \
  node "$out/plain.js"
