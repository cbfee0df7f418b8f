#!/bin/sh
# The processor time of each of the window's threads over the whole show at real speed, on a
# virtual X server (Xvfb), as bench/window_show.sh runs it: the show's own thread ("tarvel"), the
# audio device's ("SDLAudioP2" under SDL's dummy driver) and the short-lived ones. Read from
# /proc/PID/task/*/stat five times a second, so a thread's last fifth of a second may be missed
# (a few milliseconds of processor time at most). Usage: bench/window_threads.sh [BUILD_DIR]
# (a Release build; default build; a run takes about 4 minutes 16 seconds). Needs xvfb-run.
set -eu
build=${1:-build}
screen=${WINDOW_SHOW_SCREEN:-1280x1024x24}
# Run from the build folder, where the default music is, so the module is loaded as in a real run.
cd "$build"
[ -x ./tarvel ] || { echo "no tarvel in $build: build first (./build.sh or cmake --build)" >&2; exit 2; }
command -v xvfb-run >/dev/null 2>&1 || { echo "needs xvfb-run (apt-get install xvfb)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 $screen" sh -c '
  ./tarvel >/dev/null 2>&1 &
  pid=$!
  # The newest reading of each thread, kept under its thread id; the poller ends when the
  # process is reaped.
  ( while [ -e "/proc/$pid" ]; do
      for stat in /proc/"$pid"/task/*/stat; do
        tid=${stat%/stat}; tid=${tid##*/}
        cat "$stat" >"$1/$tid.new" 2>/dev/null && mv "$1/$tid.new" "$1/$tid" || true
      done
      sleep 0.2
    done ) &
  poller=$!
  wait "$pid" || true
  wait "$poller" || true' sh "$work"

ticks=$(getconf CLK_TCK)
# Fields after the name in parentheses (which may hold spaces): utime is the 12th, stime the 13th.
for f in "$work"/*; do
  [ -f "$f" ] || continue
  sed -e 's/^[0-9]* (\(.*\)) \(.*\)$/\1\t\2/' "$f"
done | awk -F '\t' -v ticks="$ticks" '
  { split($2, v, " "); cpu[$1] += (v[12] + v[13]) / ticks; n[$1]++ }
  END { for (name in cpu) { printf "%-16s %d thread(s) %8.2f s\n", name, n[name], cpu[name]; all += cpu[name] }
        printf "%-16s %19.2f s\n", "all", all }'
