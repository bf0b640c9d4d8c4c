#!/usr/bin/env bash
# Compiles every file of tsf/src/win32 with mingw-w64, syntax only, four at
# a time, until the Windows build compiles them itself; with --all also the
# portable files of tsf/src that the Windows build takes. From anywhere:
#   bash tsf/src/win32/syntax_check.sh [--all] [compiler] [scratch folder]
# nlohmann's headers are staged alone, never all of /usr/include.
set -euo pipefail
cd "$(dirname "$0")/../../.."
files=(tsf/src/win32/*.cc)
if [ "${1:-}" = "--all" ]; then
  shift
  for file in tsf/src/*.cc; do
    case "$file" in
      *_test.cc | *_benchmark.cc) ;;
      *) files+=("$file") ;;
    esac
  done
fi
compiler="${1:-x86_64-w64-mingw32-g++-posix}"
scratch="${2:-$(mktemp -d)}"
mkdir -p "$scratch/include"
ln -sfn /usr/include/nlohmann "$scratch/include/nlohmann"
flags=(-std=c++20 -fsyntax-only -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00
       -Wall -Wextra -Wpedantic -Wshadow -Werror -I. -isystem "$scratch/include")
printf '%s\0' "${files[@]}" | xargs -0 -P 4 -I{} "$compiler" "${flags[@]}" {}
