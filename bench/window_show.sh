#!/bin/sh
# The whole show in the window at real speed on a virtual X server (Xvfb): wall time from the
# start of the process to its exit and, from --window-stats, the wall time of the show's own waits
# (the first to the last, so without start-up and ending), user + system CPU time and the share
# of one core, and the frames presented. Usage: bench/window_show.sh [BUILD_DIR] [RUNS]
# (a Release build; default build, 1 run; a run takes about 4 minutes 16 seconds).
# Needs xvfb-run (Debian's package "xvfb") and GNU time (/usr/bin/time, package "time").
# The audio goes to SDL's dummy driver, which still pulls the music from the player at the
# device's pace, so the figures include the music thread. Set WINDOW_SHOW_SCREEN to change the
# virtual screen (default 1280x1024x24: scale 1, a 640x480 window).
# WINDOW_SHOW_AUDIO=pulse plays to a sound server instead, as on a desktop: a PulseAudio of the
# run's own (package "pulseaudio") with a silent 48 kHz sink, whose processor time each run also
# gives. The dummy device wakes once a buffer; a server asks for sound as its latency needs, and
# it is the server that then wakes for the stream.
set -eu
build=${1:-build}
runs=${2:-1}
screen=${WINDOW_SHOW_SCREEN:-1280x1024x24}
audio=${WINDOW_SHOW_AUDIO:-dummy}
case "$audio" in
  dummy) driver=dummy ;;
  pulse) driver=pulseaudio
    command -v pulseaudio >/dev/null 2>&1 || { echo "needs pulseaudio (apt-get install pulseaudio)" >&2; exit 2; } ;;
  *) echo "WINDOW_SHOW_AUDIO is dummy or pulse" >&2; exit 2 ;;
esac
# Run from the build folder, where the default music is, so the module is loaded as in a real run.
cd "$build"
show=./tarvel
[ -x "$show" ] || { echo "no tarvel in $build: build first (./build.sh or cmake --build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
command -v xvfb-run >/dev/null 2>&1 || { echo "needs xvfb-run (apt-get install xvfb)" >&2; exit 2; }
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# The server's processor time so far, in seconds.
server_cpu() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$server/stat"
}
if [ "$audio" = pulse ]; then
  # A server of this run's own, found by the show through these folders and no other.
  export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" PULSE_STATE_PATH="$work/state"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=file:"$work/pulse.log" \
    --load="module-null-sink sink_name=bench rate=48000" --load=module-native-protocol-unix &
  server=$!
  tries=0
  until [ -S "$XDG_RUNTIME_DIR/pulse/native" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { cat "$work/pulse.log" >&2; echo "the sound server did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

i=1
while [ "$i" -le "$runs" ]; do
  # Wall time to the millisecond from the nanosecond clock around GNU time (which gives the CPU
  # times; its own wall time is to 10 ms).
  [ -z "$server" ] || before=$(server_cpu)
  SDL_AUDIODRIVER=$driver xvfb-run -a -s "-screen 0 $screen" sh -c '
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S" -o "$1/cpu" "$2" --window-stats >/dev/null 2>"$1/err"
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000000 ))" >"$1/wall"' sh "$work" "$show"
  echo "$(awk '{ printf "%.3f", $1 / 1000 }' "$work/wall") $(cat "$work/cpu")" >"$work/time"
  stats=$(grep '^tarvel: window:' "$work/err" || true)
  [ -n "$stats" ] || { cat "$work/err" >&2; echo "no statistics line from the run" >&2; exit 1; }
  echo "$stats" | awk -v run="$i" -v times="$(cat "$work/time")" '
    { split(times, t, " "); wall = t[1]; cpu = t[2] + t[3]
      show = $5; played = $8
      printf "run %d: wall %.3f s from start to exit (%+.3f s); the show'"'"'s %.3f s played in %.3f s (%+.3f s), start-up and ending %.3f s\n",
             run, wall, wall - show, show, played, played - show, wall - played
      printf "run %d: CPU %.2f s (user %.2f + sys %.2f) = %.2f%% of a core\n",
             run, cpu, t[2], t[3], 100 * cpu / wall
      line = $0; sub(/^.*of wall time; /, "", line); printf "run %d: %s\n", run, line }'
  if [ -n "$server" ]; then
    awk -v run="$i" -v before="$before" -v after="$(server_cpu)" -v wall="$(cat "$work/wall")" \
      'BEGIN { printf "run %d: the sound server %.2f s = %.2f%% of a core\n", run, after - before, 100000 * (after - before) / wall }'
  fi
  i=$((i + 1))
done
