#!/usr/bin/env bash
# Installs the Debian packages that a profile needs and the machine lacks:
#   build    building verstamp (./run.sh, installing from source);
#   package  that and the `package` target's .deb and .tar.gz;
#   test     that and testing (both Linux builds, the Windows build tested
#            under Wine, and the fuzz targets): ./test.sh.
# As root it installs them with apt-get; otherwise it prints the apt-get
# line to run and fails. `scripts/dependencies.sh PROFILE --list` prints the
# profile's packages, one a line, and installs nothing.
set -euo pipefail

profile=${1:-test}
case "$profile" in
  build | package | test) ;;
  *)
    echo "usage: $0 [build|package|test] [--list]" >&2
    exit 2
    ;;
esac
packages=(cmake ninja-build g++ git)
if [ "$profile" != build ]; then
  # The .deb's library dependencies: dpkg-shlibdeps (dpkg-dev), which CPack
  # runs on the files that file says are programs.
  packages+=(dpkg-dev file)
fi
if [ "$profile" = test ]; then
  packages+=(libgtest-dev python3 faketime util-linux strace)
  # The Windows build: MinGW-w64 (and its windres for the version resource
  # the end-to-end suite builds), GoogleTest's sources to build with it, and
  # Wine (64-bit) to run it.
  packages+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 googletest wine wine64)
  # The end-to-end suite: make for the Makefile builds, groff and mandoc to
  # check the man page, lintian to check the .deb.
  packages+=(make groff-base mandoc lintian)
  # Mono's xbuild, which evaluates and runs the MSBuild targets, and
  # Debian's NuGet client, which installs the NuGet package.
  packages+=(mono-xbuild nuget)
  # The fuzz targets: clang and its libFuzzer runtime; the style gate:
  # clang-format and clang-tidy (run-clang-tidy comes with it).
  packages+=(clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14)
fi
if [ "${2:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
