#!/usr/bin/env bash
# Installs the dependencies, builds the release configuration and runs the
# main job: typing Bangla with the text service in kiv-sim, its Linux host.
# In a terminal kiv-sim starts interactively on the user's own files; without
# one it types the demo script in a temporary user folder and prints what
# each key did.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh release >/dev/null
sim=build/release/tools/kiv-sim/kiv-sim

# The file-backed registry is where kiv-sim finds the library, as the
# framework finds a text service.
"$sim" register build/release/tsf/libkiv_tsf.so

if [ -t 0 ] && [ -t 1 ]; then
  exec "$sim"
fi
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
"$sim" --folder "$folder" --script tools/kiv-sim/demo.keys
