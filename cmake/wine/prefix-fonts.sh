#!/usr/bin/env bash
# Gives a wine prefix the faces a Windows machine has for Bangla and the
# interface: Noto Sans Bengali, Noto Sans, Noto Sans Symbols (Debian's
# fonts-noto-core) and Symbola (fonts-symbola) copied into its Fonts folder
# and registered there as an installer would, and wine's font replacements
# "Nirmala UI", "Segoe UI", "Segoe UI Emoji" and "Segoe UI Symbol" naming
# them, so that GDI and DirectWrite find the Windows names the programs ask
# for. The emoji face is Symbola, not Noto Color Emoji: wine 8's DirectWrite
# reads no colour bitmap glyphs (CBDT), and that font has no others, so it
# would lay every emoji out with no width and draw nothing; Symbola's
# outlines draw in one colour.
#
#   cmake/wine/prefix-fonts.sh      (WINEPREFIX names the prefix)
#
# One step of making a prefix, after wineboot and before the first program
# that draws text starts (each wine process reads the fonts once); a
# prefix that already has this set of fonts is left alone.
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the wine prefix}"
fonts=/usr/share/fonts/truetype

# The Windows family each face stands for, and the files of the faces.
replacements=(
  "Nirmala UI=Noto Sans Bengali"
  "Segoe UI=Noto Sans"
  "Segoe UI Emoji=Symbola"
  "Segoe UI Symbol=Noto Sans Symbols"
)
files=(
  noto/NotoSansBengali-Regular.ttf
  noto/NotoSansBengali-Bold.ttf
  noto/NotoSans-Regular.ttf
  noto/NotoSans-Bold.ttf
  noto/NotoSansSymbols-Regular.ttf
  noto/NotoSansSymbols-Bold.ttf
  ancient-scripts/Symbola_hint.ttf
)

fonts_dir="$WINEPREFIX/drive_c/windows/Fonts"
stamp="$WINEPREFIX/.kiv-fonts"
wanted="$(printf '%s\n' "${replacements[@]}" "${files[@]}")"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi

mkdir -p "$fonts_dir"
for file in "${files[@]}"; do
  if [ ! -f "$fonts/$file" ]; then
    echo "$0: $fonts/$file is missing (install fonts-noto-core and fonts-symbola)" >&2
    exit 1
  fi
  cp -f "$fonts/$file" "$fonts_dir/${file##*/}"
done

# One regedit import: the font files under the machine's font list, the
# replacements under wine's own key for the user. A file's value is named
# by the file ("NotoSans-Bold (TrueType)"), never by its face as wine names
# the host's own fonts ("Noto Sans Bold (TrueType)"): wine drops the values
# of host fonts it no longer loads from the host, and would drop ours with
# them.
reg="$WINEPREFIX/kiv-fonts.reg"
{
  printf 'REGEDIT4\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
  for file in "${files[@]}"; do
    name="${file##*/}"
    printf '"%s (TrueType)"="%s"\r\n' "${name%.ttf}" "$name"
  done
  printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
  for entry in "${replacements[@]}"; do
    printf '"%s"="%s"\r\n' "${entry%%=*}" "${entry#*=}"
  done
} >"$reg"

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine
WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
  "$wine" regedit /S "Z:${reg//\//\\}" </dev/null >/dev/null 2>&1
rm -f "$reg"
printf '%s\n' "$wanted" >"$stamp"
