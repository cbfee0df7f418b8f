#!/bin/sh
# ./build.sh run [options]  installs what is missing, builds, and starts the show in a window.
# ./build.sh test           installs what is missing, checks the formatting, builds, and runs every
#                           test, also under the address and undefined-behaviour sanitizers. Every
#                           part runs even when an earlier one failed; the summary names each.
set -eu
cd "$(dirname "$0")"
here=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

mode=${1:-run}
[ $# -gt 0 ] && shift

tools/install_deps.sh

build() {  # build DIR [cmake options]
  dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  run)
    build build
    # The show looks for its music next to where it runs; the build folder holds it.
    cd build && exec ./tarvel "$@"
    ;;
  test)
    format=passed
    release=passed
    sanitize=passed
    tools/check_format.sh || format=FAILED
    { build build && ctest --test-dir build --output-on-failure -j "$jobs"; } || release=FAILED
    { build build-sanitize -DTARVEL_SANITIZE=ON -DTARVEL_BENCH=OFF &&
      ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan_suppressions.txt" \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"; } || sanitize=FAILED
    echo "Summary: formatting $format; tests $release; tests under the sanitizers $sanitize"
    [ "$format$release$sanitize" = passedpassedpassed ]
    ;;
  *)
    echo "usage: $here/build.sh run [show options] | $here/build.sh test" >&2
    exit 2
    ;;
esac
