#!/usr/bin/env bash
# Every test of the build BUILD has a ctest label: a label filter (./dev test --sanitize NAME,
# ctest -L) must never leave a test out unseen. Prints the unlabelled ones and exits 1. A program
# this build has not built yet stands in ctest's list as PROGRAM_NOT_BUILT: not a test of its own.
set -euo pipefail
build="${1:?usage: check_labels.sh BUILD_DIR}"
listing="$(ctest --test-dir "$build" -N -LE '.')"
unlabelled="$(grep -E '^ *Test +#' <<<"$listing" | grep -vE '_NOT_BUILT$' || true)"
if [[ -n "$unlabelled" ]]; then
  echo "check_labels: $(wc -l <<<"$unlabelled") tests have no label:"
  echo "$unlabelled"
  exit 1
fi
total="$(ctest --test-dir "$build" -N | sed -nE 's/^Total Tests: ([0-9]+)$/\1/p')"
echo "check_labels: all ${total:-?} tests have a label"
