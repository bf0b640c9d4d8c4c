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

echo
echo "== Phonetic typing: roman text to Bangla"
for text in "ami banglay gan gai" "tumi kemon acho?" "rri krri kri kx"; do
  printf '%-24s -> %s\n' "$text" "$("$tool" phonetic "$text")"
done

echo
echo "== Unicode to Bijoy"
"$tool" bijoy "আমি বাংলায় গান গাই"

echo
echo "== Fixed layout (Probhat): the keys k K a"
"$tool" fixed probhat k K a
