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

echo
echo "== Typing a sentence key by key (temporary user folder)"
"$tool" type a m i {Space} b a n g l a {Space} g a n {Space} g a i {Space} \
  b h a l o {Tab} {Space} t u m i {Esc}
