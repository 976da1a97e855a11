#!/usr/bin/env bash
# Builds the row sampler and its check for aarch64 and runs it under qemu user emulation: the
# NEON path (single rows, and upright rows many at once) must give the plain C path's bytes, also
# when the program starts on plain C (CK_SAMPLER=plain-c); built by GCC, and by clang where it is
# installed. Needs g++-aarch64-linux-gnu and qemu-user (apt-get install g++-aarch64-linux-gnu
# qemu-user); no arm64 libraries. Exit 0 when both hold, 1 on a difference, 77 (skipped)
# without the compiler or qemu.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CXX="${CXX_AARCH64:-aarch64-linux-gnu-g++}"
command -v "$CXX" >/dev/null || { echo "skipped: no $CXX (apt-get install g++-aarch64-linux-gnu)"; exit 77; }
command -v qemu-aarch64 >/dev/null || { echo "skipped: no qemu-aarch64 (apt-get install qemu-user)"; exit 77; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
sources=("$ROOT/tools/cross/row_sampler_check.cpp" "$ROOT/engine/render/RowSampler.cpp"
  "$ROOT/engine/render/UprightRowPlan.cpp" "$ROOT/engine/render/UprightRowsNeon.cpp"
  "$ROOT/engine/platform/LogText.cpp" "$ROOT/tools/cross/check_log.cpp")
flags=(-std=c++20 -O2 -Wall -Wextra -Werror -ffp-contract=off -I"$ROOT")
"$CXX" "${flags[@]}" "${sources[@]}" -o "$out/check"
checks=("$out/check")
# And built by clang, the Android NDK's compiler, where it is installed (on the same aarch64
# headers and libraries).
if command -v clang++ >/dev/null; then
  clang++ --target=aarch64-linux-gnu "${flags[@]}" "${sources[@]}" -o "$out/check-clang"
  checks+=("$out/check-clang")
fi
expect() { # what the check must print, environment and command...
  local want=$1 line
  shift
  line="$(env "$@")" || { echo "$line"; return 1; }
  echo "$line"
  [[ "$line" == *"$want"* ]] || { echo "expected: $want" >&2; return 1; }
}
for check in "${checks[@]}"; do
  run=(qemu-aarch64 -L /usr/aarch64-linux-gnu "$check")
  expect "NEON against plain C: the same bytes" CK_SAMPLER= "${run[@]}"
  # Started on plain C, the check still sets each path itself: the start must simply work.
  expect "against plain C: the same bytes" CK_SAMPLER=plain-c "${run[@]}"
done
