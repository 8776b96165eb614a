#!/usr/bin/env bash
# The style checks that ./test.sh runs:
#   scripts/check_style.sh format   every C++ file is as clang-format lays it out
#   scripts/check_style.sh tidy     clang-tidy finds nothing, in the native
#                                   build (build/native) and, where it was
#                                   configured, in the Windows one (build/windows)
# A missing tool fails the check (scripts/dependencies.sh installs both);
# VERSTAMP_SKIP_STYLE=1 skips both checks, with a message, for a machine
# that cannot have them.
set -euo pipefail
cd "$(dirname "$0")/.."

tool() {
  for candidate in "$1-14" "$1"; do
    if command -v "$candidate" >/dev/null; then
      echo "$candidate"
      return
    fi
  done
}

sources() { git ls-files -co --exclude-standard -- '*.cc' '*.h'; }

missing() {
  echo "$1 check failed: $2 is not installed (scripts/dependencies.sh test installs it;" \
    "VERSTAMP_SKIP_STYLE=1 skips the style checks)" >&2
  exit 1
}

if [ "${VERSTAMP_SKIP_STYLE:-}" = 1 ]; then
  echo "${1:-style} check skipped: VERSTAMP_SKIP_STYLE=1" >&2
  exit 0
fi

check_format() {
  local clang_format
  clang_format=$(tool clang-format)
  [ -n "$clang_format" ] || missing format clang-format
  sources | xargs "$clang_format" --dry-run --Werror
  echo "format check passed"
}

# run-clang-tidy over the files of one build that match a pattern; fails on
# any finding (.clang-tidy makes every warning an error).
tidy_build() {
  local build=$1 pattern=$2
  shift 2
  local log
  log=$(mktemp)
  if ! "$run_tidy" -p "$build" -quiet "$@" "$pattern" >"$log" 2>&1; then
    grep -vE '^clang-tidy|warnings? (and [0-9]+ errors? )?generated|^Suppressed|^Use -header-filter' "$log" >&2
    rm -f "$log"
    echo "tidy check failed in $build" >&2
    return 1
  fi
  rm -f "$log"
}

check_tidy() {
  run_tidy=$(tool run-clang-tidy)
  [ -n "$run_tidy" ] && [ -n "$(tool clang-tidy)" ] || missing tidy clang-tidy
  [ -f build/native/compile_commands.json ] || cmake --preset native >/dev/null
  tidy_build build/native "$PWD/(src|tests)/"
  if [ -f build/windows/compile_commands.json ]; then
    # clang reads MinGW's C++ and Windows headers; its own intrinsics stand in
    # for GCC's, which it cannot parse.
    local mingw=/usr/lib/gcc/x86_64-w64-mingw32/12-posix/include
    tidy_build build/windows "$PWD/(src/platform/win32|src/app/main_win32|tests/tools|tests/unit/platform/win32)/" \
      -extra-arg=--target=x86_64-w64-mingw32 \
      "-extra-arg=-isystem$mingw/c++" "-extra-arg=-isystem$mingw/c++/x86_64-w64-mingw32" \
      -extra-arg=-isystem/usr/x86_64-w64-mingw32/include
  fi
  echo "tidy check passed"
}

case "${1:-}" in
  format) check_format ;;
  tidy) check_tidy ;;
  *)
    echo "usage: $0 format|tidy" >&2
    exit 2
    ;;
esac
