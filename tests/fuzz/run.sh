#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every fuzz target, side by side, over
# its seeds in tests/fuzz/corpus/TARGET; fails when any target finds an input
# that breaks one of its properties.
#
#   tests/fuzz/run.sh                       bounded runs, as ./test.sh does
#   tests/fuzz/run.sh -runs=2000000 -jobs=2 -workers=2   any libFuzzer flags instead
#   FUZZ_TARGETS="fuzz_utf8" tests/fuzz/run.sh ...       only some targets
#
# What a run finds stays in build/fuzz/runs/TARGET: its log, the inputs it
# added (corpus/) and any input that broke a property (crash-*), which
# `build/fuzz/fuzzers/TARGET FILE` runs again. Skipped, with a message, where
# clang or its fuzzer runtime is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

compiler=
for candidate in clang++-14 clang++; do
  if command -v "$candidate" >/dev/null; then
    compiler=$candidate
    break
  fi
done
if [ -z "$compiler" ]; then
  echo "fuzz stage skipped: clang++ is not installed" >&2
  exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cc"
if ! "$compiler" -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz stage skipped: $compiler cannot link libFuzzer (libclang-rt-14-dev)" >&2
  exit 0
fi

cmake --preset fuzz -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
cmake --build --preset fuzz

# The version line is cut at 1023 UTF-16 units: inputs must be able to reach
# that in four-byte characters. The flags given come later and win.
flags=(-max_len=4096 -print_final_stats=1)
if [ $# -eq 0 ]; then
  # A bounded run: so many inputs, or so many seconds where the machine is
  # slow, whichever comes first.
  flags+=(-runs="${FUZZ_RUNS:-20000}" -max_total_time="${FUZZ_SECONDS:-10}")
fi
flags+=("$@")

targets=${FUZZ_TARGETS:-$(ls tests/fuzz/corpus)}
runs=$root/build/fuzz/runs
declare -A pids
for target in $targets; do
  out=$runs/$target
  rm -rf "$out"
  mkdir -p "$out/corpus"
  # New inputs go into the first folder, so the kept seeds stay as they are;
  # with -jobs, libFuzzer writes one log per job into the working directory.
  (cd "$out" && exec "$root/build/fuzz/fuzzers/$target" "${flags[@]}" -artifact_prefix="$out/" \
    "$out/corpus" "$root/tests/fuzz/corpus/$target" >"$out/log" 2>&1) &
  pids[$target]=$!
done

# The inputs that broke a property or a sanitizer, and the log of a target
# (with -jobs, which holds each job's log as well).
findings() { find "$1" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \); }
logs() { cat "$1/log"; }

failed=0
for target in $targets; do
  out=$runs/$target
  status=0
  wait "${pids[$target]}" || status=$?
  if [ "$status" -eq 0 ] && [ -z "$(findings "$out")" ]; then
    executions=$(logs "$out" | awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }')
    echo "$target passed: $executions inputs"
  else
    failed=1
    echo "$target FAILED (status $status); log and inputs in $out" >&2
    logs "$out" | grep -A3 -E '^property failed|ERROR: (libFuzzer|AddressSanitizer)|runtime error' |
      head -40 >&2 || true
    findings "$out" >&2
  fi
done
exit $failed
