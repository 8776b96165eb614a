#!/usr/bin/env bash
# Builds verstamp (Release, without the tests, so that it needs only what
# `scripts/dependencies.sh build` installs) where needed, then runs it on the
# given path:
#   ./run.sh PATH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

"$here/scripts/dependencies.sh" build
if [ ! -f "$here/build/release/CMakeCache.txt" ]; then
  (cd "$here" && cmake --preset release >&2)
fi
(cd "$here" && cmake --build --preset release --target verstamp >&2)
exec "$here/build/release/verstamp" "$@"
