#!/usr/bin/env bash
# Makes the wine prefix that a Windows build's programs run in, once per
# build folder; a prefix this script already finished is left alone.
#
#   cmake/wine/make-prefix.sh PREFIX
#
# The prefix is set up as a Windows 10 machine a user has, and so that
# nothing a program does there reaches this machine's user:
#   - wineboot makes it (64-bit, so 32-bit programs run beside 64-bit ones
#     when Debian's wine32 is installed), without wine's Mono and Gecko
#     installers and without its menu builder, which would otherwise write
#     menu entries, desktop folders and file types into the user's own
#     home (~/.local/share, ~/.config/menus);
#   - the Windows version is 10 (wine's default is 7), so what programs
#     read of the version is what a user's machine says;
#   - the user's shell folders (Desktop, Documents, Downloads, Music,
#     Pictures, Videos, Templates), which wine links to the user's own home,
#     are plain folders inside the prefix;
#   - the fake site's test authority is made in the prefix
#     (kiv-test-authority/authority.pem and its key) and trusted in the
#     prefix's machine root store only, never on this machine;
#   - then every other step beside this script, cmake/wine/prefix-*.sh in
#     name order, runs with WINEPREFIX set: a step of its own for each
#     concern (the fonts a Windows machine has, say), each one safe to run
#     again.
# Its stamp (.kiv-prefix) is written last, so a prefix whose making broke
# off is made again. Callers hold the prefix's lock (run.sh's) or start no
# other wine program meanwhile.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$1"
export WINEPREFIX="$(cd "$1" && pwd)"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
# The 64-bit loader; it hands a 32-bit program to wine32's.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine

stamp="$WINEPREFIX/.kiv-prefix"
# What a finished prefix was made with: this script and its steps.
steps=()
for step in "$here"/prefix-*.sh; do
  [ -f "$step" ] && steps+=("$step")
done
wanted="$(cat "$0" "${steps[@]}" | sha256sum | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
  exit 0
fi
rm -f "$stamp"

quiet() { "$@" </dev/null >/dev/null 2>&1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  quiet "$wine" wineboot --init || true
  quiet wineserver -w || true
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "$0: wineboot made no prefix in $WINEPREFIX" >&2
  exit 1
fi

# Shell folders inside the prefix, not links into the user's home.
for user_dir in "$WINEPREFIX"/drive_c/users/*; do
  [ -d "$user_dir" ] || continue
  for link in "$user_dir"/*; do
    if [ -L "$link" ]; then
      rm -f "$link"
      mkdir -p "$link"
    fi
  done
done

quiet "$wine" winecfg -v win10

# The test authority: a root that only this prefix trusts, which issues the
# fake site's certificates (cmake/wine/with-fake-site.sh).
authority="$WINEPREFIX/kiv-test-authority"
if [ ! -f "$authority/authority.pem" ]; then
  mkdir -p "$authority"
  quiet openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout "$authority/authority-key.pem" -out "$authority/authority.pem" -days 3650 \
    -subj "/CN=Kiv test authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
fi
# The machine's root store is the registry key of its certificates, each
# under its SHA-1 thumbprint with the certificate as a serialized property
# (id 32, CERT_CERT_PROP_ID) in the value "Blob".
reg="$WINEPREFIX/kiv-authority.reg"
openssl x509 -in "$authority/authority.pem" -outform DER | python3 -c '
import hashlib, struct, sys
der = sys.stdin.buffer.read()
blob = struct.pack("<III", 32, 1, len(der)) + der
data = ",".join("%02x" % b for b in blob)
print("REGEDIT4\r\n\r")
print("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\r"
      % hashlib.sha1(der).hexdigest().upper())
print("\"Blob\"=hex:%s\r" % data)
' >"$reg"
quiet "$wine" regedit /S "Z:${reg//\//\\}"
rm -f "$reg"

for step in "${steps[@]}"; do
  bash "$step"
done

quiet wineserver -w || true
printf '%s\n' "$wanted" >"$stamp"
