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

# shellcheck disable=SC2086
"$(dirname "$0")/install_packages.sh" $PACKAGES
