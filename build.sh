#!/bin/sh
# ./build.sh run [options]  installs what is missing of what the show's build needs, builds the
#                           show alone (no tests, no benchmarks) and starts it in a window.
# ./build.sh test           installs what is missing, checks the formatting, builds, and runs every
#                           test, also under the address and undefined-behaviour sanitizers. Every
#                           part runs even when an earlier one failed; the summary names each.
#                           The web part builds the page and tests it in headless Chromium; the
#                           last part cross-builds the Windows program and tests it under Wine.
# ./build.sh web            installs what is missing, builds the page into build-web/ (static
#                           files: any static host serves them) and serves it on 127.0.0.1
#                           (port TARVEL_WEB_PORT, default 8000), printing the address.
# ./build.sh windows        installs what is missing, cross-builds the Windows program into
#                           build-windows/tarvel/ and build-windows/tarvel-<version>-windows-x64.zip.
set -eu
cd "$(dirname "$0")"
here=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

mode=${1:-run}
[ $# -gt 0 ] && shift

build() {  # build DIR [cmake options]
  dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The show alone in build/: the program, its video module, the default tune and the icons, or the
# targets named. A fresh build folder leaves out the tests and benchmarks, whose libraries a run
# doesn't install; one the tests have been built in keeps them, but only the show is built.
build_show() {  # [targets]
  fresh=""
  [ -f build/CMakeCache.txt ] || fresh="-DTARVEL_TESTS=OFF -DTARVEL_BENCH=OFF"
  # shellcheck disable=SC2086
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $fresh >/dev/null
  [ $# -gt 0 ] || set -- tarvel tarvel_video default_music icons
  cmake --build build -j "$jobs" --target "$@"
}

# What the page takes from the native build: the default tune, the icons (favicon and the web
# app's) and the link preview, a moment of day 4 as the native program's --snapshot-at draws it.
web_from_native() {
  shots=$(mktemp -d) &&
    mkdir -p build-web && cp build/msx2.s3m build-web/msx2.s3m &&
    build/tools/make_icon --page-dir build-web &&
    (cd "$shots" && "$here/build/tarvel" --headless --snapshot-at 95000 --snapshot-dir . \
      --keys 95001:esc >/dev/null 2>&1; [ -f at-95000.png ]) &&
    cp "$shots/at-95000.png" build-web/preview.png && rm -rf "$shots"
}

# The page: libopenmpt's source and Emscripten from Debian, the files of web_from_native, then
# the Emscripten build into build-web/ (which versions the service worker by all of them).
build_web() {
  tools/install_web_deps.sh "$here/build-web-deps" &&
    build_show tarvel default_music make_icon &&
    web_from_native &&
    # Debian's emcc finds its JavaScript modules (acorn) there.
    NODE_PATH=${NODE_PATH:-/usr/share/nodejs} emcmake cmake -S . -B build-web-obj \
      -DCMAKE_BUILD_TYPE=Release -DTARVEL_OPENMPT_SOURCE="$here/build-web-deps/libopenmpt/src/tree" \
      -DTARVEL_WEB_OUT="$here/build-web" >/dev/null &&
    NODE_PATH=${NODE_PATH:-/usr/share/nodejs} cmake --build build-web-obj -j "$jobs"
}

# The Windows program: the libraries cross-built from Debian's sources (cached outside the clone),
# the default tune from the native build's generator, then the MinGW-w64 build.
build_windows() {
  prefixes=$(tools/install_windows_deps.sh) &&
    build_show default_music make_icon &&
    mkdir -p build-windows-obj && build/tools/make_icon --ico build-windows-obj/tarvel.ico &&
    cmake -S . -B build-windows-obj -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DTARVEL_WINDOWS_DEPS="$prefixes" \
      -DTARVEL_WINDOWS_TUNE="$here/build/msx2.s3m" \
      -DTARVEL_WINDOWS_ICON="$here/build-windows-obj/tarvel.ico" -DTARVEL_WINDOWS_OUT="$here/build-windows" \
      >/dev/null &&
    cmake --build build-windows-obj -j "$jobs"
}

case "$mode" in
  windows)
    tools/install_deps.sh run
    build_windows
    ;;
  web)
    tools/install_deps.sh run
    build_web
    port=${TARVEL_WEB_PORT:-8000}
    echo "The show: http://127.0.0.1:$port/ (Ctrl-C stops the server)"
    exec python3 -m http.server --bind 127.0.0.1 --directory build-web "$port"
    ;;
  run)
    tools/install_deps.sh run
    build_show
    # The show looks for its music next to where it runs; the build folder holds it.
    cd build && exec ./tarvel "$@"
    ;;
  test)
    format=passed
    release=passed
    sanitize=passed
    tools/install_deps.sh test
    tools/check_format.sh || format=FAILED
    { build build -DTARVEL_TESTS=ON -DTARVEL_BENCH=ON &&
      ctest --test-dir build --output-on-failure -j "$jobs"; } || release=FAILED
    { build build-sanitize -DTARVEL_TESTS=ON -DTARVEL_SANITIZE=ON -DTARVEL_BENCH=OFF &&
      ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$here/tests/sanitizer/lsan_suppressions.txt" \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"; } || sanitize=FAILED
    web=passed
    { build_web && [ -x build/tarvel ] && node tests/web/keys_test.js &&
      python3 tests/web/run_tests.py build-web build/tarvel; } || web=FAILED
    windows=passed
    { build_windows && tests/windows/test_windows.sh build-windows build; } || windows=FAILED
    echo "Summary: formatting $format; tests $release; tests under the sanitizers $sanitize;" \
      "web page tests $web; windows tests $windows"
    [ "$format$release$sanitize$web$windows" = passedpassedpassedpassedpassed ]
    ;;
  *)
    echo "usage: $here/build.sh run [show options] | $here/build.sh test | $here/build.sh web |" \
      "$here/build.sh windows" >&2
    exit 2
    ;;
esac
