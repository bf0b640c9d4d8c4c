#!/usr/bin/env bash
# The Windows build: mingw-w64 cross compilers, static linking, the
# third-party code of third_party/, and the native build's language data.
#
#   scripts/cross-build.sh x86_64   build/mingw-x86_64: everything, tests included
#   scripts/cross-build.sh i686     build/mingw-i686: kiv_tsf.dll and the programs, linked only
#   scripts/cross-build.sh test     both builds, then the x86-64 tests under wine
#
# The native release build (build/release) is brought up to date first: its
# kivdata builds the language data blobs and its kiv_osk_icon draws the
# on-screen keyboard's icon. KIV_JOBS sets the build's parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

jobs="${KIV_JOBS:-$(nproc)}"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
# What the 32-bit build links: the deliverables, not the tests.
i686_targets=(kiv_tsf kiv-osk)

build() {
  local arch="$1"
  shift
  if [ ! -f build/release/build.ninja ]; then
    bash scripts/build.sh release
  else
    cmake --build build/release -j "$jobs" >/dev/null
  fi
  cmake -S . -B "build/mingw-$arch" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKIV_WERROR="$werror" \
    -DKIV_HOST_BUILD="$root/build/release" >/dev/null
  cmake --build "build/mingw-$arch" -j "$jobs" "$@"
}

run_tests() {
  local dir="build/mingw-x86_64"
  export WINEPREFIX="$root/$dir/wineprefix"
  # The wine server that the tests leave running ends with this script.
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  # Make the prefix once before the tests start together: wine processes
  # that find no prefix all set one up at once and can lose the race for
  # its server.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # The faces a Windows machine has for Bangla and the interface.
  bash cmake/wine/prefix-fonts.sh
  # The 32-bit library is checked, not run.
  (cd build/mingw-i686 && ctest --output-on-failure -R '^kiv_tsf_exports$')
  (cd "$dir" && xvfb-run -a ctest --output-on-failure -j "$jobs")
}

case "${1:-}" in
  x86_64) build x86_64 ;;
  i686) build i686 --target "${i686_targets[@]}" ;;
  test)
    build x86_64
    build i686 --target "${i686_targets[@]}"
    run_tests
    ;;
  *)
    echo "usage: scripts/cross-build.sh x86_64|i686|test" >&2
    exit 2
    ;;
esac
