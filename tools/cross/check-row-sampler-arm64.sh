#!/usr/bin/env bash
# Builds the row sampler and its check for aarch64 and runs it under qemu user emulation: the
# NEON path must give the plain C path's bytes. Needs g++-aarch64-linux-gnu and qemu-user
# (apt-get install g++-aarch64-linux-gnu qemu-user); no arm64 libraries.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CXX="${CXX_AARCH64:-aarch64-linux-gnu-g++}"
command -v "$CXX" >/dev/null || { echo "no $CXX (apt-get install g++-aarch64-linux-gnu)" >&2; exit 2; }
command -v qemu-aarch64 >/dev/null || { echo "no qemu-aarch64 (apt-get install qemu-user)" >&2; exit 2; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# Unused sections dropped: the sampler's one log line (an unknown CK_SAMPLER) is never called
# here, so the logging library it names need not be linked.
"$CXX" -std=c++20 -O2 -Wall -Wextra -Werror -ffp-contract=off -ffunction-sections \
  -Wl,--gc-sections -I"$ROOT" \
  "$ROOT/tools/cross/row_sampler_check.cpp" "$ROOT/engine/render/RowSampler.cpp" \
  "$ROOT/engine/render/UprightRowPlan.cpp" -o "$out/check"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$out/check"
CK_SAMPLER=plain-c qemu-aarch64 -L /usr/aarch64-linux-gnu "$out/check" >/dev/null
