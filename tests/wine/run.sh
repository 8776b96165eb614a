#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests:
#   run.sh PROGRAM.exe ARGS...   runs it
#   run.sh --start               makes the prefix if missing, starts its server
#   run.sh --remove              stops the server and removes the prefix
# The prefix is $WINEPREFIX (the test run's own, made in a temporary folder).
# As root, Wine runs without the capabilities that pass over permission bits,
# server included (Wine opens files in its server), so that read-only files
# and locked folders meet it as they meet an ordinary user on Windows.
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the test run}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The 64-bit loader itself: Debian's wine wrapper would warn on every start
# about a missing 32-bit Wine.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

unprivileged=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  caps=-dac_override,-dac_read_search,-fowner
  unprivileged=(setpriv "--inh-caps=$caps" "--bounding-set=$caps")
fi

case "${1:-}" in
  --start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      "${unprivileged[@]}" "$wine" wineboot -i >/dev/null 2>&1
      "${unprivileged[@]}" wineserver -w
    fi
    # A server that outlives each program: starting one per run costs a
    # second, and one started by a test would carry that test's fake clock
    # or file size limit. A new server starts Wine's own services with its
    # first program; that is done here, on the real clock, where it takes a
    # second rather than the minute it takes under a stopped one.
    if "${unprivileged[@]}" wineserver -p300 2>/dev/null; then
      "${unprivileged[@]}" "$wine" cmd /c exit >/dev/null 2>&1 || true
    fi
    ;;
  --remove)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
  *)
    exec "${unprivileged[@]}" "$wine" "$@"
    ;;
esac
