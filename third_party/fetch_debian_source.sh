#!/usr/bin/env bash
# Fetches the source package of Debian 12 ("bookworm") named PACKAGE into the
# cache folder CACHE and unpacks it there with Debian's patches applied, once:
#
#   third_party/fetch_debian_source.sh CACHE PACKAGE VERSION
#
# VERSION is the upstream version the build expects (0.9.75); the script
# fails when bookworm offers another. It prints the unpacked folder.
#
# apt-get works on a deb-src list and package lists of the cache's own
# (CACHE/apt), never on the system's, so it needs no root and leaves the
# system's package lists alone; the package lists, the archives and the
# unpacked folder stay in the cache for the next build. The Release file of
# the list is checked against Debian's archive keyring, and the archives
# against the hashes it signs.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 CACHE PACKAGE VERSION" >&2
  exit 2
fi
cache="$1"
package="$2"
version="$3"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
unpacked="$cache/$package-$version"

# One fetch at a time: the two cross builds share the cache.
exec 9>"$cache/.lock"
flock 9

if [ -f "$unpacked/.kiv-unpacked" ]; then
  echo "$unpacked"
  exit 0
fi

keyring=/usr/share/keyrings/debian-archive-keyring.gpg
if [ ! -f "$keyring" ]; then
  echo "$0: $keyring is missing (the debian-archive-keyring package)" >&2
  exit 1
fi
apt="$cache/apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/etc/preferences.d" "$apt/etc/apt.conf.d"
echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
options=(
  -o "Dir::Etc::SourceList=$apt/sources.list"
  -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::Etc::Parts=$apt/etc/apt.conf.d"
  -o "Dir::Etc::PreferencesParts=$apt/etc/preferences.d"
  -o "Dir::State::Lists=$apt/lists"
  -o "Dir::Cache=$apt/cache"
  -o Acquire::Languages=none
  -qq
)
# Run as root, apt hands the downloads to its own unprivileged user, who
# may not write into this cache.
if [ "$(id -u)" -eq 0 ]; then options+=(-o APT::Sandbox::User=root); fi

if ! compgen -G "$apt/lists/*_Sources*" >/dev/null; then
  apt-get "${options[@]}" update
fi
found="$(apt-cache "${options[@]}" showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1)"
case "$found" in
  "$version"-*) ;;
  "")
    echo "$0: bookworm has no source package $package" >&2
    exit 1
    ;;
  *)
    echo "$0: bookworm's $package is $found, the build expects $version" >&2
    exit 1
    ;;
esac

downloads="$cache/downloads"
mkdir -p "$downloads"
(cd "$downloads" && apt-get "${options[@]}" source --download-only "$package=$found")
rm -rf "$unpacked"
# The signature of the .dsc is Debian's; its files were checked by apt
# against the signed index.
dpkg-source --no-check -x "$downloads/${package}_${found#*:}.dsc" "$unpacked" >/dev/null
# dpkg-source links the original tarball beside the folder it unpacks.
rm -f "$cache/${package}_"*.orig.tar.*
touch "$unpacked/.kiv-unpacked"
echo "$unpacked"
