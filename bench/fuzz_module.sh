#!/bin/sh
# Fuzzes the module-loading path (bench/fuzz_module_load.cc) with libFuzzer and AddressSanitizer
# for a bounded time.
#
# Usage: bench/fuzz_module.sh [SECONDS [WORK_DIR]]   (defaults: 60 s, build-fuzz)
# Needs clang with its compiler-rt (Debian: clang, libclang-rt-dev) and libopenmpt-dev. The seed
# corpus is the default tune written by tools/make_tune.cpp; crashes land in WORK_DIR/crashes/.
# Note: libopenmpt itself comes from the system, uninstrumented, so coverage guidance and address
# checks reach our own code (the file check, the player) and libopenmpt's calls into malloc only.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
work=${2:-build-fuzz}
mkdir -p "$work/corpus" "$work/crashes"

CXX=${CXX_FUZZ:-clang++}
flags="-std=c++20 -g -O1 -I. $(pkg-config --cflags libopenmpt)"
# shellcheck disable=SC2086
$CXX $flags tools/make_tune.cpp -o "$work/make_tune"
"$work/make_tune" "$work/corpus/msx2.s3m"
# shellcheck disable=SC2086
$CXX $flags -fsanitize=fuzzer,address,undefined bench/fuzz_module_load.cc \
  music/module_player.cpp $(pkg-config --libs libopenmpt) -o "$work/fuzz_module_load"

start=$(date +%s)
status=0
"$work/fuzz_module_load" "$work/corpus" -max_total_time="$seconds" -max_len=32768 \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/crashes/" -print_final_stats=1 ||
  status=$?
echo "fuzz_module: ran $(($(date +%s) - start)) s, exit status $status," \
  "$(find "$work/crashes" -type f | wc -l) crash file(s) in $work/crashes"
exit $status
