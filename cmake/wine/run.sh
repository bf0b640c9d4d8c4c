#!/usr/bin/env bash
# Runs a program of the Windows build under wine: the emulator of the x86-64
# toolchain, so ctest (and gtest's listing) start test programs through it.
#
#   cmake/wine/run.sh PROGRAM.exe [ARGS...]
#
# The wine prefix is the build folder's own ("wineprefix" beside
# CMakeCache.txt, found upward from the program), made on first use (about
# 10 seconds) under a lock, so parallel tests share one, with the fonts of
# prefix-fonts.sh; WINEPREFIX overrides it. Wine's own messages are off
# (WINEDEBUG=-all) and one wine server stays up for a minute after the last
# program, which makes each start cheap (about 0.1 s). Console programs need no display; the test run
# of scripts/cross-build.sh gives them a virtual one all the same.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
program="$1"
shift

if [ -z "${WINEPREFIX:-}" ]; then
  dir="$(cd "$(dirname "$program")" && pwd)"
  while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  if [ "$dir" = "/" ]; then
    echo "$0: $program is not inside a build folder; set WINEPREFIX" >&2
    exit 2
  fi
  export WINEPREFIX="$dir/wineprefix"
fi
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs, no menu entries for the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEARCH=win64

# The 64-bit loader itself: Debian's wine wrapper only adds a note that
# wine32 is missing.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine

mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
# The server outlives each program for a minute, so the next start is cheap.
# A new server's helper processes (services, devices) are started here with
# no terminal: they live as long as the server, and would otherwise hold
# the first program's output open (ctest waits for it) until then.
if wineserver -p60 >/dev/null 2>&1 </dev/null; then
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1 </dev/null || true
  else
    "$wine" cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  fi
fi
# The faces a Windows machine has for Bangla and the interface, once.
bash "$(dirname "$0")/prefix-fonts.sh"
flock -u 9
exec 9>&-

exec "$wine" "$program" "$@"
