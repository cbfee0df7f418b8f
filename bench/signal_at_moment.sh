#!/bin/sh
# A signal sent to tarvel at a chosen moment, and what the run left behind: its exit code (and
# whether it exited or was killed), whether its outputs are complete (the trace ends with its halt
# line, the recording is readable by ffprobe) and whether anything it started still runs.
#
# Usage: bench/signal_at_moment.sh [BUILD_DIR] MODE SIGNAL MOMENT
#        bench/signal_at_moment.sh [BUILD_DIR] all
#   BUILD_DIR  the build folder with tarvel (default build)
#   MODE       headless   --headless, no outputs
#              trace      --headless --trace t.tsv
#              record     --record out.mp4 (an MP4 that was not finished can't be read; a run
#                         ended before its first frame makes none, and says so)
#              window     the window (needs DISPLAY, e.g. xvfb-run -a bench/...), with --trace t.tsv
#   SIGNAL     INT, TERM, HUP, QUIT, or any other name kill -s takes
#   MOMENT     MS     that many milliseconds after the start
#              fifo   while the run is blocked opening an output that is a FIFO nobody reads (the
#                     trace, the recording as out.mkv; headless: a snapshot at show time 0)
#              hang   while a cmodtsr.exe that never ends runs (a script: exec sleep 1000)
#   all        every mode (window only with a DISPLAY), every signal of the four, each moment:
#              a time into the run, fifo and hang; 48 runs, under a minute.
# Each run has a fresh folder (with the build's msx2.s3m, so the music plays) that is removed at
# the end; a run still there SIGNAL_AT_MOMENT_TIMEOUT seconds (default 10) after the signal is
# killed, as is anything left running from its folder. Exit code: 0 when every run ended with
# 128 + the signal number, complete outputs and nothing left running; 1 otherwise; 2 for bad use.
# Needs GNU time (/usr/bin/time, Debian's package "time"); record mode also ffprobe ("ffmpeg").
# The conditions given to wait_for are single-quoted on purpose: it expands them at each poll.
# shellcheck disable=SC2016
set -u

usage() {
  sed -n '/^# Usage:/,/^# Each run/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

build=build
if [ $# -ge 1 ] && [ -d "$1" ]; then
  build=$1
  shift
fi
[ $# -eq 1 ] || [ $# -eq 3 ] || usage
build=$(cd "$build" && pwd) || exit 2
show=$build/tarvel
[ -x "$show" ] || { echo "no tarvel in $build: build first (./build.sh or cmake --build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
limit=${SIGNAL_AT_MOMENT_TIMEOUT:-10}

work=$(mktemp -d "${TMPDIR:-/tmp}/signal-at-moment.XXXXXX") || exit 2

# The processes whose current directory is dir: a run's program and whatever it started.
processes_in() {
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/cwd" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
  done
}

cleanup() {
  for d in "$work"/run*; do
    [ -d "$d" ] || continue
    for p in $(processes_in "$d"); do kill -KILL "$p" 2>/dev/null; done
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

sleep_ms() {
  sleep "$(awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }')"
}

# Polls the shell condition $1 every 20 ms for at most $2 ms; true once it holds. The condition
# is quoted so that it is expanded anew each time.
wait_for() {
  waited=0
  while ! eval "$1"; do
    [ "$waited" -ge "$2" ] && return 1
    sleep 0.02
    waited=$((waited + 20))
  done
}

# The number of the signal named $1 (kill -l only goes from numbers to names everywhere).
signal_number() {
  n=1
  while [ "$n" -lt 128 ]; do
    [ "$(kill -l "$n" 2>/dev/null)" = "$1" ] && { echo "$n"; return 0; }
    n=$((n + 1))
  done
  return 1
}

runs=0
faults=0

# One run: mode, signal name, moment. Prints one line and counts a fault.
one_run() {
  mode=$1 sig=${2#SIG} moment=$3
  runs=$((runs + 1))
  dir=$work/run$runs
  mkdir "$dir"
  [ -f "$build/msx2.s3m" ] && cp "$build/msx2.s3m" "$dir/"
  number=$(signal_number "$sig") || { echo "unknown signal $sig" >&2; exit 2; }
  case $mode in
    headless) set -- --headless; output=none ;;
    trace) set -- --headless --trace t.tsv; output=trace ;;
    record)
      command -v ffprobe >/dev/null 2>&1 || { echo "record mode needs ffprobe" >&2; exit 2; }
      set -- --record out.mp4; output=record ;;
    window)
      [ -n "${DISPLAY:-}" ] || { echo "window mode needs a DISPLAY" >&2; exit 2; }
      set -- --trace t.tsv; output=trace ;;
    *) usage ;;
  esac
  case $moment in
    fifo)
      case $mode in
        headless) mkdir "$dir/s" && mkfifo "$dir/s/at-0.png"
                  set -- "$@" --snapshot-dir s --snapshot-at 0 ;;
        # An MP4 is refused on a FIFO; Matroska is written front to back.
        record) mkfifo "$dir/out.mkv"
                set -- --record out.mkv ;;
        *) mkfifo "$dir/t.tsv" ;;
      esac
      output=fifo ;;
    hang)
      printf '#!/bin/sh\n: > started\nexec sleep 1000\n' >"$dir/cmodtsr.exe"
      chmod +x "$dir/cmodtsr.exe" ;;
    *[!0-9]* | '') usage ;;
  esac

  (cd "$dir" && exec /usr/bin/time -f '%x' -o "$dir/status" "$show" "$@" >"$dir/out.txt" \
    2>"$dir/err.txt") &
  timer=$!
  pid=
  wait_for 'pid=$(cat /proc/$timer/task/$timer/children 2>/dev/null); pid=${pid%% *}; [ -n "$pid" ]' \
    2000
  note=
  if [ -n "$pid" ]; then
    case $moment in
      fifo) wait_for '[ "$(cat /proc/$pid/wchan 2>/dev/null)" = wait_for_partner ]' 5000 ||
              note=" (not seen blocked on the FIFO)" ;;
      hang) wait_for '[ -e "$dir/started" ]' 5000 || note=" (cmodtsr.exe never started)" ;;
      *) sleep_ms "$moment" ;;
    esac
  fi
  sent=no
  if [ -n "$pid" ] && kill -s "$sig" "$pid" 2>/dev/null; then sent=yes; fi
  if ! wait_for '! kill -0 $timer 2>/dev/null' $((limit * 1000)); then
    kill -KILL "$pid" 2>/dev/null
    note="$note (still running ${limit} s after the signal: killed)"
  fi
  wait "$timer" 2>/dev/null

  if grep -q '^Command terminated by signal' "$dir/status" 2>/dev/null; then
    ended="killed by signal $(sed -n 's/^Command terminated by signal //p' "$dir/status")"
    code=none
  else
    code=$(tail -n 1 "$dir/status" 2>/dev/null)
    ended="exit ${code:-?}"
  fi

  complete=yes
  case $output in
    none) outputs="none to check" ;;
    fifo) outputs="none to check (the output is the FIFO)" ;;
    trace)
      last=$(awk -F '\t' 'END { if (NR > 0) print $2 " " $3 }' "$dir/t.tsv" 2>/dev/null)
      if [ -n "$(tail -c 1 "$dir/t.tsv" 2>/dev/null | tr -d '\n')" ] ||
        [ "$last" != "halt $code" ]; then
        outputs="trace cut short (last line: ${last:-none})"
        complete=no
      else
        outputs="trace complete ($last)"
      fi ;;
    record)
      if [ ! -e "$dir/out.mp4" ] &&
        grep -qx 'tarvel: recording out.mp4 not made: the run ended before its first frame' \
          "$dir/err.txt"; then
        outputs="no recording (the run ended before its first frame)"
      elif length=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 \
        "$dir/out.mp4" 2>/dev/null) && [ -n "$length" ]; then
        outputs="recording readable (${length%????} s)"
      else
        outputs="recording unreadable"
        complete=no
      fi ;;
  esac

  left=$(processes_in "$dir")
  if [ -n "$left" ]; then
    names=
    for p in $left; do
      names="$names $p ($(cat "/proc/$p/comm" 2>/dev/null))"
      kill -KILL "$p" 2>/dev/null
    done
    leftover="left running:$names"
  else
    leftover="nothing left running"
  fi

  verdict=ok
  if [ "$sent" = no ]; then
    verdict="ended before the signal"
  elif [ "$code" != $((128 + number)) ] || [ "$complete" = no ] || [ -n "$left" ]; then
    verdict=FAULT
    faults=$((faults + 1))
  fi
  printf '%-8s %-4s %-5s  %-20s  %-38s  %-21s  %s%s\n' "$mode" "$sig" "$moment" "$ended" \
    "$outputs" "$leftover" "$verdict" "$note"
  rm -rf "$dir"
}

if [ $# -eq 3 ]; then
  one_run "$1" "$2" "$3"
else
  [ "$1" = all ] || usage
  modes="headless trace record"
  [ -n "${DISPLAY:-}" ] && modes="$modes window"
  for mode in $modes; do
    # A time well inside the run: a headless show takes well under a second, a tenth of it
    # without a trace; a recording about 15 s.
    case $mode in
      headless) at=30 ;; trace) at=100 ;; record) at=3000 ;; window) at=3000 ;;
    esac
    for moment in $at fifo hang; do
      for sig in INT TERM HUP QUIT; do one_run "$mode" "$sig" "$moment"; done
    done
  done
fi
echo "$runs runs, $faults faults"
[ "$faults" -eq 0 ]
