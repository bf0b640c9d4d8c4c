#!/usr/bin/env bash
# The Windows build: mingw-w64 cross compilers, static linking, the
# third-party code of third_party/, and the native build's language data.
#
#   scripts/cross-build.sh x86_64   build/mingw-x86_64: everything, tests included
#   scripts/cross-build.sh i686     build/mingw-i686: kiv_tsf.dll, kiv-osk and the tests of the
#                                   engine and the library
#   scripts/cross-build.sh test     both builds, then their tests under wine: the x86-64 ones,
#                                   then the i686 ones under Debian's wine32
#
# The test run gives every wine program one virtual display of its own (an
# Xvfb started here) and each build folder its own wine prefix, made once
# by cmake/wine/make-prefix.sh; it can run again in the same builds.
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
# What the 32-bit build links: the deliverables for 32-bit hosts and the
# test programs that run under wine32 (kiv_wine_tests, cmake/windows.cmake).
i686_targets=(kiv_tsf kiv-osk kiv_wine_tests)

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

# The tests of one build folder under wine, in the folder's own prefix.
run_build_tests() {
  local dir="build/mingw-$1"
  WINEPREFIX="$root/$dir/wineprefix" bash cmake/wine/make-prefix.sh "$root/$dir/wineprefix"
  (cd "$dir" && WINEPREFIX="$root/$dir/wineprefix" ctest --output-on-failure -j "$jobs")
}

xvfb_pid=""
display_file=""
end_wine() {
  for arch in x86_64 i686; do
    WINEPREFIX="$root/build/mingw-$arch/wineprefix" wineserver -k >/dev/null 2>&1 || true
  done
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "$display_file" ]; then rm -f "$display_file"; fi
}

run_tests() {
  # One virtual display for every program the tests start, so that no
  # window of wine's reaches the user's desktop; it ends with this script,
  # as do the wine servers the tests leave running.
  trap end_wine EXIT
  # The display's and wine's compiled GL shaders are cached in the build
  # folder, not in the user's own home.
  export MESA_SHADER_CACHE_DIR="$root/build/shader-cache"
  display_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  local waited=0
  while [ ! -s "$display_file" ] && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  if [ ! -s "$display_file" ]; then
    echo "scripts/cross-build.sh: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"
  unset XAUTHORITY
  run_build_tests x86_64
  run_build_tests i686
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
