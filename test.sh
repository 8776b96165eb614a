#!/usr/bin/env bash
# Installs what building and testing need, checks the code's format, builds
# verstamp three times (Release; Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer; and verstamp.exe for Windows with MinGW-w64),
# runs clang-tidy over the native and Windows builds and runs every test
# against each build, the Windows one under Wine (and, when
# ../shared/tools/windows-git/git.exe is there, against that real Windows
# git as well). The tests of the native and
# Windows builds make their packages (the `package` target) and build a
# sample project with them end to end. Then it runs the unit tests under
# ThreadSanitizer, builds the fuzz targets of the text rules with clang and
# runs each over its seeds for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"

scripts/dependencies.sh test
scripts/check_style.sh format
jobs=$(nproc 2>/dev/null || echo 2)
# A real Windows git for the suite that runs verstamp.exe against it under
# Wine; it sits beside the project, in the shared folder of a CI checkout.
windows_git=../shared/tools/windows-git/git.exe
if [ -f "$windows_git" ]; then
  VERSTAMP_WINDOWS_GIT=$(realpath "$windows_git")
  export VERSTAMP_WINDOWS_GIT
else
  echo "== no $windows_git: the real-git suite (blackbox.test_real_git) is skipped"
fi
for preset in native sanitize windows; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j "$jobs"
done
echo "== thread build (ThreadSanitizer, unit tests)"
cmake --preset thread
cmake --build --preset thread
TSAN_OPTIONS=halt_on_error=1 ctest --preset thread -j "$jobs"
echo "== fuzz"
tests/fuzz/run.sh
echo "== clang-tidy"
scripts/check_style.sh tidy
