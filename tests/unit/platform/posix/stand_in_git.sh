#!/bin/sh
# The child program of the POSIX platform tests (platform_test_support.h):
# answers "describe" from files in ./.git, as tests/tools/stand_in_git does
# under Wine.
answer=.git/$1
if [ -f "$answer.sleep" ]; then
  milliseconds=$(cat "$answer.sleep")
  sleep "$((milliseconds / 1000)).$(printf %03d $((milliseconds % 1000)))"
fi
if [ -f "$answer.err" ]; then
  cat "$answer.err" >&2
else
  echo "stand-in error output for $1" >&2
fi
[ -f "$answer" ] || exit 128
cat "$answer"
if [ -f "$answer.status" ]; then exit "$(cat "$answer.status")"; fi
exit 0
