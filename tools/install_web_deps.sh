#!/bin/sh
# Installs what the browser build and its tests need, when any is missing: Debian's Emscripten
# and Chromium, and libopenmpt's source as Debian ships it, unpacked into DIR (default
# build-web-deps/). The source comes through a private apt configuration made here (its own
# sources.list with a deb-src entry, its own lists); the system's apt configuration is not touched.
#
#   tools/install_web_deps.sh [DIR]
#
# Prints nothing when everything is in place.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$here/build-web-deps}

PACKAGES="emscripten chromium python3 dpkg-dev xz-utils"

# shellcheck disable=SC2086
"$here/tools/install_packages.sh" $PACKAGES

# libopenmpt's source, the version Debian builds its package from.
if [ ! -f "$deps/libopenmpt/.unpacked" ]; then
  apt_dir="$deps/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$deps/libopenmpt"
  # The same archives the system uses, as source entries; the suite of the running release.
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  cat >"$apt_dir/sources.list" <<EOF
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
EOF
  set -- -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root
  echo "Fetching libopenmpt's source into $deps/libopenmpt"
  apt-get "$@" update >/dev/null
  (cd "$deps/libopenmpt" && rm -rf src && mkdir src && cd src &&
    apt-get "$@" source --download-only libopenmpt >/dev/null &&
    dpkg-source --no-check -x ./*.dsc tree >/dev/null)
  touch "$deps/libopenmpt/.unpacked"
fi
