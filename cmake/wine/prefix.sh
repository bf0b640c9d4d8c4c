# Sourced by run.sh and with-fake-site.sh: wine_setup PROGRAM readies wine
# for running PROGRAM, a program of a Windows build.
#
# The wine prefix is the build folder's own ("wineprefix" beside
# CMakeCache.txt, found upward from the program), made on first use by
# make-prefix.sh (about 20 seconds) under a lock, so parallel tests share
# one; WINEPREFIX overrides it. Wine's own messages are off (WINEDEBUG=-all)
# and one wine server stays up for a minute after the last program, which
# makes each start cheap (about 0.1 s). Sets `wine`, the loader to start
# programs with.
wine_setup() {
  local program="$1"
  if [ -z "${WINEPREFIX:-}" ]; then
    local dir
    dir="$(cd "$(dirname "$program")" && pwd)"
    while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
    if [ "$dir" = "/" ]; then
      echo "$0: $program is not inside a build folder; set WINEPREFIX" >&2
      exit 2
    fi
    export WINEPREFIX="$dir/wineprefix"
  fi
  export WINEDEBUG="${WINEDEBUG:--all}"
  # No Mono or Gecko installer dialogs, and never wine's menu builder, which
  # writes into the user's own home.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEARCH=win64
  # Wine's Direct2D draws through OpenGL, whose compiled shaders Mesa caches
  # in the user's own home unless told otherwise: beside the prefix instead.
  export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-$WINEPREFIX-shader-cache}"

  # The 64-bit loader itself (Debian's wine wrapper only adds a note when
  # wine32 is missing); it hands a 32-bit program to wine32's loader.
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=wine

  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.kiv-prefix" ]; then
    "$(dirname "${BASH_SOURCE[0]}")/make-prefix.sh" "$WINEPREFIX"
  fi
  # The server outlives each program for a minute, so the next start is
  # cheap. A new server's helper processes (services, devices) are started
  # here with no terminal: they live as long as the server, and would
  # otherwise hold the first program's output open (ctest waits for it)
  # until then.
  if wineserver -p60 >/dev/null 2>&1 </dev/null; then
    "$wine" cmd.exe /c exit >/dev/null 2>&1 </dev/null || true
  fi
  flock -u 9
  exec 9>&-
}
