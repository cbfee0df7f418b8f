#!/bin/sh
# tools/install_deps.sh [run|test]: installs the Debian packages that are missing of those the
# show's build needs (run), or of those and what the tests, the benchmarks and the checks need
# (test, the default).
set -eu

# The program, its video module, the default tune and the icons.
RUN_PACKAGES="g++ cmake make pkg-config libsdl2-dev libpng-dev libxxhash-dev libopenmpt-dev \
libavformat-dev libavcodec-dev libavutil-dev"
# GoogleTest and Google Benchmark; FFmpeg's tools read the recordings back, the Hershey data is
# the stroke font's source, Xvfb holds the window's tests; the packaging tests' tools.
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev ffmpeg hershey-fonts-data xvfb xauth \
clang-format dpkg-dev desktop-file-utils appstream mandoc man-db lintian"

case "${1:-test}" in
  run) PACKAGES=$RUN_PACKAGES ;;
  test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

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
