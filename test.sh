#!/usr/bin/env bash
# Installs what building and testing need, builds verstamp twice (Release, and
# Debug with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every
# test against both builds.
set -euo pipefail
cd "$(dirname "$0")"

scripts/dependencies.sh test
jobs=$(nproc 2>/dev/null || echo 2)
for preset in native sanitize; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done
