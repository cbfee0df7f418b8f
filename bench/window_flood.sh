#!/bin/sh
# The window under a flood of events: the whole show at --speed 50 (255.725 s of show in 5.115 s)
# in a virtual X server with a window manager (Xvfb and openbox), while xdotool types 3,200 keys
# outside the keymap as fast as it can (each remaps a spare key code and maps it back: two
# MappingNotify events for every client) and presses F11 ten times a second until the show ends.
# Gives, per run and program, the wall time from start to exit and how late that is against the
# show time, the show time played and the wall time its waits took (--window-stats), and how long
# the flood itself took. Usage: bench/window_flood.sh [RUNS] PROGRAM... (a program is a tarvel
# binary, run from its own folder, where its default tune is; default build/tarvel).
# Needs Xvfb, openbox and xdotool (Debian's packages "xvfb", "openbox", "xdotool"). A run that is
# still going 120 s after its start is killed (exit 137). WINDOW_FLOOD_KEYS (default 3200) and
# WINDOW_FLOOD_TOGGLES (F11 a second, default 10) set the two floods apart; 0 is none.
set -eu
runs=1
case "${1:-}" in [0-9]*) runs=$1; shift ;; esac
[ "$#" -gt 0 ] || set -- build/tarvel
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "needs $tool (apt-get install xvfb openbox xdotool)" >&2; exit 2; }
done
work=$(mktemp -d)
xserver=
wm=
trap '[ -z "$wm" ] || kill "$wm" 2>/dev/null; [ -z "$xserver" ] || kill "$xserver" 2>/dev/null; rm -rf "$work"' EXIT
keys=${WINDOW_FLOOD_KEYS:-3200}
toggle_rate=${WINDOW_FLOOD_TOGGLES:-10}
show_s=5.115  # 255.725 s of show at speed 50

# A server of this benchmark's own, on the first free display number, with its window manager: a
# new pair for every run, as openbox goes on re-reading the keymap for minutes after a flood and
# would slow the next run.
start_server() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xserver=$!
  tries=0
  until [ -s "$work/display" ]; do
    tries=$((tries + 1)); [ "$tries" -le 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
}
stop_server() {
  kill "$wm" "$xserver" 2>/dev/null || true
  wait "$wm" "$xserver" 2>/dev/null || true
  wm=
  xserver=
}

ms() { echo $(( $(date +%s%N) / 1000000 )); }

i=1
while [ "$i" -le "$runs" ]; do
  for program in "$@"; do
    start_server
    dir=$(cd "$(dirname "$program")" && pwd)
    start=$(ms)
    (cd "$dir" && SDL_AUDIODRIVER=dummy timeout -s KILL 120 "./$(basename "$program")" --speed 50 \
       --window-stats >/dev/null 2>"$work/err" && echo 0 >"$work/rc" || echo $? >"$work/rc") &
    show=$!
    # Once the window is there and has the focus.
    tries=0
    until window=$(xdotool search --name 'Tarvel kesmorinda' 2>/dev/null | head -1) && [ -n "$window" ]; do
      tries=$((tries + 1)); [ "$tries" -le 200 ] || { echo "no window" >&2; exit 1; }
      sleep 0.01
    done
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" || true
    flood_start=$(ms)
    # shellcheck disable=SC2046
    (if [ "$keys" -gt 0 ]; then xdotool key --delay 0 $(yes eacute | head -"$keys") >/dev/null 2>&1; fi
     ms >"$work/flood_end") &
    flood=$!
    (if [ "$toggle_rate" -gt 0 ]; then
       pause=$(awk -v r="$toggle_rate" 'BEGIN { printf "%.3f", 1 / r }')
       while kill -0 "$show" 2>/dev/null; do xdotool key F11 >/dev/null 2>&1; sleep "$pause"; done
     fi) &
    toggles=$!
    wait "$show" || true
    end=$(ms)
    kill "$toggles" 2>/dev/null || true
    wait "$toggles" 2>/dev/null || true
    kill "$flood" 2>/dev/null || true
    wait "$flood" 2>/dev/null || true
    flood_end=$(cat "$work/flood_end" 2>/dev/null || echo "$end")
    rm -f "$work/flood_end"
    stop_server
    stats=$(grep '^tarvel: window:' "$work/err" || true)
    played=$(echo "$stats" | awk '{ print $8 }')
    echo "$program run $i: exit $(cat "$work/rc"), start to exit $(awk -v a="$start" -v b="$end" -v s="$show_s" 'BEGIN { printf "%.3f s (%+.3f s against the show time)", (b - a) / 1000, (b - a) / 1000 - s }'); waits ${played:-?} s; the flood $(awk -v a="$flood_start" -v b="$flood_end" 'BEGIN { printf "%.2f s", (b - a) / 1000 }')"
  done
  i=$((i + 1))
done
