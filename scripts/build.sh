#!/usr/bin/env bash
# Builds one configuration: `release` (build/release) or `asan`
# (build/asan, address and undefined-behaviour sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-release}"
jobs="$(nproc)"
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

case "$kind" in
  release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_WERROR="$werror" >/dev/null
    cmake --build build/release -j "$jobs"
    ;;
  asan)
    # The language data inputs take long to derive under the sanitizers; when
    # the release build has derived them already, the sanitizer build reuses
    # them (kivdata still builds and checks the blobs under the sanitizers).
    inputs=()
    if [ -f build/release/core/data/lang/inputs/vocab.tsv ]; then
      inputs=(-DKIV_LANGDATA_INPUTS="$PWD/build/release/core/data/lang/inputs")
    fi
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON \
      -DKIV_BENCHMARKS=OFF -DKIV_WERROR="$werror" -DCMAKE_CXX_FLAGS="-O1" "${inputs[@]}" >/dev/null
    cmake --build build/asan -j "$jobs"
    ;;
  *)
    echo "usage: scripts/build.sh [release|asan]" >&2
    exit 2
    ;;
esac
