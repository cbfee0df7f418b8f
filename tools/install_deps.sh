#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
set -eu

PACKAGES="g++ cmake make pkg-config libsdl2-dev libpng-dev libxxhash-dev libgtest-dev \
libgmock-dev libbenchmark-dev libopenmpt-dev libavformat-dev libavcodec-dev libavutil-dev ffmpeg \
hershey-fonts-data xvfb xauth clang-format \
dpkg-dev file desktop-file-utils appstream mandoc man-db lintian"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
else
  SUDO="sudo"
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
if ! $SUDO apt-get install -y --no-install-recommends $missing; then
  $SUDO apt-get update
  # shellcheck disable=SC2086
  $SUDO apt-get install -y --no-install-recommends $missing
fi
