#!/usr/bin/env bash
# Draws KivLogo.png (1024 x 1024) from the crown picture that the
# candidate window and the page share (ui/src/mascot.png): the white crown
# with its eyes on a navy rounded square. Run by hand when either changes;
# the result is committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
crown="$here/../../../ui/src/mascot.png"
convert -size 1024x1024 xc:none -fill '#004A9B' -draw "roundrectangle 0,0 1023,1023 230,230" \
  \( "$crown" -resize 720x \) -geometry +152+226 -composite \
  -fill '#004A9B' -draw "ellipse 412,618 48,80 0,360" -draw "ellipse 634,618 48,80 0,360" \
  -strip -define png:compression-level=9 "$here/KivLogo.png"
