#!/usr/bin/env bash
# Builds upright_rows_timing.cpp for aarch64 and runs it under qemu user emulation: CPU time per
# pixel of upright rows many at once on NEON, row by row on NEON, and plain C. Under an emulator
# these are sanity figures only (an emulator's costs are not a machine's). With --count, also
# the guest instructions a pixel of each (qemu executing one instruction a block and logging
# each; slow): closer to what an ARM core would do, though not its time either. Needs what
# check-row-sampler-arm64.sh needs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CXX="${CXX_AARCH64:-aarch64-linux-gnu-g++}"
command -v "$CXX" >/dev/null || { echo "no $CXX (apt-get install g++-aarch64-linux-gnu)" >&2; exit 2; }
command -v qemu-aarch64 >/dev/null || { echo "no qemu-aarch64 (apt-get install qemu-user)" >&2; exit 2; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$CXX" -std=c++20 -O2 -Wall -Wextra -Werror -I"$ROOT" \
  "$ROOT/tools/cross/upright_rows_timing.cpp" "$ROOT/engine/render/RowSampler.cpp" \
  "$ROOT/engine/render/UprightRowPlan.cpp" "$ROOT/engine/render/UprightRowsNeon.cpp" \
  "$ROOT/engine/platform/LogText.cpp" "$ROOT/tools/cross/check_log.cpp" \
  -o "$out/timing"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$out/timing"
[[ "${1:-}" == --count ]] || exit 0
# Guest instructions of drawing a block twice less once: one draw, its first-use set-up left out.
executed() { # block way draws
  qemu-aarch64 -L /usr/aarch64-linux-gnu -singlestep -d nochain,exec -D /dev/stdout \
    "$out/timing" count "$@" | grep -c '^Trace'
}
pixels=(5929 57600 21600) # each block's count x rows, as upright_rows_timing.cpp draws them
names=("colorized additive particle" "padded sprite enlarged 1.69" "padded sprite shrunk 0.6")
for block in 0 1 2; do
  line="${names[$block]}: guest instructions a pixel"
  for way in 0 1 2; do
    once="$(executed "$block" "$way" 1)" twice="$(executed "$block" "$way" 2)"
    line+="$(awk -v a="$once" -v b="$twice" -v n="${pixels[$block]}" -v w="$way" 'BEGIN {
      split("NEON many rows at once,NEON row by row,plain C", name, ",")
      printf " %s %.1f;", name[w + 1], (b - a) / n }')"
  done
  echo "${line%;}"
done
