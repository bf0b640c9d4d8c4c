#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: in the
# release build and in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests
jobs="$(nproc)"

bash scripts/build.sh release
(cd build/release && ctest --output-on-failure -j "$jobs")

bash scripts/build.sh asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/asan && ctest --output-on-failure -j "$jobs")

# The Windows build (x86-64 and i386), and its tests under wine.
bash scripts/cross-build.sh test
