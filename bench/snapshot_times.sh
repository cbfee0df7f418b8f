#!/bin/sh
# The start of a run that lists many snapshot times: eight --snapshot-at lists of 10,000 times
# each (80,000 in all, each a file of its own to check before the show) that the show never
# reaches, with --headless and a short run (--keys 100:esc). Each program is also timed without
# the lists, for what the start costs anyway; the programs' runs alternate.
# Usage: bench/snapshot_times.sh [RUNS] PROGRAM...  (default 5 runs; e.g. an older build's tarvel
# beside build/tarvel). Needs GNU time (/usr/bin/time, Debian's package "time").
set -eu
runs=5
case ${1:-} in
  '' | *[!0-9]*) ;;
  *) runs=$1; shift ;;
esac
[ $# -ge 1 ] || { sed -n 's/^# Usage: //p' "$0" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
for show in "$@"; do
  [ -x "$show" ] || { echo "no program $show" >&2; exit 2; }
  # Absolute, for the runs go from a folder of their own.
  case $show in /*) ;; *) show=$(pwd)/$show ;; esac
  set -- "$@" "$show"
  shift
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Times past the show's end (255,725 ms), none in two lists; a list stays under the kernel's
# limit for one argument (128 KiB).
list() { seq -s, $((300000 + $1 * 10000)) $((300000 + $1 * 10000 + 9999)); }
l0=$(list 0) l1=$(list 1) l2=$(list 2) l3=$(list 3) l4=$(list 4) l5=$(list 5) l6=$(list 6)
l7=$(list 7)

# time_run FILE PROGRAM ARGS...: appends the wall time of one run from an empty folder (where
# the snapshots would go) to FILE. The run ends by the ESC, with code 1.
time_run() {
  out=$1
  shift
  mkdir "$work/run"
  (cd "$work/run" && /usr/bin/time -f "%e" -a -o "$out" "$@" --headless --keys 100:esc \
    </dev/null >/dev/null 2>&1) || true
  rm -rf "$work/run"
}

i=0
while [ "$i" -lt "$runs" ]; do
  n=0
  for show in "$@"; do
    time_run "$work/lists$n" "$show" --snapshot-at "$l0" --snapshot-at "$l1" \
      --snapshot-at "$l2" --snapshot-at "$l3" --snapshot-at "$l4" --snapshot-at "$l5" \
      --snapshot-at "$l6" --snapshot-at "$l7"
    time_run "$work/plain$n" "$show"
    n=$((n + 1))
  done
  i=$((i + 1))
done

# The median and the worst of a file of times (GNU time adds a line for the exit code).
summary() {
  grep -v '^Command' "$1" | sort -n |
    awk '{ t[NR] = $1 } END { printf "median %.3f s  worst %.3f s", t[int((NR + 1) / 2)], t[NR] }'
}
n=0
for show in "$@"; do
  echo "$show"
  echo "  80,000 unreached times  $(summary "$work/lists$n")  ($runs runs)"
  echo "  no times                $(summary "$work/plain$n")"
  n=$((n + 1))
done
