#!/usr/bin/env bash
# Installs the dependencies, builds the release configuration and runs the
# main job: the engine's command-line host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh release >/dev/null
tool=build/release/tools/kivtool/kivtool

echo "== Default settings"
"$tool" settings-default --pretty
