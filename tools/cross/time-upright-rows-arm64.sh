#!/usr/bin/env bash
# Builds upright_rows_timing.cpp for aarch64 and runs it under qemu user emulation: CPU time per
# pixel of upright rows many at once on NEON, row by row on NEON, plain C and pixman. Under an
# emulator these are sanity figures only (an emulator's costs are not a machine's). With --count,
# also the guest instructions a pixel of each (qemu executing one instruction a block and
# logging each; a few minutes): closer to what an ARM core would do, though not its time either.
# Needs what check-row-sampler-arm64.sh needs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CXX="${CXX_AARCH64:-aarch64-linux-gnu-g++}"
command -v "$CXX" >/dev/null || { echo "no $CXX (apt-get install g++-aarch64-linux-gnu)" >&2; exit 2; }
command -v qemu-aarch64 >/dev/null || { echo "no qemu-aarch64 (apt-get install qemu-user)" >&2; exit 2; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# Pixman's own bilinear path beside them where its arm64 build is installed (./dev test --arch
# arm64 installs it).
pixman=()
if flags="$(PKG_CONFIG_LIBDIR=/usr/lib/aarch64-linux-gnu/pkgconfig pkg-config --cflags --libs pixman-1 2>/dev/null)"; then
  read -ra pixman <<<"-DCK_WITH_PIXMAN $flags"
fi
"$CXX" -std=c++20 -O2 -Wall -Wextra -Werror -I"$ROOT" \
  "$ROOT/tools/cross/upright_rows_timing.cpp" "$ROOT/engine/render/RowSampler.cpp" \
  "$ROOT/engine/render/UprightRowPlan.cpp" "$ROOT/engine/render/UprightRowsNeon.cpp" \
  "$ROOT/engine/platform/LogText.cpp" "$ROOT/tools/cross/check_log.cpp" "${pixman[@]}" \
  -o "$out/timing"
run=(qemu-aarch64 -L /usr/aarch64-linux-gnu "$out/timing")
"${run[@]}"
[[ "${1:-}" == --count ]] || exit 0
# Guest instructions of drawing a block twice less once: one draw, its first-use set-up left out.
executed() { # block way draws
  qemu-aarch64 -L /usr/aarch64-linux-gnu -singlestep -d nochain,exec -D /dev/stdout \
    "$out/timing" count "$@" | grep -c '^Trace'
}
for block in 0 1 2; do
  line="" pixels=0 way=0
  while IFS= read -r name; do
    if [[ -z "$line" ]]; then # the block's pixels and name first
      pixels="${name%% *}" line="${name#* }, guest instructions a pixel:"
      continue
    fi
    once="$(executed "$block" "$way" 1)" twice="$(executed "$block" "$way" 2)"
    line+="$(awk -v a="$once" -v b="$twice" -v n="$pixels" -v name="$name" \
      'BEGIN { printf " %s %.1f;", name, (b - a) / n }')"
    way=$((way + 1))
  done < <("${run[@]}" ways "$block")
  echo "${line%;}"
done
