#!/usr/bin/env bash
# Runs a program of a Windows build under wine beside a fake site of its
# own (app/src/testing/fake_site): the emulator of the test programs whose
# suites use the site (KIV_WINE_FAKE_SITE_TESTS, cmake/windows.cmake).
#
#   cmake/wine/with-fake-site.sh PROGRAM.exe [ARGS...]
#
# A Windows program cannot start the site itself (wine hands a Linux
# program no pipes), so this script does: it issues the site a certificate
# for 127.0.0.1 from the prefix's test authority (make-prefix.sh), starts
# it on loopback and tells the program where it is in two variables,
# KIV_FAKE_SITE (the site's line, {"http":PORT,"https":PORT}) and
# KIV_FAKE_SITE_AUTHORITY (the authority's certificate, as a Windows path).
# The site ends with this script, however it ends: its standard input is a
# pipe that only this script holds.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/prefix.sh"
wine_setup "$1"

authority="$WINEPREFIX/kiv-test-authority"
work="$(mktemp -d)"
site=""
end_site() {
  exec 3>&- || true
  if [ -n "$site" ]; then
    kill "$site" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap end_site EXIT

openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -keyout "$work/key.pem" -out "$work/request.pem" -subj /CN=127.0.0.1 >/dev/null 2>&1
# The address as a DNS name too: wine's certificate check matches a host
# against DNS names only (KIV_WINE_GAPS, cmake/windows.cmake).
printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\nextendedKeyUsage=serverAuth\n' >"$work/extensions"
openssl x509 -req -in "$work/request.pem" -CA "$authority/authority.pem" \
  -CAkey "$authority/authority-key.pem" -set_serial "0x$(openssl rand -hex 8)" -days 2 \
  -extfile "$work/extensions" -out "$work/cert.pem" >/dev/null 2>&1

exec 3> >(exec node "$here/../../app/src/testing/fake_site/fake_site.mjs" \
  --cert "$work/cert.pem" --key "$work/key.pem" >"$work/ports")
site=$!
for _ in $(seq 100); do
  [ "$(wc -l <"$work/ports")" -ge 1 ] && break
  sleep 0.1
done
ports="$(head -n1 "$work/ports")"
case "$ports" in
  *'"https"'*) ;;
  *)
    echo "$0: the fake site did not start" >&2
    exit 1
    ;;
esac

status=0
KIV_FAKE_SITE="$ports" KIV_FAKE_SITE_AUTHORITY="Z:${authority//\//\\}\\authority.pem" \
  "$wine" "$@" 3>&- || status=$?
exit "$status"
