#!/usr/bin/env bash
# Builds verstamp (Release) where needed, then runs it on the given path:
#   ./run.sh PATH
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

"$here/scripts/dependencies.sh" build
if [ ! -f "$here/build/native/CMakeCache.txt" ]; then
  (cd "$here" && cmake --preset native >&2)
fi
(cd "$here" && cmake --build --preset native --target verstamp >&2)
exec "$here/build/native/verstamp" "$@"
