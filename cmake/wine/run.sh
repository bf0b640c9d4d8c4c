#!/usr/bin/env bash
# Runs a program of a Windows build under wine: the emulator of both
# toolchains, so ctest (and gtest's listing) start test programs through it.
#
#   cmake/wine/run.sh PROGRAM.exe [ARGS...]
#
# The prefix and the wine server are prefix.sh's; a 32-bit program runs in
# the same 64-bit prefix through Debian's wine32. Console programs need no
# display; the test run of scripts/cross-build.sh gives every program a
# virtual one.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
source "$(dirname "$0")/prefix.sh"
wine_setup "$1"
exec "$wine" "$@"
