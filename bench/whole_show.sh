#!/bin/sh
# The whole show headless, as a user runs it: wall time without outputs and with the trace, and
# the peak resident memory. Usage: bench/whole_show.sh [BUILD_DIR] [RUNS]  (a Release build;
# default build, 7 runs). Needs GNU time (/usr/bin/time, Debian's package "time").
set -eu
build=${1:-build}
runs=${2:-7}
# Run from the build folder, where the default music is, so the module is loaded as in a real run.
cd "$build"
show=./tarvel
[ -x "$show" ] || { echo "no tarvel in $build: build first (./build.sh test or cmake --build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME ARGS...: runs the show RUNS times and prints the median and the worst wall time,
# and the largest peak resident set.
measure() {
  name=$1
  shift
  : >"$work/times"
  i=0
  while [ "$i" -lt "$runs" ]; do
    /usr/bin/time -f "%e %M" -o "$work/one" "$show" --headless "$@" >/dev/null
    cat "$work/one" >>"$work/times"
    i=$((i + 1))
  done
  sort -n "$work/times" | awk -v name="$name" '
    { t[NR] = $1; if ($2 > rss) rss = $2 }
    END { printf "%-16s median %.2f s  worst %.2f s  peak RSS %.1f MB  (%d runs)\n",
                 name, t[int((NR + 1) / 2)], t[NR], rss / 1024, NR }'
}

measure "no outputs"
measure "with --trace" --trace "$work/t.tsv"
echo "show time of a whole run: 255.725 s"
