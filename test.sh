#!/usr/bin/env bash
# Installs what building and testing need, builds verstamp three times
# (Release; Debug with AddressSanitizer and UndefinedBehaviorSanitizer; and
# verstamp.exe for Windows with MinGW-w64) and runs every test against each,
# the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")"

scripts/dependencies.sh test
jobs=$(nproc 2>/dev/null || echo 2)
for preset in native sanitize windows; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done
