#!/usr/bin/env bash
# Installs the packages the build and the programs need; with --tests also
# what only the tests use (the browser the page tests drive, Xvfb and the X
# tools, tmux, wine and the mingw-w64 cross compilers of the Windows build).
# Safe to run again: apt-get skips what is already installed.
#
#   scripts/install-deps.sh           what scripts/run.sh needs
#   scripts/install-deps.sh --tests   everything scripts/test.sh needs
set -euo pipefail

with_tests=false
case "${1:-}" in
  "") ;;
  --tests) with_tests=true ;;
  *) echo "usage: scripts/install-deps.sh [--tests]" >&2; exit 2 ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libicu-dev libsqlite3-dev sqlite3 libre2-dev
  clang libclang-rt-14-dev
  hunspell hunspell-bn
  # The tools that read the Bangla sources of the language data. The source
  # packages themselves (core/data/lang/sources.tsv) are never installed:
  # the build fetches them with apt-get download into its package cache.
  python3 gettext tesseract-ocr aspell
  tzdata
  # Drawing on Linux: cairo, pango with HarfBuzz, PNG and GIF decoding, and
  # the fonts the pop-up windows use (the CJK faces for the kaomoji's kana
  # and fullwidth signs).
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libpng-dev libgif-dev libfontconfig-dev
  fonts-noto-core fonts-noto-color-emoji fonts-noto-cjk
  # The companion program's web client and its fake site in the tests (the
  # fake site runs on the machine's Node 20, not Debian's older node).
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  # The update benchmark's yardstick: curl -o and sha256sum (coreutils).
  curl
  # The X11 windows (candidate pop-up, on-screen keyboard): X11 with XTest
  # and RandR, Bangla and Latin faces beside Noto.
  libx11-dev libxtst-dev libxrandr-dev fonts-lohit-beng-bengali fonts-dejavu-core
  # The companion window on Linux: its loopback bridge (libmicrohttpd) and
  # the page's Brotli streams.
  libmicrohttpd-dev libbrotli-dev
  # The companion program's fonts folder (app/fonts) and the font tests:
  # Noto Sans Bengali above, the subsets of the npm fonts decompressed and
  # merged, Bangla faces for the scan, and fontconfig's fc-cache and fc-list.
  woff2 fonttools fonts-beng-extra fontconfig
  # The Unicode tables of the engine (core/src/base), generated on every
  # platform; ICU stays only for the test that checks them.
  unicode-data
)

# Only the tests use these: Xvfb and the X tools for the pop-up, on-screen
# keyboard and browser tests, tmux for kiv-sim's terminal test, Chromium for
# the page tests (the companion window on Linux also opens in it when it is
# there), zenity and notify-send for the page's dialogs, and mingw-w64 with
# GoogleTest's sources and wine for the Windows build and its tests, with
# wine32 (i386 multiarch) for the 32-bit library's, and Symbola, the emoji
# face of the wine prefix (cmake/wine/prefix-fonts.sh).
test_packages=(
  xvfb xauth xdotool imagemagick x11-xserver-utils
  tmux
  chromium zenity libnotify-bin
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386 fonts-symbola
)
if $with_tests; then packages+=("${test_packages[@]}"); fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# wine32 is an i386 package: the architecture is added once, and the
# package lists are read again below.
if $with_tests && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The data build fetches its source packages with apt-get download, which
# needs the package lists.
if ! compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null; then
  $SUDO apt-get update -qq
fi

# The companion page's npm packages (esbuild, lucide, the fonts, playwright-
# core), exactly as its lock file names them; install scripts are not run
# (esbuild's binary comes in its own platform package). The build does the
# same when the lock file changes.
ui="$(cd "$(dirname "$0")/../app/ui" && pwd)"
if ! cmp -s "$ui/package-lock.json" "$ui/node_modules/.kiv-lock" 2>/dev/null; then
  (cd "$ui" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error &&
    cp package-lock.json node_modules/.kiv-lock)
fi

# The npm sources of the Windows build's SQLite and RE2, unpacked without
# running any install script (third_party/package-lock.json).
third_party="$(cd "$(dirname "$0")/../third_party" && pwd)"
if $with_tests && ! cmp -s "$third_party/package-lock.json" "$third_party/node_modules/.kiv-lock" 2>/dev/null; then
  (cd "$third_party" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error &&
   cp package-lock.json node_modules/.kiv-lock)
fi

# The npm packages of the program's fonts folder (app/fonts), exactly as
# its lock file names them.
fonts="$(cd "$(dirname "$0")/../app/fonts" && pwd)"
if ! cmp -s "$fonts/package-lock.json" "$fonts/node_modules/.kiv-lock" 2>/dev/null; then
  (cd "$fonts" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error &&
   cp package-lock.json node_modules/.kiv-lock)
fi
